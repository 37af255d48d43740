// Finding a pair's bar files, and reading their bytes from disk or from a
// zip archive in memory.
#include "common/bar_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.h"

namespace halyard::common {

namespace {

// Only A to Z change, whatever the locale; other bytes are compared as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for `b` and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool EndsWith(std::string_view text, std::string_view tail) {
    // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && SameLetters(text.substr(text.size() - tail.size()), tail);
}

bool IsArchiveName(std::string_view name) {
    return EndsWith(name, ".zip");
}

// The names in a folder, or an InputError saying why it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) throw InputError{folder + ": cannot be read: " + std::strerror(errno)};
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    // readdir gives names in no set order; sorting by bytes makes the order of the sources the
    // same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// Opens a plain file for reading without ever waiting: a FIFO in its place
// is named, not waited on. -1 with an InputError's message in `why`.
int OpenPlainFile(const std::string& path, std::string& why) {
    // O_NONBLOCK lets the open of a FIFO with no writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Neither changes how a plain file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = path + ": cannot be opened for reading: " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // The test is made on the open descriptor, so it holds for the very file that will be read
    // even if the name is given to another meanwhile. NotAFileKind looks at the path again, only
    // to word the message, and may then find nothing to name.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        const std::string kind = NotAFileKind(path);
        why = path + ": is " + (kind.empty() ? std::string("not a plain file") : kind) +
              ", not a bar file";
        return -1;
    }
    return fd;
}

// The copy matters: libzip owns the text, which is gone once the error or its archive is released.
std::string ZipMessage(zip_error_t* error) {
    return zip_error_strerror(error);
}

// An archive opened on a descriptor of our own; closed with it.
zip_t* OpenArchive(const std::string& path) {
    std::string why;
    const int fd = OpenPlainFile(path, why);
    if (fd < 0) throw InputError{why};
    int code = 0;
    // On success the descriptor belongs to the archive and is closed with it. On failure it is
    // still ours, so the branch below closes it.
    zip_t* archive = zip_fdopen(fd, 0, &code);
    if (!archive) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string message = ZipMessage(&error);
        zip_error_fini(&error);
        throw InputError{path + ": cannot be read as a zip archive: " + message};
    }
    return archive;
}

// An entry's base name is one of the pair's files; folders and the
// __MACOSX/ copies of resource forks are not.
bool IsBarEntry(std::string_view entry, std::string_view symbol) {
    if (entry.empty() || entry.back() == '/') return false;
    if (entry.substr(0, 9) == "__MACOSX/" || entry.find("/__MACOSX/") != std::string_view::npos) {
        return false;
    }
    const std::size_t slash = entry.rfind('/');
    // Passing false for `archives` means a zip inside a zip is not taken as a source.
    return IsBarFileName(slash == std::string_view::npos ? entry : entry.substr(slash + 1), symbol,
                         false);
}

// An archive is opened here only to list its entries and is closed again; BarBytes opens it anew
// to read one. A plain file gets no entry and the index -1, and an empty entry is how BarBytes
// tells the two apart.
void AddSources(const std::string& path, std::string_view symbol, std::vector<BarSource>& into) {
    if (!IsArchiveName(path)) {
        const std::string kind = NotAFileKind(path);
        if (!kind.empty()) throw InputError{path + ": is " + kind + ", not a bar file"};
        into.push_back({path, "", -1});
        return;
    }
    zip_t* archive = OpenArchive(path);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // `into` may already hold sources of earlier files, so only growth shows that this archive
    // gave any: with 2 before and 2 after, it held none for the pair.
    const std::size_t before = into.size();
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        // The index is kept beside the name because an archive may hold two entries of one name,
        // and only the index tells them apart.
        if (name && IsBarEntry(name, symbol)) into.push_back({path, name, i});
    }
    // zip_discard closes without writing anything back, and it comes before the throw below so
    // that the archive is released on that path too.
    zip_discard(archive);
    if (into.size() == before) {
        throw InputError{path + ": holds no bar file for " + std::string(symbol) + " (" +
                         std::string(symbol) + ".csv, " + std::string(symbol) + "_*.csv or .txt)"};
    }
}

}  // namespace

struct BarBytes::Archive {
    zip_t* archive = nullptr;
    zip_file_t* entry = nullptr;
};

std::string BarSource::Name() const {
    return entry.empty() ? path : path + ":" + entry;
}

