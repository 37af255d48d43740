// What the fuzz targets share: the plain readers of lines and numbers, the
// split of one input into the files of the pairs, and the scratch directory.
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "common/temp_folder.h"

namespace halyard::fuzz {

namespace {
void CutLines(std::string_view bytes, std::size_t limit, std::size_t longest,
              std::vector<std::string_view>& lines) {
    lines.clear();
    std::size_t i = 0;
    while (i < bytes.size() && lines.size() < limit) {
        const std::size_t start = i;
        // To the first CR or LF, a byte at a time.
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        lines.push_back(bytes.substr(start, std::min(i - start, longest)));
        if (i < bytes.size()) {
            const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            i += crlf ? 2 : 1;
        }
    }
}
}  // namespace

std::vector<std::string_view> ReferenceLines(std::string_view bytes, std::size_t limit) {
    std::vector<std::string_view> lines;
    CutLines(bytes, limit, 255, lines);
    return lines;
}

void ReferenceLines(std::string_view bytes, std::size_t limit,
                    std::vector<std::string_view>& lines) {
    CutLines(bytes, limit, 255, lines);
}

std::vector<std::string_view> UncutLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    CutLines(bytes, SIZE_MAX, SIZE_MAX, lines);
    return lines;
}

namespace {
// 10^-k as the nearest double, from the C library's correctly rounded
// conversion; 0 from k = 324 on, where 10^-k is below half the smallest
// subnormal.
double NegativePowerOfTen(std::size_t k) {
    static const std::array<double, 330> powers = [] {
        std::array<double, 330> p{};
        for (std::size_t i = 1; i < p.size(); ++i) {
            p[i] = std::strtod(("1e-" + std::to_string(i)).c_str(), nullptr);
        }
        return p;
    }();
    return k < powers.size() ? powers[k] : 0.0;
}
}  // namespace

double ReferenceNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    double value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (std::size_t k = 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++k, ++i) {
            value = value + (text[i] - '0') * NegativePowerOfTen(k);
        }
    }
    return negative ? -value : value;
}

std::vector<std::string_view> SplitParts(std::string_view input, int count) {
    std::vector<std::string_view> parts;
    SplitParts(input, count, parts);
    return parts;
}

void SplitParts(std::string_view input, int count, std::vector<std::string_view>& parts) {
    parts.clear();
    parts.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(parts.size()) + 1 < count) {
        const std::size_t at = input.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(input);
    parts.resize(static_cast<std::size_t>(count));
}

std::string_view ExpandPart(std::string_view part, std::string& storage) {
    if (part.size() < 4 || part.substr(0, 2) != "@x") return part;
    std::size_t i = 2;
    int count = 0;
    while (i < part.size() && i < 5 && part[i] >= '0' && part[i] <= '9') {
        count = count * 10 + (part[i] - '0');
        ++i;
    }
    if (i == 2 || i >= part.size() || part[i] != '\n' || count == 0) return part;
    const std::string_view body = part.substr(i + 1);
    // As many copies as it takes to reach kMostExpanded, at most count,
    // made by doubling what is already there.
    const std::size_t copies =
        body.empty()
            ? 0
            : std::min<std::size_t>(count, (kMostExpanded + body.size() - 1) / body.size());
    const std::size_t total = copies * body.size();
    storage.reserve(total);
    storage.assign(body.substr(0, total));
    while (storage.size() < total) {
        storage.append(storage, 0, std::min(storage.size(), total - storage.size()));
    }
    return storage;
}

namespace {

// A small recursive-descent JSON reader that only says yes or no.
class JsonChecker {
  public:
    explicit JsonChecker(std::string_view text) : text_(text) {}
    bool Whole() {
        Space();
        if (!Value(0)) return false;
        Space();
        return at_ == text_.size();
    }

