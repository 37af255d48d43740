// --record: every interval it reads the 14 quote files of the folder as the
// monitor does (the same reader and range test) and appends a line for each
// pair whose price text changed. Each batch is appended whole by one
// open-write-close, so a crash loses at most the batch being written and
// never leaves half a line.
#include "feeder/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dates.h"
#include "common/files.h"
#include "common/recording.h"
#include "feeder/ticks.h"
#include "market/file_names.h"
#include "market/quote_file.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

void Append(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    while (error == 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) throw Failure{"cannot append to '" + path + "': " + std::strerror(error)};
}

}  // namespace

int RunRecord(const Options& options, const sigset_t& stop_signals) {
    try {
        Append(options.source, "");  // creates it, or says at once that it cannot
    } catch (const Failure& failure) {
        throw InputError{failure.message};
    }
    std::printf("halyard-feeder: recording %s into %s every %llu ms; Ctrl+C stops\n",
                options.dir.c_str(), options.source.c_str(),
                static_cast<unsigned long long>(options.interval_ms));
    std::fflush(stdout);
    const bool progress = ::isatty(2) != 0;
    std::array<std::string, kPairCount> last;  // the price text last recorded
    QuoteFileFacts facts;
    std::uint64_t lines = 0;
    const std::int64_t interval = static_cast<std::int64_t>(options.interval_ms) * 1000000;
    std::int64_t deadline = NowNs();
    do {
        const std::int64_t now = UtcNowMs();
        std::string batch;
        for (const PairSlot& pair : PairTable) {
            const std::optional<double> value =
                ReadQuoteFileAt(PathIn(options.dir, QuoteFileName(pair.index)), facts);
            if (!value || !AcceptQuote(*value)) continue;
            const std::string_view price = PriceSpan(facts.line);
            if (price == last[pair.index]) continue;
            last[pair.index] = std::string(price);
            batch += RecordingLine(now, pair.index, price);
            ++lines;
        }
        if (!batch.empty()) {
            Append(options.source, batch);
            if (progress) {
                std::fprintf(stderr, "\rrecorded %llu lines, last at %s",
                             static_cast<unsigned long long>(lines), UtcTimeText(now).c_str());
            }
        }
        deadline += interval;
        const std::int64_t late = NowNs() - deadline;
        if (late > interval) deadline += late;  // after a stall, start the beat afresh
    } while (WaitUntil(deadline, stop_signals));
    if (progress) std::fputc('\n', stderr);
    return 0;
}

}  // namespace halyard::feeder
