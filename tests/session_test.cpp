// The ranking, the anchors and the basket simulator in the real window:
// quote files rewritten between dispatched ticks, buttons clicked, and the
// log rows, labels, buttons and drawing checked as a user sees them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QtTest/QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "support.h"
#include "ui/main_window.h"
#include "ui/window.h"

namespace halyard::test {
namespace {

using Rows = std::vector<std::string>;

void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(ControlWidget(id));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << "control " << id << " is disabled";
    button->click();
}

void SwitchRealTimeOn() {
    Click(RealTimeModeBox);
    ASSERT_TRUE(qobject_cast<QCheckBox*>(ControlWidget(RealTimeModeBox))->isChecked());
}

void PickFiveMinutes() {
    DispatchEvent(EventKind::MenuPick, Minutes5Item, 0);
}

void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
}

std::string ProfitText() {
    return GetControlText(ProfitBox);
}

// Replaces the profit box's text as a user typing into it would.
void TypeIntoProfitBox(const QString& text) {
    auto* box = qobject_cast<QLineEdit*>(ControlWidget(ProfitBox));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, text);
    ASSERT_EQ(box->text(), text);
}

// Enabled states of the Real-Time Mode box and the four buttons.
struct Controls {
    bool real_time, buy, sell, close, clear;
};

void ExpectControls(const char* state, Controls want) {
    SCOPED_TRACE(state);
    EXPECT_EQ(ControlWidget(RealTimeModeBox)->isEnabled(), want.real_time);
    EXPECT_EQ(ControlWidget(BuyButton)->isEnabled(), want.buy);
    EXPECT_EQ(ControlWidget(SellButton)->isEnabled(), want.sell);
    EXPECT_EQ(ControlWidget(CloseButton)->isEnabled(), want.close);
    EXPECT_EQ(ControlWidget(ClearButton)->isEnabled(), want.clear);
}

// The newest `count` log rows, newest first.
Rows NewestRows(std::size_t count) {
    Rows rows = LogDescriptions();
    if (rows.size() > count) rows.resize(count);
    return rows;
}

// The client drawing as it should look after text was drawn at (x, y):
// its cell painted in the window colour, the text in black on top.
QImage WithTextAt(QImage image, int x, int y, const QString& text) {
    const QFont& font = Window()->font;
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                     QColor(204, 204, 153));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    return image;
}

// Blackens the strip where the position label goes, so that the width of
// the next label's opaque cell, trailing spaces included, shows.
QImage MarkLabelStrip() {
    QImage& image = Window()->client->Image();
    QPainter painter(&image);
    painter.fillRect(QRect(205, 199, 220, QFontMetrics(Window()->font).height()), Qt::black);
    painter.end();
    return image.copy();
}

// A history file whose line 1 holds `close_on_day_1`; the rest as HistoryText.
std::string HistoryWithDay1(double level, double close_on_day_1) {
    std::string text;
    char price[32];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(price, sizeof price, "%.5f", i == 1 ? close_on_day_1 : level);
        text += HistoryDate(i) + "," + price + "\r\n";
    }
    return text;
}

