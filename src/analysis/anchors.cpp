// The anchor tracker: the recorded +anchor and -anchor and the rule that logs a new one.
#include "analysis/anchors.h"

#include "display/display.h"
#include "display/ids.h"
#include "log/event_log.h"
#include "market/text_rules.h"
#include "shared/numbers.h"

namespace halyard {

AnchorTracker Anchors;

bool ApplyAnchorRule(AnchorRecord& record, const std::string& symbol, std::int32_t value) {
    if (record.name.empty()) {
        record = AnchorRecord{symbol, value};
        return false;
    }
    if (symbol == record.name) return false;
    // In 64 bits, so that no difference of two 32-bit moves can overflow.
    const std::int64_t difference = std::int64_t{value} - std::int64_t{record.value};
    if (difference > 5 || difference < -5) {
        record = AnchorRecord{symbol, value};
        return true;
    }
    return false;
}

void ResetAnchors() {
    Anchors = AnchorTracker{};
}

namespace {
void UpdateOne(AnchorRecord& record, int pair_label, int value_label, const char* row_text) {
    const std::string symbol = GetControlText(pair_label);
    const std::int32_t value = RoundToInt32(ParseNumber(GetControlText(value_label)));
    if (ApplyAnchorRule(record, symbol, value)) AddLogRow(row_text + symbol);
}
}  // namespace

void UpdateAnchors() {
    UpdateOne(Anchors.plus, FirstPairLabel, FirstValueLabel, "New +anchor: ");
    UpdateOne(Anchors.minus, LastPairLabel, LastValueLabel, "New -anchor: ");
}

}  // namespace halyard
