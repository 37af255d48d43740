// The main window's layout and colours in one table: every client-area
// coordinate and size of the controls, of the fixed drawing, of the texts
// the program draws (status lines, position label) and the colours. The Qt
// window places its controls from here and the core draws at these points.
#pragma once

#include <array>
#include <cstdint>

#include "display/ids.h"

namespace halyard {

// A 24-bit colour 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
    return (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}

constexpr Rgb kWindowColour = MakeRgb(204, 204, 153);       // window, drawn text, most controls
constexpr Rgb kFirstGroupColour = MakeRgb(84, 255, 159);    // ranking rows 0 to 6
constexpr Rgb kSecondGroupColour = MakeRgb(255, 105, 180);  // ranking rows 7 to 13
constexpr Rgb kBlack = MakeRgb(0, 0, 0);                    // text, lines and frames
constexpr Rgb kStaleMarkColour = MakeRgb(128, 128, 128);    // a quote that stopped changing
constexpr Rgb kRefusedMarkColour = MakeRgb(255, 140, 0);    // a reading that was refused
// Grayed texts and marks: 3.1 : 1 on the window colour, more on the button
// faces and the menus, so that a control that cannot be used still reads.
constexpr Rgb kGrayedColour = MakeRgb(109, 109, 109);

namespace layout {

struct Point {
    int x;
    int y;
};
// A rectangle by its top-left corner and its size.
struct Box {
    int x;
    int y;
    int width;
    int height;
};

// The window's outer size, frame included; the drawing image is one pixel
// larger in each direction.
constexpr int kOuterWidth = 630;
constexpr int kOuterHeight = 535;
constexpr int kImageWidth = kOuterWidth + 1;
constexpr int kImageHeight = kOuterHeight + 1;

constexpr Box kReferenceDayCaption{15, 15, 98, 16};
constexpr Box kReferenceDayList{15, 30, 108, 20};
// The list's field and its opened list together.
constexpr int kReferenceDayListOpenHeight = 109;
constexpr Box kRealTimeModeBox{178, 30, 125, 20};

// The ranking: pair label and value label of row r at y = top + step * r.
constexpr int kRankingTop = 140;
constexpr int kRankingStep = 24;
constexpr int kPairLabelX = 25;
constexpr int kValueLabelX = 110;
constexpr int kLabelWidth = 70;
constexpr int kLabelHeight = 20;
constexpr int RankingRowY(int row) {
    return kRankingTop + kRankingStep * row;
}

// The simulator's controls.
constexpr Box kBuyButton{210, 140, 70, 20};
constexpr Box kSellButton{210, 163, 70, 20};
constexpr Box kCloseButton{288, 140, 70, 20};
constexpr Box kClearButton{364, 140, 70, 20};
constexpr Box kProfitBox{288, 194, 70, 20};

constexpr Box kLogList{200, 244, 410, 228};
constexpr std::array<int, kLogColumnCount> kLogColumnWidths{75, 60,
                                                            265};  // Date, Time, Description

// Fixed drawing. The group separator runs in the gap between ranking rows 6
// and 7, from its start up to but not including its end point.
constexpr Point kSeparatorStart{20, RankingRowY(7) - 2};
constexpr Point kSeparatorEnd{185, RankingRowY(7) - 2};
// The simulator frame, a 1-pixel outline around the simulator's controls,
// and its caption, drawn after it over its top edge.
constexpr Box kSimulatorFrame{200, 119, 243, 108};
constexpr Point kSimulatorCaption{200, 112};

// The feed mark of ranking row r: a dot in the gap between the value labels
// and the simulator frame, inside columns 186 to 196, centred on the row.
// The whole column box of a row is painted over to clear it.
constexpr Box FeedMarkBox(int row) {
    return Box{186, RankingRowY(row), 11, kLabelHeight};
}
constexpr int kFeedMarkDiameter = 9;

// Texts drawn by the program, by their top-left corner.
constexpr Point kRefBiasLine{25, 70};
constexpr Point kAnchorBiasLine{25, 85};
constexpr Point kBasketBiasLine{25, 100};
constexpr Point kTimeLine{25, 120};
constexpr Point kPositionLabel{210, 199};
// Spaces that blank a bias line's place before it is drawn: enough to
// cover the widest bias line, " -2147483647" included, and few enough to
// end short of the simulator frame.
constexpr int kStatusBlankSpaces = 56;

}  // namespace layout
}  // namespace halyard