TEST(Session, AnchorsAreRecordedSilentlyAfterADayChoiceAndLoggedPlusFirst) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    // On day 1 EURUSD stood 400 pips lower and USDCAD 400 higher.
    dir.Write("EURUSD.csv", HistoryWithDay1(1.09, 1.05));
    dir.Write("USDCAD.csv", HistoryWithDay1(1.36, 1.40));
    WriteQuote(dir, USDJPY, "149.50\r\n");
    RunningProgram program;

    ChooseDay(0);  // USDJPY 50 on top
    EXPECT_EQ(LogDescriptions(), (Rows{"New Reference date: 12-21-2026", "Started DO Rizaziz"}));
    EXPECT_EQ(GetControlText(FirstPairLabel), "USDJPY");
    EXPECT_EQ(GetControlText(FirstValueLabel), " 50");

    // Other pairs on top and at the bottom, far from the recorded moves:
    // still silent, since the records were emptied first.
    ChooseDay(1);
    EXPECT_EQ(NewestRows(2),
              (Rows{"New Reference date: 12-20-2026", "New Reference date: 12-21-2026"}));
    EXPECT_EQ(GetControlText(FirstPairLabel), "EURUSD");
    EXPECT_EQ(GetControlText(FirstValueLabel), " 400");
    EXPECT_EQ(GetControlText(LastPairLabel), "USDCAD");
    EXPECT_EQ(GetControlText(LastValueLabel), " -400");

    SwitchRealTimeOn();
    Tick();  // nothing moved
    EXPECT_EQ(LogDescriptions().size(), 3u);

    // Both places change in one run: the + row first, so the - row is on top.
    WriteQuote(dir, AUDUSD, "0.71000\r\n");  // +499
    WriteQuote(dir, EURCHF, "0.90000\r\n");  // -501
    Tick();
    EXPECT_EQ(NewestRows(3), (Rows{"New -anchor: EURCHF", "New +anchor: AUDUSD",
                                   "New Reference date: 12-20-2026"}));

    // Each step is measured against the move recorded with the anchor.
    const struct {
        const char* eurchf;
        const char* bottom;
        const char* new_row;  // nullptr: nothing logged
    } steps[] = {
        {"0.94000", "USDCAD", "New -anchor: USDCAD"},  // -101; USDCAD -400 vs -501
        {"0.91000", "EURCHF", nullptr},                // -401 vs USDCAD's -400
        {"0.90960", "EURCHF", nullptr},                // -405
        {"0.90950", "EURCHF", "New -anchor: EURCHF"},  // -406
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.eurchf);
        const std::size_t rows_before = LogDescriptions().size();
        WriteQuote(dir, EURCHF, std::string(step.eurchf) + "\r\n");
        Tick();
        EXPECT_EQ(GetControlText(LastPairLabel), step.bottom);
        EXPECT_EQ(GetControlText(FirstPairLabel), "AUDUSD");
        if (step.new_row) {
            EXPECT_EQ(NewestRows(1), (Rows{step.new_row}));
            EXPECT_EQ(LogDescriptions().size(), rows_before + 1);
        } else {
            EXPECT_EQ(LogDescriptions().size(), rows_before);
        }
    }
}

TEST(Session, BuyCloseClearFollowTheButtonTableAndLogTheirRows) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    WriteQuote(dir, EURUSD, "1.09250\r\n");  // +25
    WriteQuote(dir, GBPUSD, "1.26880\r\n");  // second group falling: +12
    WriteQuote(dir, USDJPY, "148.77\r\n");   // -23
    RunningProgram program;
    ExpectControls("before any reference day", {false, false, false, false, false});
    EXPECT_EQ(ProfitText(), "0");

    ChooseDay(0);
    ExpectControls("reference day chosen", {true, false, false, false, false});
    SwitchRealTimeOn();
    ExpectControls("ready", {true, true, true, false, false});

    const QImage before_buy = MarkLabelStrip();
    Click(BuyButton);
    ExpectControls("open", {false, false, false, true, false});
    EXPECT_EQ(NewestRows(2), (Rows{"Ref. Bias =  -10", "BUY - Basket Bias:  14  Anchor Bias:  2"}));
    EXPECT_EQ(ClientImage(), WithTextAt(before_buy, 210, 199, "BUY Basket   "));
    EXPECT_EQ(ProfitText(), "0");  // no tick yet

    Click(CloseButton);
    ExpectControls("closed", {false, false, false, false, true});
    EXPECT_EQ(NewestRows(1), (Rows{"Basket Profit: 0"}));
    EXPECT_EQ(ProfitText(), "0");

    const QImage before_clear = MarkLabelStrip();
    Click(ClearButton);
    ExpectControls("after Clear", {true, true, true, false, false});
    EXPECT_EQ(ProfitText(), "");
    EXPECT_EQ(ClientImage(), WithTextAt(before_clear, 210, 199, QString(24, ' ')));
    EXPECT_EQ(NewestRows(1), (Rows{"Basket Profit: 0"}));  // Clear logs nothing

    Click(BuyButton);  // the box still empty: Close logs nothing after the text
    EXPECT_EQ(ProfitText(), "");
    Click(CloseButton);
    EXPECT_EQ(NewestRows(1), (Rows{"Basket Profit: "}));
    Click(ClearButton);

    const QImage before_sell = MarkLabelStrip();
    Click(SellButton);
    ExpectControls("open again", {false, false, false, true, false});
    EXPECT_EQ(ClientImage(), WithTextAt(before_sell, 210, 199, "SELL Basket    "));
    EXPECT_EQ(NewestRows(2),
              (Rows{"Ref. Bias =  -10", "SELL - Basket Bias:  14  Anchor Bias:  2"}));
    Tick();  // quotes unchanged since Sell
    EXPECT_EQ(ProfitText(), " 0");
}

