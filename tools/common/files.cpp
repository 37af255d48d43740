// The feeder's file steps.
#include "common/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "log/file_writer.h"
#include "market/file_names.h"

namespace halyard::common {

std::string PathIn(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.back() != '/') path += '/';
    return path + std::string(name);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Every file goes through the core's atomic writer: a reader sees either
// the old bytes or the new ones, never a mix. No flush to disk: the rename
// is what readers need, and the quotes are rewritten anyway.
std::string NotAFileKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a plain file";
}

std::string CannotOpenText(const std::string& path, const std::string& what) {
    const std::string kind = NotAFileKind(path);
    if (!kind.empty()) return path + ": is " + kind + ", not " + what;
    return path + ": cannot be opened for reading";
}

void ReplaceFile(const std::string& dir, std::string_view name, std::string_view bytes) {
    const std::string path = PathIn(dir, name);
    if (!WriteFileAtomically(path, bytes, FileSync::None)) {
        throw Failure{"cannot write '" + path + "': " + std::strerror(errno)};
    }
}

void WriteQuoteFile(const std::string& dir, int pair, std::string_view price) {
    std::string text(price);
    text += "\r\n";
    ReplaceFile(dir, QuoteFileName(pair), text);
}

}  // namespace halyard::common
