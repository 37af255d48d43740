// RunReplay over an arbitrary recording, played as fast as it goes into an
// empty folder. The first byte of the input chooses --write-history and a
// --to exactly on the time of one of its lines; the rest is the recording.
// The checking pass and the playing pass must agree: a recording the first
// accepts is played in full (each pair's quote file holds the last price
// recorded for it up to --to, and no other file is there but the history
// files asked for); one it rejects leaves the folder empty. A cut last line
// is left out.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/dates.h"
#include "common/files.h"
#include "common/recording.h"
#include "feeder/options.h"
#include "feeder/replay.h"
#include "fuzz_support.h"
#include "market/file_names.h"
#include "market/pairs.h"

using namespace halyard;
namespace fs = std::filesystem;

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string ReadFile(const fs::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fuzz::Fail("cannot read " + path.string());
    char block[512];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, n);
    ::close(fd);
    return bytes;
}

const fs::path kFeed = "feed";
const std::string kRecording = "in.rec";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchDirectory(argc, argv);
    fs::create_directory(kFeed);
    // The replay's closing line goes to standard output, once per input.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view recording(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::PlaceFile(kRecording, recording);
    for (const auto& entry : fs::directory_iterator(kFeed)) fs::remove(entry.path());

    // Uncut: only recordings without a line over 400 characters are
    // accepted, and for those the cut does not matter.
    std::vector<std::string_view> lines = fuzz::UncutLines(recording);
    // A last line without a line end that is not a whole quote line is cut
    // short, as a recorder stopped mid-write leaves it: left out.
    if (!lines.empty() && recording.back() != '\n' && recording.back() != '\r' &&
        lines.back().size() <= common::kMaxRecordingLine &&
        std::holds_alternative<std::string>(common::ParseRecordingLine(lines.back()))) {
        lines.pop_back();
    }
    // The alerts' reading, which also keeps a price the monitor refuses,
    // takes every line the replay takes, with the same quote, and more only
    // where the price is one the monitor refuses.
    for (const std::string_view line : lines) {
        const auto plain = common::ParseRecordingLine(line);
        const auto wide = common::ParseRecordingLine(line, true);
        const auto* kept = std::get_if<common::RecordedQuote>(&wide);
        if (const auto* quote = std::get_if<common::RecordedQuote>(&plain)) {
            if (!kept || kept->ms != quote->ms || kept->pair != quote->pair ||
                kept->price != quote->price) {
                fuzz::Fail("the reading that keeps refused prices differs on an accepted line");
            }
        } else if (kept && common::IsAcceptedPrice(kept->price)) {
            fuzz::Fail(
                "the reading that keeps refused prices took a line the replay refuses"
                " for another reason than its price");
        }
    }
    feeder::Options options;
    options.mode = feeder::Mode::Replay;
    options.source = kRecording;
    options.dir = kFeed.string();
    options.speed = std::numeric_limits<double>::max();  // never waits
    options.write_history = (flags & 1) != 0;
    if ((flags & 2) != 0 && !lines.empty()) {
        const std::vector<std::string_view> f = Fields(lines[(flags >> 2) % lines.size()]);
        options.to_ms = common::ParseRecordedTime(f[0]);
    }

    sigset_t none;
    sigemptyset(&none);
    bool accepted = false;
    try {
        accepted = feeder::RunReplay(options, none) == 0;
        if (!accepted) fuzz::Fail("RunReplay gave another exit code than 0");
    } catch (const common::InputError& error) {
        if (error.message.rfind(kRecording + ", line ", 0) != 0 &&
            error.message.rfind(kRecording + ": ", 0) != 0) {
            fuzz::Fail("the refusal does not name the recording: " + error.message);
        }
        if (!fs::is_empty(kFeed)) fuzz::Fail("a refused recording wrote into the folder");
        return 0;
    } catch (const common::Failure& failure) {
        fuzz::Fail("a write failed: " + failure.message);
    }

    // Accepted: every line is TIME,SYMBOL,PRICE; the last price of each pair
    // up to --to is in its quote file.
    std::map<std::string, std::string> want;
    for (const std::string_view line : lines) {
        const std::vector<std::string_view> f = Fields(line);
        if (f.size() != 3) fuzz::Fail("an accepted line without 3 fields");
        const std::optional<std::int64_t> ms = common::ParseRecordedTime(f[0]);
        if (!ms) fuzz::Fail("an accepted line without a time");
        if (options.to_ms && *ms > *options.to_ms) break;
        int pair = -1;
        for (const PairSlot& slot : PairTable) pair = slot.symbol == f[1] ? slot.index : pair;
        if (pair < 0) fuzz::Fail("an accepted line with an unknown symbol");
        want[QuoteFileName(pair)] = std::string(f[2]) + "\r\n";
    }
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(kFeed)) {
        const std::string name = entry.path().filename().string();
        seen.insert(name);
        const auto quote = want.find(name);
        if (quote != want.end()) {
            if (ReadFile(entry.path()) != quote->second) fuzz::Fail(name + " holds another price");
            continue;
        }
        bool history = false;
        for (const PairSlot& pair : PairTable)
            history = history || name == HistoryFileName(pair.index);
        if (!history || !options.write_history) fuzz::Fail("the replay wrote " + name);
    }
    for (const auto& [name, price] : want) {
        if (seen.count(name) == 0) fuzz::Fail(name + " was not written");
    }
    if (options.write_history) {
        for (const PairSlot& pair : PairTable) {
            if (seen.count(HistoryFileName(pair.index)) == 0) {
                fuzz::Fail(HistoryFileName(pair.index) + " was not written");
            }
        }
    }
    return 0;
}
