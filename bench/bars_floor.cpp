// The floors of the backtest's reading, on one thread: the 14 bar files of
// a folder read in 64 KiB blocks with read(), and either
//   - each line read in one plain pass with the reader's checks: a real
//     date and time "YYYY-MM-DD HH:MM[:SS]", four prices of digits with a
//     point, each above 0 and below 500, an optional volume; or
//   - with --count-lines, only the line ends counted with memchr.
// It prints the bars (or lines) and the sum of the closes, so that no work
// can be left out.
//
//   halyard_bars_floor BARS_DIR [--count-lines]
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "market/pairs.h"
#include "shared/calendar.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;

// `n` digits from p, or -1.
int Digits(const char* p, int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        if (d > 9) return -1;
        value = value * 10 + static_cast<int>(d);
    }
    return value;
}

// Digits with a point from p up to `stop`: the value, or -1.
double Price(const char*& p, const char* end, char stop) {
    std::int64_t mantissa = 0;
    double scale = 1;
    bool point = false, digit = false;
    for (; p != end && *p != stop; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d <= 9) {
            mantissa = mantissa * 10 + d;
            digit = true;
            if (point) scale *= 10;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return -1;
        }
    }
    if (!digit || mantissa > (std::int64_t{1} << 53)) return -1;
    return static_cast<double>(mantissa) / scale;
}

// One line: its time into `seconds` and its close into `close`.
bool ReadLine(const char* p, const char* end, std::int64_t& seconds, double& close) {
    const std::size_t size = static_cast<std::size_t>(end - p);
    if (size < 17 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':') return false;
    const int y = Digits(p, 4), mo = Digits(p + 5, 2), d = Digits(p + 8, 2);
    const int h = Digits(p + 11, 2), mi = Digits(p + 14, 2);
    int s = 0;
    const char* q = p + 16;
    if (*q == ':') {
        s = Digits(q + 1, 2);
        q += 3;
    }
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59 || static_cast<unsigned>(d) > halyard::DaysInMonth(y, static_cast<unsigned>(mo))) {
        return false;
    }
    seconds =
        ((halyard::DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 24 + h) *
             60 +
         mi) *
            60 +
        s;
    if (q == end || *q++ != ',') return false;
    for (int k = 0; k < 4; ++k) {
        const double value = Price(q, end, ',');
        if (!(value > 0 && value < 500)) return false;
        close = value;
        if (k < 3 && (q == end || *q++ != ',')) return false;
    }
    if (q != end && (*q++ != ',' || Price(q, end, '\0') < 0)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool count_only = argc > 2 && std::strcmp(argv[2], "--count-lines") == 0;
    std::vector<char> block(kBlock);
    std::uint64_t lines = 0;
    double sum = 0;
    for (const halyard::PairSlot& pair : halyard::PairTable) {
        const std::string path = std::string(argv[1]) + "/" + std::string(pair.symbol) + ".csv";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 1;
        std::size_t kept = 0;  // the start of a line cut by the block's end
        for (ssize_t n; (n = ::read(fd, block.data() + kept, kBlock - kept)) > 0;) {
            const char* p = block.data();
            const char* const end = p + kept + static_cast<std::size_t>(n);
            for (const void* lf; (lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p)));) {
                const char* const line_end = static_cast<const char*>(lf);
                if (!count_only) {
                    const char* const text_end =
                        line_end > p && line_end[-1] == '\r' ? line_end - 1 : line_end;
                    std::int64_t seconds = 0;
                    double close = 0;
                    if (!ReadLine(p, text_end, seconds, close)) {
                        std::fprintf(stderr, "%s: a line is not a bar\n", path.c_str());
                        return 1;
                    }
                    sum += close;
                }
                ++lines;
                p = line_end + 1;
            }
            kept = static_cast<std::size_t>(end - p);
            std::memmove(block.data(), p, kept);
        }
        ::close(fd);
    }
    std::printf("%llu %.5f\n", static_cast<unsigned long long>(lines), sum);
    return 0;
}
