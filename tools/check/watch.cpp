// Sampling the quote files and reading the samples.
#include "check/watch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "market/quote_file.h"
#include "shared/text.h"

namespace halyard::check {

namespace {

constexpr std::int64_t kSampleMs = 100;

// One reading through the tick's own reader, which takes the file's
// identity from the same open.
Sample Look(int pair, std::int64_t at_ms, QuoteFileFacts& facts) {
    Sample sample;
    sample.at_ms = at_ms;
    if (!ReadQuoteFile(pair, &facts)) return sample;
    sample.present = true;
    sample.text = facts.line;
    sample.inode = facts.inode;
    sample.mtime_ns = facts.modified_seconds * 1000000000 + facts.modified_nanoseconds;
    sample.size = facts.size;
    return sample;
}

bool SameWrite(const Sample& a, const Sample& b) {
    return a.present == b.present && a.text == b.text && a.inode == b.inode &&
           a.mtime_ns == b.mtime_ns && a.size == b.size;
}

}  // namespace

PairWatch AnalyseSamples(const std::vector<Sample>& samples, std::int64_t duration_ms) {
    PairWatch watch;
    std::int64_t last_change = 0;
    bool ever_full = false;
    for (const Sample& sample : samples)
        ever_full = ever_full || (sample.present && !IsBlank(sample.text));
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (SameWrite(samples[i - 1], samples[i])) continue;
        ++watch.rewrites;
        watch.longest_gap_ms = std::max(watch.longest_gap_ms, samples[i].at_ms - last_change);
        last_change = samples[i].at_ms;
    }
    watch.longest_gap_ms = std::max(watch.longest_gap_ms, duration_ms - last_change);

    // Each reading against its neighbours: the text it replaced and the
    // text that replaced it. A writer that works in place leaves the start
    // of a price behind; whole prices of one feed are never the start of
    // one another.
    std::vector<std::size_t> runs;  // the first sample of each run of one text
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].present) continue;
        if (runs.empty() || samples[runs.back()].text != samples[i].text) runs.push_back(i);
    }
    const auto starts = [](const std::string& part, const std::string& whole) {
        return !IsBlank(part) && whole.size() > part.size() &&
               whole.compare(0, part.size(), part) == 0;
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Sample& sample = samples[runs[k]];
        const std::string* before = k > 0 ? &samples[runs[k - 1]].text : nullptr;
        const std::string* after = k + 1 < runs.size() ? &samples[runs[k + 1]].text : nullptr;
        if (IsBlank(sample.text)) {
            if (ever_full) watch.torn.push_back({sample.at_ms, sample.text, ""});
        } else if (after && starts(sample.text, *after)) {
            watch.torn.push_back({sample.at_ms, sample.text, *after});
        } else if (before && starts(sample.text, *before)) {
            watch.torn.push_back({sample.at_ms, sample.text, *before});
        }
    }
    return watch;
}

WatchResult WatchQuotes(std::int64_t seconds, bool progress) {
    using Clock = std::chrono::steady_clock;
    WatchResult result;
    result.seconds = seconds;
    const std::int64_t duration_ms = seconds * 1000;
    std::array<std::vector<Sample>, kPairCount> samples;
    const Clock::time_point start = Clock::now();
    QuoteFileFacts facts;
    for (std::int64_t at = 0; at <= duration_ms; at += kSampleMs) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
        for (const PairSlot& pair : PairTable)
            samples[pair.index].push_back(Look(pair.index, at, facts));
        if (progress && at % 1000 == 0) {
            std::fprintf(stderr, "\rhalyard-check: watching the quote files, %lld of %lld s ",
                         static_cast<long long>(at / 1000), static_cast<long long>(seconds));
            std::fflush(stderr);
        }
    }
    if (progress) std::fputs("\r\033[K", stderr);
    for (const PairSlot& pair : PairTable) {
        result.pairs[pair.index] = AnalyseSamples(samples[pair.index], duration_ms);
    }
    return result;
}

}  // namespace halyard::check
