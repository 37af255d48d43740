// --record: every interval it reads the 14 quote files of the folder as the
// monitor does (the same reader and range test) and appends a line for each
// pair whose price text changed. Each batch is appended by one write
// between an open and a close; a write that fails or falls short is cut
// back, and a line left cut by a run killed mid-write is cut off before the
// next run appends, so the recording always ends on a whole line.
#include "feeder/record.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "shared/text.h"

namespace halyard::feeder {

using namespace common;  // the feeder is built on the tools' shared pieces

namespace {

[[noreturn]] void CannotAppend(const std::string& path, const std::string& why) {
    throw Failure{"cannot append to '" + path + "': " + why};
}

// Opens the recording for appending, making it when it is not there. A
// recording whose last byte is not a line end was cut short by a run
// stopped mid-write: it is cut back to its last line end, with one warning,
// so that the lines appended next start on a line of their own.
void OpenRecording(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) CannotAppend(path, std::strerror(errno));
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    // Only a file's end can be cut back; a device or pipe is appended to.
    off_t keep = error == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
    if (!S_ISREG(info.st_mode)) info.st_size = 0;
    // Back from the end a block at a time, to just after the last CR or LF.
    char block[4096];
    while (error == 0 && keep > 0) {
        const off_t from = keep > static_cast<off_t>(sizeof block) ? keep - sizeof block : 0;
        const ssize_t n = ::pread(fd, block, static_cast<std::size_t>(keep - from), from);
        if (n != keep - from) {
            error = n < 0 ? errno : EIO;
            break;
        }
        off_t end = n;
        while (end > 0 && block[end - 1] != '\n' && block[end - 1] != '\r') --end;
        if (end > 0) {
            keep = from + end;
            break;
        }
        keep = from;
    }
    if (error == 0 && keep != info.st_size) {
        if (::ftruncate(fd, keep) != 0) {
            error = errno;
        } else {
            std::fputs(
                ErrorLine("halyard-feeder", "warning: '" + path +
                                                "' ended in a line cut short; cut back to "
                                                "its last line end, leaving out " +
                                                std::to_string(info.st_size - keep) + " bytes")
                    .c_str(),
                stderr);
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) CannotAppend(path, std::strerror(error));
}

// Appends a batch with one write. A write that fails or falls short (a
// full disk, a file size limit) is undone: the file is cut back to its
// length before the batch, so the recording ends on its last whole batch,
// and the run stops with a Failure.
void AppendBatch(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) CannotAppend(path, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        CannotAppend(path, std::strerror(error));
    }
    ssize_t n = 0;
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    std::string why;
    if (n < 0) {
        why = std::strerror(errno);
    } else if (static_cast<std::size_t>(n) != bytes.size()) {
        why = "only " + std::to_string(n) + " of " + std::to_string(bytes.size()) +
              " bytes could be written (is the disk full?)";
    }
    if (!why.empty()) {
        why += ::ftruncate(fd, info.st_size) == 0
                   ? "; the recording is kept up to its last whole batch"
                   : std::string("; cutting back the part written failed: ") + std::strerror(errno);
    }
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    if (!why.empty()) CannotAppend(path, why);
}

}  // namespace

int RunRecord(const Options& options, const sigset_t& stop_signals) {
    try {
        OpenRecording(options.source);  // made or mended, or said at once that it cannot be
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
            AppendBatch(options.source, batch);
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
