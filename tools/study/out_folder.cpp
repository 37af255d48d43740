// Writing the results beside OUT_DIR and swapping them into place.
#include "study/out_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "common/stop_signals.h"
#include "log/file_writer.h"

namespace halyard::study {

namespace fs = std::filesystem;

namespace {

// The only names a results folder holds; a folder with anything else is
// not the study's and is never replaced.
bool IsResultName(const std::string& name) {
    // A file added to the study's results must be listed here as well, or the next run refuses the
    // folder that holds it.
    for (const char* known :
         {"rows.csv", "ticks.csv", "report.html", "summary.txt", "trades.csv"}) {
        if (name == known) return true;
    }
    return false;
}

// The run's lock inside its temporary folder.
constexpr const char* kRunLock = ".lock";

int Exchange(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

std::string Trimmed(std::string out) {
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string ParentOf(const std::string& out) {
    const std::string parent = fs::path(out).parent_path().string();
    return parent.empty() ? "." : parent;
}

// A temporary folder of a run into `out`: ".NAME.XXXXXX", or that with
// ".old" where an earlier result was moved aside.
bool IsRunFolderName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (!name.starts_with(prefix)) return false;
    const std::size_t rest = name.size() - prefix.size();
    return rest == 6 || (rest == 10 && name.ends_with(".old"));
}

// What runs into `out` that died (killed, or the machine stopped) left
// beside it. Called with the lock beside OUT_DIR held, so no live run is
// making one; a folder whose own lock is still held all the same is left.
void RemoveDeadRunFolders(const std::string& out) {
    const std::string base = fs::path(out).filename().string();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ParentOf(out), error)) {
        const std::string name = entry.path().filename().string();
        if (!IsRunFolderName(name, base) || !entry.is_directory(error) || entry.is_symlink(error)) {
            continue;
        }
        const std::string lock = entry.path().string() + "/" + kRunLock;
        const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool dead = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        if (dead) fs::remove_all(entry.path(), error);
    }
}

}  // namespace

bool HeldLock::Take(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        // The holder before removes the file as it lets go: the lock counts
        // only on the file still at the path.
        struct stat held {
        }, there{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &there) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
            path_ = path;
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
}

void HeldLock::Unlink() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

HeldLock::~HeldLock() {
    Unlink();
    if (fd_ >= 0) ::close(fd_);
}

std::string OutFolder::LockPath(const std::string& out) {
    const std::string trimmed = Trimmed(out);
    return ParentOf(trimmed) + "/." + fs::path(trimmed).filename().string() + ".lock";
}

OutFolder::OutFolder(const std::string& out) : out_(Trimmed(out)) {
    const std::string lock = LockPath(out_);
    {
        const auto hold = common::HoldStop();
        if (!beside_.Take(lock)) {
            if (errno == EWOULDBLOCK) {
                throw common::Failure{"--out '" + out + "': another run is writing it (it holds '" +
                                      lock + "')"};
            }
            throw common::InputError{"--out '" + out +
                                     "': cannot make a folder beside it: " + std::strerror(errno)};
        }
        common::RemoveOnStop(lock, false);
    }
    try {
        RemoveDeadRunFolders(out_);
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
        std::string pattern =
            ParentOf(out_) + "/." + fs::path(out_).filename().string() + ".XXXXXX";
        // Made and named to the stop in one step: a stop never misses it.
        const auto hold = common::HoldStop();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw common::InputError{"--out '" + out +
                                     "': cannot make a folder beside it: " + std::strerror(errno)};
        }
        temporary_ = pattern;
        common::RemoveOnStop(temporary_);
        if (!inside_.Take(temporary_ + "/" + kRunLock)) {
            throw common::Failure{"cannot write '" + out_ + "': " + std::strerror(errno)};
        }
    } catch (...) {
        // Nothing of this run is left for a stop to remove.
        if (!temporary_.empty()) {
            std::error_code ignored;
            fs::remove_all(temporary_, ignored);
            common::KeepOnStop(temporary_);
        }
        common::KeepOnStop(lock);
        throw;
    }
}

OutFolder::~OutFolder() {
    const auto hold = common::HoldStop();
    if (!committed_ && !temporary_.empty()) {
        std::error_code ignored;
        inside_.Unlink();
        fs::remove_all(temporary_, ignored);
    }
    common::KeepOnStop(temporary_);
    common::KeepOnStop(LockPath(out_));
}

void OutFolder::Write(const std::string& name, std::string_view bytes) {
    // A stop waits for the file, so that it removes the folder whole; the
    // run then waits here until the stop ends it.
    const auto hold = common::HoldStop();
    const std::string path = temporary_ + "/" + name;
    if (!WriteFileAtomically(path, bytes, FileSync::None)) {
        throw common::Failure{"cannot write '" + out_ + "/" + name + "': " + std::strerror(errno)};
    }
}

Swap OutFolder::Commit(int (*exchange)(const char* from, const char* to)) {
    if (!exchange) exchange = Exchange;
    // A stop waits for the swap, and then finds nothing left to remove.
    const auto hold = common::HoldStop();
    // The run's lock stays held to the end, but its file does not go into
    // OUT_DIR with the results.
    inside_.Unlink();
    Swap swap = Swap::Renamed;
    std::error_code error;
    if (fs::exists(fs::symlink_status(out_, error))) {
        swap = Swap::Exchanged;
        if (exchange(temporary_.c_str(), out_.c_str()) != 0) {
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                throw common::Failure{"cannot replace '" + out_ + "': " + std::strerror(errno)};
            }
            // No exchange on this file system: the earlier results make way
            // as a whole, moved aside and then removed.
            swap = Swap::TwoRenames;
            const std::string aside = temporary_ + ".old";
            common::RemoveOnStop(aside);
            if (std::rename(out_.c_str(), aside.c_str()) != 0) {
                throw common::Failure{"cannot replace '" + out_ + "': " + std::strerror(errno)};
            }
            if (std::rename(temporary_.c_str(), out_.c_str()) != 0) {
                const int saved = errno;
                std::rename(aside.c_str(), out_.c_str());
                throw common::Failure{"cannot replace '" + out_ + "': " + std::strerror(saved)};
            }
            fs::remove_all(aside, error);
            common::KeepOnStop(aside);
        } else {
            // The earlier results now stand at the temporary path.
            fs::remove_all(temporary_, error);
        }
    } else if (std::rename(temporary_.c_str(), out_.c_str()) != 0) {
        throw common::Failure{"cannot make '" + out_ + "': " + std::strerror(errno)};
    }
    common::KeepOnStop(temporary_);
    committed_ = true;
    // A folder made by mkdtemp is the owner's alone; results are for reading.
    fs::permissions(out_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    return swap;
}

}  // namespace halyard::study