bool IsBarFileName(std::string_view name, std::string_view symbol, bool archives) {
    // Requiring a name longer than the symbol makes name[symbol.size()] below a valid read. It
    // also leaves a folder named just EURUSD to the other branch of FindBarSources.
    if (name.size() <= symbol.size() || name.find('~') != std::string_view::npos) return false;
    if (!SameLetters(name.substr(0, symbol.size()), symbol)) return false;
    const std::size_t dot = name.rfind('.');
    if (dot < symbol.size()) return false;
    const std::string_view extension = name.substr(dot);
    if (!SameLetters(extension, ".csv") && !SameLetters(extension, ".txt") &&
        !(archives && SameLetters(extension, ".zip"))) {
        return false;
    }
    // What follows the symbol must end it: EURUSD_2026_03.csv has '_' there and passes, while
    // EURUSD2.csv has '2' and does not.
    const char after = name[symbol.size()];
    return after == '.' || after == '_' || after == '-';
}

std::vector<BarSource> FindBarSources(const std::string& folder, std::string_view symbol) {
    std::vector<std::string> paths;
    for (const std::string& name : NamesIn(folder)) {
        const std::string path = PathIn(folder, name);
        if (IsBarFileName(name, symbol, true)) {
            paths.push_back(path);
        } else if (SameLetters(name, symbol) && NotAFileKind(path) == "a folder") {
            // The search goes one level down: a folder inside the pair's folder is not entered.
            for (const std::string& inner : NamesIn(path)) {
                if (IsBarFileName(inner, symbol, true)) paths.push_back(PathIn(path, inner));
            }
        }
    }
    std::vector<BarSource> sources;
    // The first file that is no bar file, or archive that fails or holds nothing for the pair,
    // throws and ends the whole search; no partial list is returned.
    for (const std::string& path : paths) AddSources(path, symbol, sources);
    if (sources.empty()) {
        const std::string s(symbol);
        throw InputError{folder + ": no minute-bar file for " + s + " (" + s + ".csv or .txt, " +
                         s + "_*.csv, " + s + "-*.txt or .zip, or in a folder " + s + ")"};
    }
    return sources;
}

// Exactly one of fd_ and archive_ is in use once this returns, and Read and the destructor go by
// that. The destructor does not run when a constructor throws, so each failing path must first
// release what it opened.
BarBytes::BarBytes(const BarSource& source) : name_(source.Name()) {
    if (source.entry.empty()) {
        std::string why;
        fd_ = OpenPlainFile(source.path, why);
        if (fd_ < 0) throw InputError{why};
        return;
    }
    archive_ = std::make_unique<Archive>();
    archive_->archive = OpenArchive(source.path);
    if (source.index >= 0) {
        archive_->entry =
            zip_fopen_index(archive_->archive, static_cast<zip_uint64_t>(source.index), 0);
    }
    if (!archive_->entry) {
        // The message is taken before zip_discard, because the error belongs to the archive being
        // released.
        const std::string message = ZipMessage(zip_get_error(archive_->archive));
        zip_discard(archive_->archive);
        archive_.reset();
        throw InputError{name_ + ": cannot be read: " + message};
    }
}

BarBytes::~BarBytes() {
    if (fd_ >= 0) ::close(fd_);
    if (archive_) {
        // The entry is closed first, while the archive it reads from still exists.
        if (archive_->entry) zip_fclose(archive_->entry);
        zip_discard(archive_->archive);
    }
}

// A call may give fewer than `most` bytes before the end, so a caller must go on until it gets 0.
// A check sum can only be judged at an entry's end, so blocks already handed out may belong to an
// entry that fails later.
std::size_t BarBytes::Read(char* into, std::size_t most) {
    if (archive_) {
        // Inflated as it is read: a size the entry declares sets no buffer,
        // and a stream that does not match it or its check sum is an error.
        const zip_int64_t got = zip_fread(archive_->entry, into, most);
        if (got < 0) {
            throw InputError{
                name_ + ": cannot be read: " + ZipMessage(zip_file_get_error(archive_->entry))};
        }
        return static_cast<std::size_t>(got);
    }
    for (;;) {
        const ssize_t got = ::read(fd_, into, most);
        if (got >= 0) return static_cast<std::size_t>(got);
        // A read interrupted by a signal before it got any bytes is no failure and is tried again.
        if (errno != EINTR) throw InputError{name_ + ": cannot be read: " + std::strerror(errno)};
    }
}

}  // namespace halyard::common
