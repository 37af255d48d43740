// Replacing a file as a whole through a temporary file beside it, and
// saving a file the user names, through links and into locked folders.
#include "log/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace halyard {

namespace {
std::function<bool(std::size_t)> write_fault;

// Written in blocks, so that a long log can also fail part of the way.
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        if (write_fault && !write_fault(written)) {
            errno = ENOSPC;
            return false;
        }
        const std::size_t block = std::min(kBlockSize, bytes.size() - written);
        const ssize_t n = ::write(fd, bytes.data() + written, block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The permission bits the new file gets: those of the file it replaces,
// or the umask's for a new one. False when a file is there that the user
// may not write: replacing it would turn a refusal into a success. Opening
// it for writing (without emptying it) asks exactly that question, with the
// caller's own rights.
bool ModeForReplacing(const std::string& path, mode_t& mode) {
    const int existing = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (existing < 0) {
        if (errno != ENOENT) return false;
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
        return true;
    }
    struct stat status {};
    const bool known = ::fstat(existing, &status) == 0;
    ::close(existing);
    mode = status.st_mode & 0777;
    return known;
}

// Follows a chain of symbolic links from path to the name it ends at,
// which need not exist yet. False when the chain is too long, or when it
// ends at something other than a plain file: a directory, a device or a
// pipe is not replaced by a saved file.
bool ResolveLinks(const std::string& path, std::string& target) {
    target = path;
    constexpr int kMostLinks = 40;  // as the kernel allows in a path
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT;
        if (S_ISREG(status.st_mode)) return true;
        if (!S_ISLNK(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        std::vector<char> link(PATH_MAX);
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) == link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(link.data(), static_cast<std::size_t>(length));
        // A relative link is read from the folder the link is in.
        const std::size_t slash = target.rfind('/');
        if ((!next.empty() && next.front() == '/') || slash == std::string::npos) {
            target = next;
        } else {
            target.resize(slash + 1);
            target += next;
        }
    }
    errno = ELOOP;
    return false;
}

// Empties the file, writes the bytes and flushes them; false on any error.
// The file must be there: nothing is created.
bool WriteInPlace(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}
}  // namespace

void SetWriteFaultForTest(std::function<bool(std::size_t)> allow_write) {
    write_fault = std::move(allow_write);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FileSync sync) {
    mode_t mode = 0;
    if (!ModeForReplacing(path, mode)) return false;
    // The temporary file sits beside the target so that the rename stays on
    // one file system; mkstemp gives it a name nobody else uses.
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temp.assign(name.data());
    // mkstemp creates the file for its owner only.
    ::fchmod(fd, mode);

    bool ok = WriteAll(fd, bytes) && (sync == FileSync::None || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
    }
    return ok;
}

bool SaveFile(const std::string& path, std::string_view bytes) {
    std::string target;
    if (!ResolveLinks(path, target)) return false;
    if (WriteFileAtomically(target, bytes, FileSync::ToDisk)) return true;
    // Refused by the folder (no temporary file beside the target, or no
    // rename into it): a file there that the user may write is written in
    // place. Any other failure, such as a full disk, leaves it as it was.
    if (errno != EACCES && errno != EPERM) return false;
    return WriteInPlace(target, bytes);
}

}  // namespace halyard