TEST(Session, TheProfitBoxTextIsWhatCloseAndThePeriodicRowsLog) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    SwitchRealTimeOn();
    PickFiveMinutes();
    Click(BuyButton);
    Ticks(299);
    EXPECT_EQ(ProfitText(), " 0");  // quotes unchanged since Buy

    TypeIntoProfitBox("typed");
    Tick();  // the 300th: the rows quote the box before this tick's profit
    EXPECT_EQ(NewestRows(3), (Rows{"Buy Profit: typed pips.", "Basket Bias =  0  Anchor Bias =  0",
                                   "Ref. Bias =  0"}));
    EXPECT_EQ(ProfitText(), " 0");

    TypeIntoProfitBox("by hand");
    Click(CloseButton);
    EXPECT_EQ(NewestRows(1), (Rows{"Basket Profit: by hand"}));
}

TEST(Session, AfterCloseTicksMoveTheRankingButNotTheProfit) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    SwitchRealTimeOn();
    Click(SellButton);
    WriteQuote(dir, EURJPY, "161.75\r\n");  // sold basket gains 25; ranking +25
    Tick();
    EXPECT_EQ(ProfitText(), " 25");
    Click(CloseButton);
    EXPECT_EQ(NewestRows(1), (Rows{"Basket Profit:  25"}));

    WriteQuote(dir, EURJPY, "162.00\r\n");
    WriteQuote(dir, CHFJPY, "169.00\r\n");  // second group, falls 100
    Tick();
    EXPECT_EQ(GetControlText(FirstPairLabel), "CHFJPY");
    EXPECT_EQ(GetControlText(FirstValueLabel), " 100");
    EXPECT_EQ(ProfitText(), " 25");
}

TEST(Session, BuyWhileASoldBasketIsOpenStartsAFreshPosition) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);
    SwitchRealTimeOn();
    Click(SellButton);
    WriteQuote(dir, EURUSD, "1.09500\r\n");  // +50; the sold basket loses 50
    Tick();
    EXPECT_EQ(ProfitText(), " -50");

    // A reference change enables the check box; off and on enables Buy.
    ChooseDay(1);
    ChooseDay(0);
    ExpectControls("position open, day chosen", {true, false, false, true, false});
    Click(RealTimeModeBox);
    Click(RealTimeModeBox);
    ExpectControls("position open, Real-Time Mode on again", {true, true, true, true, false});

    const QImage with_sell = ClientImage().copy();
    Click(BuyButton);
    ExpectControls("bought", {false, false, false, true, false});
    EXPECT_EQ(NewestRows(3), (Rows{"Ref. Bias =  50", "BUY - Basket Bias:  50  Anchor Bias:  50",
                                   "New Reference date: 12-21-2026"}));
    // Drawn over the longer SELL text, trailing spaces and all.
    EXPECT_EQ(ClientImage(), WithTextAt(with_sell, 210, 199, "BUY Basket   "));
    EXPECT_EQ(ProfitText(), " -50");
    Tick();
    EXPECT_EQ(ProfitText(), " 0");  // measured from the fresh entry quotes
    WriteQuote(dir, EURUSD, "1.09600\r\n");
    Tick();
    EXPECT_EQ(ProfitText(), " 10");
}

