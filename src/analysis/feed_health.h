// The feed health of every ranked pair as the window shows it: a mark
// beside the pair's row when its quote is stale or refused, and a hover
// text with the pair's quote, reference, move and the state of its file.
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"
#include "market/freshness.h"

namespace halyard {

// The hover text of pair `pair` at UTC second `now`, one line each:
//   EURUSD 1.09962
//   Reference 1.10243 on 12-21-2026      (with_reference only)
//   Move +28 pips (28.1 before rounding)  (with_reference only)
//   Quote file rewritten 3 s ago          (or why it is stale or refused)
std::string FeedHealthText(int pair, std::int64_t now, bool with_reference);

// The mark of a state: none when fresh.
FeedMark MarkOf(FeedState state);

// Shows every ranking row's mark and hover text for the pair it shows now.
// Reads the Freshness record, Market and RankedPairs; changes no figure.
void ShowFeedHealth();

// Takes every mark and hover text away: with Real-Time Mode off the quotes
// are not followed, so nothing is claimed about them.
void ClearFeedHealth();

}  // namespace halyard
