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
