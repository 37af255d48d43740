// RefreshQuotes over 14 arbitrary quote files (the input cut into 14 parts;
// a part may stand for a missing file or a directory): a quote changes only
// to a reading that passed the range test, and then to exactly that reading;
// the pair's hover text tells a refused reading from a taken one.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "analysis/feed_health.h"
#include "fuzz_support.h"
#include "market/market_state.h"
#include "market/pairs.h"
#include "market/quotes.h"
#include "shared/clock.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchDirectory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = fuzz::SplitParts(input, kPairCount);
    for (const PairSlot& pair : PairTable) {
        fuzz::PlaceFile(QuoteFileName(pair.index), parts[pair.index]);
    }

    // Start-up stores its readings without the range test, so any value can
    // stand before the first tick.
    static constexpr float kOld[] = {
        0.0f, 1.5f, 600.0f, -1.25f, 500.0f, 499.99f, std::numeric_limits<float>::infinity()};
    std::array<float, kPairCount> old{};
    for (int p = 0; p < kPairCount; ++p) old[p] = kOld[(p + size) % std::size(kOld)];
    Market.quotes = old;

    RefreshQuotes();

    for (const PairSlot& pair : PairTable) {
        std::string_view part = parts[pair.index];
        // The reader skips a byte-order mark at the very start of a file.
        if (part.starts_with("\xEF\xBB\xBF")) part.remove_prefix(3);
        const float now = Market.quotes[pair.index];
        float want = old[pair.index];
        double v = 0;
        if (part != fuzz::kMissingPart && part != fuzz::kDirectoryPart) {
            const std::vector<std::string_view> lines = fuzz::ReferenceLines(part);
            v = fuzz::ReferenceNumber(lines.empty() ? "" : lines[0]);
            if (v > 0 && v < 500 && static_cast<float>(v) > 0) want = static_cast<float>(v);
        }
        if (!fuzz::SameBits(now, want)) {
            fuzz::Fail(std::string(pair.symbol) + ": " + std::to_string(now) + " instead of " +
                       std::to_string(want));
        }
        if (!fuzz::SameBits(now, old[pair.index]) && !(now > 0 && now <= 500)) {
            fuzz::Fail(std::string(pair.symbol) + " took a quote out of range");
        }
        // The hover text of whatever was read, refused or taken, says so.
        const bool refused = Freshness[pair.index].refusal != QuoteRefusal::None;
        const std::string text = FeedHealthText(pair.index, ReadUtcSeconds(), true);
        const bool says_refused = text.find("refused") != std::string::npos ||
                                  text.find("cannot be read") != std::string::npos ||
                                  text.find("is empty") != std::string::npos;
        if (refused != says_refused) fuzz::Fail(std::string(pair.symbol) + ": " + text);
    }
    return 0;
}