  private:
    bool Value(int depth) {
        if (depth > 64 || at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }
    bool Object(int depth) {
        ++at_;
        Space();
        if (Eat('}')) return true;
        for (;;) {
            Space();
            if (at_ >= text_.size() || text_[at_] != '"' || !String()) return false;
            Space();
            if (!Eat(':')) return false;
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat('}')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool Array(int depth) {
        ++at_;
        Space();
        if (Eat(']')) return true;
        for (;;) {
            Space();
            if (!Value(depth + 1)) return false;
            Space();
            if (Eat(']')) return true;
            if (!Eat(',')) return false;
        }
    }
    bool String() {
        ++at_;
        while (at_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at_ >= text_.size()) return false;
                const char e = text_[at_];
                if (e == 'u') {
                    for (int k = 1; k <= 4; ++k) {
                        if (at_ + k >= text_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(text_[at_ + k])))
                            return false;
                    }
                    at_ += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return false;
                ++at_;
                continue;
            }
            if (c < 0x80) {
                ++at_;
                continue;
            }
            // A UTF-8 sequence: its length from the lead byte, then
            // continuation bytes; no overlong two-byte forms.
            const std::size_t length = c >= 0xF0 && c <= 0xF4   ? 4
                                       : c >= 0xE0              ? 3
                                       : c >= 0xC2 && c <= 0xDF ? 2
                                                                : 0;
            if (length == 0 || (c >= 0xF5)) return false;
            for (std::size_t k = 1; k < length; ++k) {
                if (at_ + k >= text_.size() ||
                    (static_cast<unsigned char>(text_[at_ + k]) & 0xC0) != 0x80)
                    return false;
            }
            at_ += length;
        }
        return false;
    }
    bool Number() {
        const std::size_t start = at_;
        Eat('-');
        if (!Eat('0') && Digits() == 0) return false;
        if (Eat('.') && Digits() == 0) return false;
        if (Eat('e') || Eat('E')) {
            if (!Eat('+')) Eat('-');
            if (Digits() == 0) return false;
        }
        return at_ > start;
    }
    std::size_t Digits() {
        std::size_t n = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++n;
        return n;
    }
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool Eat(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Space() {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

bool IsJson(std::string_view text) {
    return JsonChecker(text).Whole();
}

namespace {
// Removed with everything in it when the process exits.
std::optional<support::TempFolder> scratch;

// What each name currently is, so that a file is replaced without a
// failed call for every name on every input.
enum class Placed { Nothing, File, Directory };
struct PlacedName {
    Placed kind = Placed::Nothing;
    std::string bytes;  // a file's contents
    int fd = -1;        // a file's descriptor, kept open to rewrite it in place
};
std::map<std::string, PlacedName> placed;
}  // namespace

namespace {
void MakePathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::filesystem::path start = std::filesystem::current_path();
    bool has_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
            if (arg.rfind(flag, 0) == 0) {
                has_prefix = has_prefix || flag == "-artifact_prefix=";
                arg = flag + (start / arg.substr(flag.size())).string();
            }
        }
        if (i > 0 && !arg.empty() && arg[0] != '-') arg = (start / arg).string();
        args.push_back(arg);
    }
    if (!has_prefix) args.push_back("-artifact_prefix=" + start.string() + "/");
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}
}  // namespace

void EnterScratchDirectory(int* argc, char*** argv) {
    if (scratch) return;
    MakePathsAbsolute(argc, argv);
    // In memory where the machine has it: rewriting a file in place on a
    // disk file system may flush it on every close.
    std::error_code error;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        ::access(shm.c_str(), W_OK | X_OK) == 0 ? shm : std::filesystem::temp_directory_path(error);
    try {
        scratch.emplace("fuzz", base);
    } catch (const std::exception&) {
        Fail("cannot make a scratch directory");
    }
    std::filesystem::current_path(scratch->Path());
}

void PlaceFile(const std::string& name, std::string_view part) {
    PlacedName& entry = placed[name];
    Placed& now = entry.kind;
    const Placed want = part == kMissingPart     ? Placed::Nothing
                        : part == kDirectoryPart ? Placed::Directory
                                                 : Placed::File;
    if (now == Placed::Directory && want != Placed::Directory) ::rmdir(name.c_str());
    if (now == Placed::File && want != Placed::File) {
        ::close(entry.fd);
        entry.fd = -1;
        ::unlink(name.c_str());
    }
    if (want == Placed::Directory && now != Placed::Directory) ::mkdir(name.c_str(), 0755);
    if (want == Placed::File) {
        if (now == Placed::File && entry.bytes == part) return;
        // A file that stays a file is rewritten through the descriptor kept
        // from its making: one write from the start, and a truncation only
        // when it shrinks, instead of an open, a truncation and a close.
        const bool fresh = entry.fd < 0;
        if (fresh) {
            entry.fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // Room for any expanded part at once: an input that allocates
            // more than it frees makes libFuzzer look for a leak.
            entry.bytes.reserve(2 * kMostExpanded);
        }
        if (entry.fd < 0) Fail("cannot write " + name);
        std::size_t done = 0;
        while (done < part.size()) {
            const ssize_t n = ::pwrite(entry.fd, part.data() + done, part.size() - done,
                                       static_cast<off_t>(done));
            if (n <= 0) Fail("cannot write " + name);
            done += static_cast<std::size_t>(n);
        }
        if (!fresh && part.size() < entry.bytes.size() &&
            ::ftruncate(entry.fd, static_cast<off_t>(part.size())) != 0) {
            Fail("cannot write " + name);
        }
        entry.bytes.assign(part);
    }
    now = want;
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
    std::abort();
}

}  // namespace halyard::fuzz