// One scripted session from start-up to a second trade, checked in full.
TEST(Session, ScriptedTradingSession) {
    TempWorkDir dir;
    WriteMarketFiles(dir);
    RunningProgram program;
    ChooseDay(0);  // the quotes equal the reference closes: every move 0
    SwitchRealTimeOn();

    WriteQuote(dir, EURUSD, "1.09250\r\n");  // +25
    WriteQuote(dir, GBPUSD, "1.26880\r\n");  // second group, +12
    WriteQuote(dir, USDJPY, "148.77\r\n");   // -23
    Tick();                                  // tick 1: both anchors change
    Click(BuyButton);
    PickFiveMinutes();

    WriteQuote(dir, EURUSD, "1.09350\r\n");  // +35, bought +10
    WriteQuote(dir, USDJPY, "148.97\r\n");   // -3, bought +20
    WriteQuote(dir, GBPUSD, "1.26780\r\n");  // +22, bought -10
    Tick();                                  // tick 2
    EXPECT_EQ(ProfitText(), " 20");
    Ticks(147);                            // to tick 149
    WriteQuote(dir, AUDJPY, "97.40\r\n");  // second group -40, bought +40
    Tick();                                // tick 150: new -anchor, 17 below USDJPY's -23
    EXPECT_EQ(ProfitText(), " 60");
    Ticks(49);
    WriteQuote(dir, CADJPY, "108.50\r\n");  // +50, bought +50
    Tick();                                 // tick 200: new +anchor, 25 above EURUSD's 25
    EXPECT_EQ(ProfitText(), " 110");
    Ticks(100);  // tick 300: the periodic rows
    Click(CloseButton);

    WriteQuote(dir, EURUSD, "1.09000\r\n");  // back to 0
    Tick();
    EXPECT_EQ(ProfitText(), " 110");
    Click(ClearButton);
    Click(SellButton);
    WriteQuote(dir, GBPUSD, "1.26580\r\n");  // +42; sold +20
    Tick();

    EXPECT_EQ(LogDescriptions(), (Rows{
                                     "Ref. Bias =  65",
                                     "SELL - Basket Bias:  29  Anchor Bias:  10",
                                     "Basket Profit:  110",
                                     "Buy Profit:  110 pips.",
                                     "Basket Bias =  64  Anchor Bias =  10",
                                     "Ref. Bias =  100",
                                     "New +anchor: CADJPY",
                                     "New -anchor: AUDJPY",
                                     "Ref. Bias =  -10",
                                     "BUY - Basket Bias:  14  Anchor Bias:  2",
                                     "New -anchor: USDJPY",
                                     "New +anchor: EURUSD",
                                     "New Reference date: 12-21-2026",
                                     "Started DO Rizaziz",
                                 }));
    const Rows pairs = {"CADJPY", "GBPUSD", "EURUSD", "EURCHF", "GBPJPY", "USDCAD", "AUDUSD",
                        "EURGBP", "GBPCHF", "CHFJPY", "EURJPY", "USDCHF", "USDJPY", "AUDJPY"};
    const Rows values = {" 50", " 42", " 0", " 0", " 0", " 0",  " 0",
                         " 0",  " 0",  " 0", " 0", " 0", " -3", " -40"};
    for (int k = 0; k < kRankingRows; ++k) {
        EXPECT_EQ(GetControlText(FirstPairLabel + k), pairs[k]) << "row " << k;
        EXPECT_EQ(GetControlText(FirstValueLabel + k), values[k]) << "row " << k;
    }
    // The second-group pair GBPUSD in row 1 keeps its colour.
    EXPECT_EQ(ControlWidget(FirstPairLabel + 1)->palette().color(QPalette::Base),
              QColor(255, 105, 180));
    EXPECT_EQ(ControlWidget(FirstPairLabel)->palette().color(QPalette::Base), QColor(84, 255, 159));
    EXPECT_EQ(ProfitText(), " 20");
    ExpectControls("sold basket open", {false, false, false, true, false});
}

}  // namespace
}  // namespace halyard::test
