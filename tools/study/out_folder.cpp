// Writing the results beside OUT_DIR and renaming them into place.
#include "study/out_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "log/file_writer.h"

namespace halyard::study {

namespace fs = std::filesystem;

namespace {

// The only names a results folder holds; a folder with anything else is
// not the study's and is never replaced.
bool IsResultName(const std::string& name) {
    for (const char* known :
         {"rows.csv", "ticks.csv", "report.html", "summary.txt", "trades.csv"}) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

OutFolder::OutFolder(const std::string& out) : out_(out) {
    while (out_.size() > 1 && out_.back() == '/') out_.pop_back();
    std::error_code error;
    const fs::file_status status = fs::symlink_status(out_, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            throw common::InputError{"--out '" + out + "': not a folder"};
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(out_, error)) {
            const std::string name = entry.path().filename().string();
            if (!IsResultName(name) || !entry.is_regular_file()) {
                std::string message = "--out '" + out + "': holds '";
                message += name;
                message += "', which the study does not write; give a new or empty folder";
                throw common::InputError{message};
            }
        }
        if (error) throw common::InputError{"--out '" + out + "': " + error.message()};
    }
    std::string parent = fs::path(out_).parent_path().string();
    if (parent.empty()) parent = ".";
    std::string pattern = parent + "/." + fs::path(out_).filename().string() + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw common::InputError{"--out '" + out +
                                 "': cannot make a folder beside it: " + std::strerror(errno)};
    }
    temporary_ = pattern;
}

OutFolder::~OutFolder() {
    if (committed_) return;
    std::error_code ignored;
    fs::remove_all(temporary_, ignored);
}

void OutFolder::Write(const std::string& name, std::string_view bytes) {
    const std::string path = temporary_ + "/" + name;
    if (!WriteFileAtomically(path, bytes, FileSync::None)) {
        throw common::Failure{"cannot write '" + out_ + "/" + name + "': " + std::strerror(errno)};
    }
}

void OutFolder::Commit() {
    std::error_code error;
    if (fs::exists(fs::symlink_status(out_, error))) {
        // The earlier results make way as a whole: moved aside, then removed.
        const std::string aside = temporary_ + ".old";
        if (std::rename(out_.c_str(), aside.c_str()) != 0) {
            throw common::Failure{"cannot replace '" + out_ + "': " + std::strerror(errno)};
        }
        if (std::rename(temporary_.c_str(), out_.c_str()) != 0) {
            const int saved = errno;
            std::rename(aside.c_str(), out_.c_str());
            throw common::Failure{"cannot replace '" + out_ + "': " + std::strerror(saved)};
        }
        fs::remove_all(aside, error);
    } else if (std::rename(temporary_.c_str(), out_.c_str()) != 0) {
        throw common::Failure{"cannot make '" + out_ + "': " + std::strerror(errno)};
    }
    // A folder made by mkdtemp is the owner's alone; results are for reading.
    fs::permissions(out_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    committed_ = true;
}

}  // namespace halyard::study
