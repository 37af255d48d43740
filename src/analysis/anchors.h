// The anchor tracker: which pair stands at the top (+anchor) and at the
// bottom (-anchor) of the ranking, logged when another pair takes the
// place more than 5 pips away from the recorded move.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

struct AnchorRecord {
    std::string name;        // symbol recorded as anchor; empty when none is
    std::int32_t value = 0;  // its move in pips when it was recorded
};

struct AnchorTracker {
    AnchorRecord plus;   // top of the ranking
    AnchorRecord minus;  // bottom of the ranking
};

// Process-wide; changed only by ResetAnchors and UpdateAnchors.
extern AnchorTracker Anchors;

// Applies the anchor rule to one record and the pair now holding its
// place. Returns true when a new anchor is to be logged.
bool ApplyAnchorRule(AnchorRecord& record, const std::string& symbol, std::int32_t value);

// Empties both records. Called when a reference day is chosen.
void ResetAnchors();

// Reads the top and bottom rows back from the labels and applies the rule,
// +anchor first; adds "New +anchor: " / "New -anchor: " rows.
void UpdateAnchors();

}  // namespace halyard
