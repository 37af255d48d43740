// Writing a set of files beside their places and renaming them in.
#include "common/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "common/stop_signals.h"

namespace halyard::common {

namespace {

// The bits of the file there, or the umask's for a new one, as the core's
// writer gives them.
mode_t ModeFor(const std::string& path) {
    struct stat there {};
    if (::stat(path.c_str(), &there) == 0) return there.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw Failure{"cannot write '" + path + "': " + std::strerror(error)};
}

}  // namespace

FileSet::~FileSet() {
    const auto hold = HoldStop();
    for (const auto& [written, place] : files_) {
        ::unlink(written.c_str());
        KeepOnStop(written);
    }
}

void FileSet::Add(const std::string& path, std::string_view bytes) {
    const std::filesystem::path place(path);
    std::string written = (place.parent_path() / ("." + place.filename().string())).string();
    written += ".XXXXXX";
    int fd = -1;
    {
        // Made and named to the stop in one step: a stop never misses it.
        const auto hold = HoldStop();
        fd = ::mkstemp(written.data());
        if (fd < 0) CannotWrite(path, errno);
        RemoveOnStop(written);
        files_.emplace_back(written, path);
    }
    int error = ::fchmod(fd, ModeFor(path)) != 0 ? errno : 0;
    while (error == 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) CannotWrite(path, error);
}

void FileSet::Place(const std::function<void()>& after_first) {
    // Once the first is renamed, the rest follow before a stop is taken.
    const auto hold = HoldStop();
    for (bool first = true; !files_.empty(); first = false) {
        const auto& [written, place] = files_.front();
        if (std::rename(written.c_str(), place.c_str()) != 0) CannotWrite(place, errno);
        KeepOnStop(written);
        files_.erase(files_.begin());
        if (first && after_first) after_first();
    }
}

}  // namespace halyard::common
