// The report pages. Each chart is a QChart laid out in a graphics scene and
// painted as SVG (the day's by QSvgGenerator, the backtest's rules by
// RuleCharts); the SVG goes into the page inline, so the page is one file. A strict
// Content-Security-Policy keeps a browser from fetching anything, and every text that came from a
// file is escaped.
#include "study/report.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QSvgGenerator>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "common/dates.h"
#include "common/files.h"
#include "common/market_time.h"
#include "common/walk.h"
#include "market/text_rules.h"
#include "study/chart_axes.h"
#include "study/chart_style.h"
#include "study/figures.h"
#include "study/rule_chart.h"
#include "study/verdict.h"

namespace halyard::study {

namespace {

// Qt's charts are graphics items of the widgets module: they need the
// application object that main() makes (see ReportApplication).
void EnsureApplication() {
    // Stops with a Failure the caller can report, before any chart item is made without the
    // application object it depends on.
    if (!QApplication::instance()) throw common::Failure{"no application object for the charts"};
}

// Takes a colour packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
QColor ColourOf(Rgb rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A text to place beside a curve. The position stays in axis values until ChartSvg has laid the
// chart out, because only then is there a pixel position to map it to.
struct Label {
    QPointF at;  // in the series' values
    QString text;
    QColor colour;
};

// Paints a chart as SVG, with texts placed at values of its first series.
std::string ChartSvg(QChart* chart, const std::vector<Label>& labels, int width = 960,
                     int height = 420) {
    // The chart belongs to this local scene from addItem on and is deleted with it on return,
    // together with its series, axes and label items. Callers hand over a finished chart and must
    // not touch it afterwards.
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    scene.addItem(chart);  // the scene owns the chart now
    chart->resize(width, height);
    // Layouts are normally worked out when the event loop runs, and none runs here. Forcing it now
    // gives the plot area its final size, which mapToPosition below relies on.
    chart->layout()->activate();
    // mapToPosition finds its axes through a series, so labels are right only for values on the
    // first series' axes. A chart without series gets no labels.
    QAbstractSeries* first = chart->series().isEmpty() ? nullptr : chart->series().first();
    for (const Label& label : labels) {
        if (!first) break;
        // Being a child of the chart, the item is painted and deleted with it, so nothing here has
        // to free it.
        auto* item = new QGraphicsSimpleTextItem(label.text, chart);
        item->setBrush(label.colour);
        item->setFont(PageFont(10));
        // Scene y grows downwards: the offset moves the text 3 units right of the point and 6 up.
        item->setPos(chart->mapToPosition(label.at, first) + QPointF(3, -6));
    }
    // Used as both source and target of the rendering, so one scene unit becomes one unit of the
    // SVG's view box.
    const QRectF whole(0, 0, width, height);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    {
        // The inner block ends the painter before the buffer is read: QSvgGenerator completes its
        // document only when painting ends.
        QPainter painter(&generator);
        scene.render(&painter, whole, whole);
    }
    std::string svg = buffer.data().toStdString();
    // The generator writes an XML declaration and a doctype first, which have no place inside an
    // HTML body. Everything before the svg element is cut off, and output without one becomes an
    // empty string.
    const std::size_t start = svg.find("<svg");
    return start == std::string::npos ? std::string() : svg.substr(start);
}

QChart* NewChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->setTitleFont(PageFont(15, true));
    // The chart is painted just once, so an animation would be caught at its beginning instead of
    // its finished state.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(PageFont(12));
    return chart;
}

void PageFonts(QAbstractAxis* axis) {
    axis->setLabelsFont(PageFont(11));
    axis->setTitleFont(PageFont(12));
}

// A value axis over round steps that holds [low, high].
QValueAxis* RoundAxis(double low, double high, const QString& title) {
    const ValueAxis round = RoundValueAxis(low, high);
    auto* axis = new QValueAxis();
    axis->setRange(round.low, round.high);
    axis->setTickCount(round.ticks);
    // Builds a printf format from the number of decimals: 2 gives "%.2f".
    axis->setLabelFormat(QString("%.%1f").arg(round.decimals));
    axis->setTitleText(title);
    PageFonts(axis);
    return axis;
}

// The abbreviation of the machine's zone at a UTC second ("UTC", "CET",
// "EST"): rows.csv and the event log's times are in that zone.
std::string LocalZoneName(std::int64_t utc_seconds) {
    // The moment matters because a zone with summer time has two abbreviations. The fallback text
    // covers a failed conversion and a zone without a name.
    const std::time_t moment = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    if (!::localtime_r(&moment, &local) || !local.tm_zone) return "local time";
    return local.tm_zone;
}

// A time axis over whole minutes, hours or days in UTC, its labels ours:
// a date-time axis would space its ticks evenly from wherever the range
// starts, and show them in the machine's zone.
QCategoryAxis* WholeTimes(std::int64_t first_utc, std::int64_t last_utc, const QString& title,
                          std::int64_t least_step = 60) {
    const TimeAxis whole = WholeTimeAxis(first_utc, last_utc, 12, least_step);
    auto* axis = new QCategoryAxis();
    // By default a category's label sits in the middle of its span; here each label has to stand
    // at its tick's exact time.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Each category runs from the previous end value to its own. Starting one millisecond below
    // the low end gives a tick that lies exactly there a category of positive width.
    axis->setStartValue(Ms(whole.low) - 1);
    // QCategoryAxis takes only end values that rise and labels not used before, so the ticks must
    // come in time order with distinct labels.
    for (const TimeTick& tick : whole.ticks)
        axis->append(QString::fromStdString(tick.label), Ms(tick.utc));
    axis->setRange(Ms(whole.low), Ms(whole.high));
    axis->setTitleText(title);
    PageFonts(axis);
    return axis;
}

// Starts inside out, so the first value added sets both ends and Empty can tell "no value yet"
// from a range of one point: after Add(5) it is 5 to 5 and no longer empty. A NaN changes neither
// end, as both comparisons with it fail.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double x) {
        low = std::min(low, x);
        high = std::max(high, x);
    }
    bool Empty() const { return low > high; }
};

// Axes for line and scatter series against UTC milliseconds: time over
// whole steps, values over round ones; the series in `right` on a second
// value axis of their own.
void TimeAxes(QChart* chart, const QString& y_title, const std::vector<QXYSeries*>& right = {},
              const QString& right_title = {}) {
    // Call this after the last addSeries, since the ranges come from the series already in the
    // chart, and before ChartSvg, which maps labels through the axes attached here. Every series
    // must be a QXYSeries, because the casts below are unchecked.
    Range x, left_values, right_values;
    for (QAbstractSeries* series : chart->series()) {
        auto* xy = static_cast<QXYSeries*>(series);
        const bool on_right = std::find(right.begin(), right.end(), xy) != right.end();
        for (const QPointF& point : xy->points()) {
            x.Add(point.x());
            (on_right ? right_values : left_values).Add(point.y());
        }
    }
    // Without points the range is still infinite, and converting infinity to an integer is
    // undefined. A single zero gives an empty chart finite axes.
    if (x.Empty()) x.Add(0);
    if (left_values.Empty()) left_values.Add(0);
    // Milliseconds back to seconds, rounded outwards so that no point falls off the axis: 1500 to
    // 61500 ms becomes 1 to 62 s.
    auto* time = WholeTimes(static_cast<std::int64_t>(std::floor(x.low / 1000)),
                            static_cast<std::int64_t>(std::ceil(x.high / 1000)), "time (UTC)");
    auto* values = RoundAxis(left_values.low, left_values.high, y_title);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // Stays null when no series is meant for the right or those that are have no points; every
    // series then goes on the left axis.
    QValueAxis* second = nullptr;
    if (!right_values.Empty()) {
        second = RoundAxis(right_values.low, right_values.high, right_title);
        chart->addAxis(second, Qt::AlignRight);
    }
    // Attaching comes after both addAxis calls because a series can be attached only to an axis
    // its chart already holds.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(time);
        const bool on_right =
            std::find(right.begin(), right.end(), static_cast<QXYSeries*>(series)) != right.end();
        series->attachAxis(on_right && second ? second : values);
    }
}

// Every k-th tick and the last: a chart holds at most about 1500 points.
std::vector<std::size_t> Sampled(std::size_t count) {
    // Whole-number division: below 3000 ticks the step is 1 and each tick is kept. With 3000 the
    // step is 2, which picks 0, 2 and so on to 2998, 1500 in all, and the last index 2999 is added
    // below.
    const std::size_t step = std::max<std::size_t>(1, count / 1500);
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < count; i += step) picks.push_back(i);
    // Keeps the curves running to the final tick, where the moves chart puts its symbols. The test
    // avoids a second copy when the stepping already landed there.
    if (count > 0 && picks.back() != count - 1) picks.push_back(count - 1);
    return picks;
}

// Leaves the head open for the title; kStyle closes it and opens the body, so the pages append
// kHead, title and kStyle in that order. The policy has to allow inline styles, as both the style
// element and the month table's cell colours are inline.
const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n";

const char* kStyle =
    "<style>body{font-family:sans-serif;margin:1em 2em;background:#fff;color:#000}"
    "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #999;padding:2px 6px;"
    "text-align:left}td.n{text-align:right}figure{margin:1em 0}svg{max-width:100%;height:auto}"
    "#biases{display:flex;gap:1em;align-items:flex-start}#biases svg{flex:0 1 960px}"
    "ol.anchors{font-size:13px;max-height:420px;overflow-y:auto;margin:0;min-width:18em}"
    ".verdict{font-size:17px}td.up{background:#d4f4d4}td.down{background:#f8d4d4}"
    "</style></head><body>\n";

// Both arguments go in as markup, unescaped: pass a fixed id and SVG made by this program, not
// text from a file.
std::string Figure(const std::string& id, const std::string& svg) {
    return "<figure id=\"" + id + "\">" + svg + "</figure>\n";
}

}  // namespace

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both sit beside
// it at a fixed heap address. The application is declared last and is therefore destroyed first,
// while they still exist.
struct ReportApplication::Parts {
    int argc = 1;
    char name[16] = "halyard-study";
    // Ends in a null pointer, as main's argv does.
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
};

ReportApplication::ReportApplication() : parts_(std::make_unique<Parts>()) {
    // The platform plugin is chosen while QApplication is constructed, so this must come before
    // it. Offscreen needs no display; a value the user has set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session it runs in (no runtime folder, say) tell
    // the user nothing about the results; its critical messages still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Debug, info and warning messages are dropped. The handler is process-wide and stays
        // installed after this object is gone; on a fatal message Qt still aborts once the handler
        // returns.
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "halyard-study: %s\n", text.toLocal8Bit().constData());
        }
    });
    parts_->application = std::make_unique<QApplication>(parts_->argc, parts_->argv);
}

// Defined here, where Parts is a complete type: unique_ptr cannot delete it from the header, which
// only declares it.
ReportApplication::~ReportApplication() = default;

std::string EscapeHtml(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                // Each high byte becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 =
                // 0xA9, the UTF-8 for é. Text that is already UTF-8 would be encoded twice, so the
                // program's own texts go through EscapeOwnText instead.
                if (byte >= 0x80) {
                    // A Latin-1 byte, as the monitor shows it, in UTF-8.
                    html += static_cast<char>(0xC0 | (byte >> 6));
                    html += static_cast<char>(0x80 | (byte & 0x3F));
                } else if (byte < 0x20 && c != '\t' && c != '\n') {
                    // HTML does not allow these characters even as references. A carriage return
                    // is replaced too, as only the tab and the line feed are let through.
                    html += "&#xFFFD;";
                } else {
                    html += c;
                }
        }
    }
    return html;
}

std::string DayReportHtml(const DayRun& run, const Options& options) {
    EnsureApplication();
    const std::vector<std::size_t> picks = Sampled(run.ticks.size());
    std::string html = kHead;
    html += "<title>halyard-study day</title>\n";
    html += kStyle;
    // The run must hold at least one tick: front and back of an empty vector are undefined, and
    // the headings, the charts and the zone name all build on these two.
    const std::int64_t first = run.ticks.front().second, last = run.ticks.back().second;
    // Cuts the time of day out of a text that begins with a ten-character date and a separator:
    // characters 11 to 18, as in 13:45:00.
    const auto clock = [](std::int64_t second) {
        return common::UtcTimeText(second * 1000).substr(11, 8);
    };
    html += "<h1>Session of " + common::IsoDateText(common::SessionDay(first)) + "</h1>\n";
    html += "<p class=\"facts\">Reference Day " + EscapeHtml(run.reference_date) + " (entry " +
            std::to_string(options.reference) + ") &middot; " + std::to_string(run.ticks.size()) +
            " ticks, " + common::UtcTimeText(first * 1000).substr(0, 10) + " " + clock(first) +
            " to " + common::UtcTimeText(last * 1000).substr(0, 10) + " " + clock(last) +
            " UTC &middot; recording " + EscapeHtml(options.session) + ", history " +
            EscapeHtml(options.history) + "</p>\n";
    std::string trade = "No trade";
    if (run.open_second >= 0) {
        trade = std::string(run.direction > 0 ? "Bought" : "Sold") + " the basket at " +
                clock(run.open_second) + " UTC";
        if (run.close_second >= 0) {
            std::string profit;
            // The profit at the close is not stored in the run, so it is looked up by the closing
            // second. If several ticks share that second, the last one counts.
            for (const DayTick& tick : run.ticks) {
                if (tick.second == run.close_second) profit = tick.profit;
            }
            trade +=
                ", closed at " + clock(run.close_second) + " UTC: " + EscapeHtml(profit) + " pips";
        } else {
            trade += ", still open at the end";
        }
    }
    html += "<p class=\"trade\"><strong>" + trade + "</strong></p>\n";

    // The three biases, and a mark at every anchor change, its row in the
    // list beside the chart. Ref. Bias, the sum of 14 moves with their
    // groups' signs, can dwarf the other two: then it has its own axis.
    {
        QChart* chart = NewChart("Biases");
        const char* names[] = {"Ref. Bias", "Basket Bias", "Anchor Bias"};
        // The largest absolute values among the sampled ticks, Ref. Bias on its own and the other
        // two together. They decide below whether Ref. Bias needs a second axis.
        double ref_size = 0, other_size = 0;
        std::vector<QXYSeries*> right;
        for (int b = 0; b < 3; ++b) {
            auto* series = new QLineSeries();
            series->setName(names[b]);
            for (const std::size_t i : picks) {
                const BiasSnapshot& s = run.ticks[i].biases;
                const double value = b == 0 ? s.RefBias : b == 1 ? s.BasketBias : s.AnchorBias;
                series->append(Ms(run.ticks[i].second), value);
                (b == 0 ? ref_size : other_size) =
                    std::max(b == 0 ? ref_size : other_size, std::fabs(value));
            }
            chart->addSeries(series);
            if (b == 0) right.push_back(series);
        }
        // With the others reaching 40 pips, a Ref. Bias of up to 120 shares their axis and 121
        // gets its own. The floor of 1 keeps a flat day from splitting the axes over a move of 3
        // pips or less.
        if (ref_size <= 3 * std::max(1.0, other_size)) right.clear();
        auto* marks = new QScatterSeries();
        marks->setName("Anchor changes");
        marks->setMarkerSize(7);
        std::string list = "<ol class=\"anchors\">";
        // Anchor changes are not sampled, so each has its mark and its list row even when its tick
        // is missing from the curves.
        for (const AnchorMark& mark : run.anchors) {
            marks->append(Ms(mark.second), mark.anchor_bias);
            list += "<li>" + clock(mark.second) + " UTC " + EscapeHtml(mark.row) +
                    " (Anchor Bias " + std::to_string(mark.anchor_bias) + ")</li>";
        }
        list += "</ol>";
        // The marks are never put in `right`, so they share the left axis with the Anchor Bias
        // curve whose values they carry. They must be added before TimeAxes, which gives axes only
        // to series already in the chart.
        chart->addSeries(marks);
        TimeAxes(chart, "pips", right, "Ref. Bias (pips)");
        html += "<h2>Biases</h2>\n<figure id=\"biases\">" + ChartSvg(chart, {}) +
                (run.anchors.empty() ? "" : list) + "</figure>\n";
    }

    // The 14 moves, each in its group colour, its symbol at its end.
    {
        QChart* chart = NewChart("Moves since the reference day");
        chart->legend()->hide();
        std::vector<Label> labels;
        for (const PairSlot& pair : PairTable) {
            auto* series = new QLineSeries();
            series->setName(QString::fromLatin1(pair.symbol.data(), pair.symbol.size()));
            const QColor colour =
                ColourOf(InFirstGroup(pair.index) ? kFirstGroupColour : kSecondGroupColour);
            // A factor above 100 darkens: 130 divides the brightness by 1.3. The symbol's text
            // below uses 160, a darker shade of the same group colour.
            series->setPen(QPen(colour.darker(130), 1.5));
            for (const std::size_t i : picks) {
                series->append(Ms(run.ticks[i].second), run.ticks[i].moves[pair.index]);
            }
            chart->addSeries(series);
            // This `last` is the whole final tick and hides the outer one, which is only its
            // second.
            const DayTick& last = run.ticks.back();
            labels.push_back({QPointF(Ms(last.second), last.moves[pair.index]), series->name(),
                              colour.darker(160)});
        }
        // All the moves share the left axis, so ChartSvg can place every symbol through the first
        // series. The axes must be attached before it does.
        TimeAxes(chart, "pips");
        html += "<h2>Moves</h2>\n" + Figure("moves", ChartSvg(chart, labels, 1040, 520));
    }

    // The basket's profit while a trade was open.
    if (run.open_second >= 0) {
        QChart* chart = NewChart(run.direction > 0 ? "Bought basket" : "Sold basket");
        auto* series = new QLineSeries();
        series->setName("Profit (pips)");
        for (const DayTick& tick : run.ticks) {
            // The opening tick is left out, so the curve starts with the first later one. A basket
            // opened on the final tick leaves the series empty, which TimeAxes copes with.
            if (tick.second <= run.open_second) continue;
            series->append(Ms(tick.second), ParseNumber(tick.profit));
            // Tested after the append so the closing tick's profit is still drawn. With no close
            // the curve runs to the end of the ticks.
            if (run.close_second >= 0 && tick.second >= run.close_second) break;
        }
        chart->addSeries(series);
        TimeAxes(chart, "pips");
        html += "<h2>Basket profit</h2>\n" + Figure("profit", ChartSvg(chart, {}));
    }

    html += "<h2>Event log</h2>\n<p>Dates and times in the machine's zone (" +
            EscapeHtml(LocalZoneName(first)) +
            "), as in rows.csv.</p>\n<table id=\"log\"><tr><th>Date</th><th>Time</th>"
            "<th>Description</th></tr>\n";
    for (const LogRow& row : run.rows) {
        html += "<tr><td>" + EscapeHtml(row.date) + "</td><td>" + EscapeHtml(row.time) +
                "</td><td>" + EscapeHtml(row.description) + "</td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

namespace {

// Every rule's chart, in one application object.
std::vector<std::string> RuleChartSvgs(const BacktestResult& result, const Options& options) {
    // Qt allows one application object at a time, so none may exist when this is called. It is
    // declared before the charts and so outlives them; the returned strings do not depend on it.
    const ReportApplication drawing;
    // Both days must be set, as the optionals are read unchecked. One set of random directions
    // serves every rule, so all charts are drawn against the same draws.
    const RandomDirections directions(*options.from_day, *options.to_day, options.seeds);
    RuleCharts charts;
    std::vector<std::string> svgs;
    // Keeps the order of result.rules, which lets the page pair charts[r] with rule r.
    for (const RuleResult& rule : result.rules)
        svgs.push_back(charts.Svg(rule, result, directions, options));
    return svgs;
}

}  // namespace

namespace {

std::string Fixed(double x, int decimals) {
    // A profit factor is infinite when nothing was lost, and this fixes how that is written.
    if (std::isinf(x)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

int YearOf(std::int64_t day) {
    return static_cast<int>(CivilFromDays(day).year);
}

// With no trades the average and the profit factor have no meaning and show as a dash. The label
// is inserted unescaped, so it must be the program's own text.
std::string FiguresCells(const std::string& label, const Figures& f) {
    return "<tr><td>" + label + "</td><td class=n>" + std::to_string(f.trades) +
           "</td><td class=n>" + std::to_string(f.wins) + "</td><td class=n>" + Fixed(f.net, 1) +
           "</td><td class=n>" + (f.trades ? Fixed(f.average, 2) : "-") + "</td><td class=n>" +
           (f.trades ? Fixed(f.profit_factor, 2) : "-") + "</td><td class=n>" +
           Fixed(f.drawdown, 1) + "</td></tr>\n";
}

// The rule's trades' nets whose year lies in [low, high].
std::vector<double> NetsIn(const RuleResult& rule, int low, int high) {
    // Both years are included, and INT32_MIN or INT32_MAX leaves a side open. The trades' order is
    // kept because the drawdown computed from these nets depends on it.
    std::vector<double> nets;
    for (const Trade& trade : rule.trades) {
        const int year = YearOf(trade.day);
        if (year >= low && year <= high) nets.push_back(trade.net);
    }
    return nets;
}

// Net pips by month, a row a year, each cell shaded by its sign and size.
std::string MonthTable(const RuleResult& rule) {
    // Three parallel lists with one entry per table row: the year, its twelve sums and which
    // months had a trade.
    std::vector<int> years;
    std::vector<std::array<double, 12>> nets;
    std::vector<std::array<bool, 12>> traded;
    double largest = 0;
    for (const Trade& trade : rule.trades) {
        const CivilDate date = CivilFromDays(trade.day);
        // Comparing with the last year alone is enough because the trades are in time order; out
        // of order, a year would get several rows. A year without trades gets no row.
        if (years.empty() || years.back() != static_cast<int>(date.year)) {
            years.push_back(static_cast<int>(date.year));
            nets.push_back({});
            traded.push_back({});
        }
        nets.back()[date.month - 1] += trade.net;
        // Tells a month whose trades add up to zero, shown as 0.0, from one without trades, shown
        // as an empty cell.
        traded.back()[date.month - 1] = true;
    }
    // The largest month of the whole table sets the scale, so shades can be compared across years.
    for (const auto& year : nets) {
        for (const double net : year) largest = std::max(largest, std::fabs(net));
    }
    std::string html =
        "<table class=\"months\"><tr><th>Net pips</th><th>Jan</th><th>Feb</th><th>Mar</th>"
        "<th>Apr</th><th>May</th><th>Jun</th><th>Jul</th><th>Aug</th><th>Sep</th><th>Oct</th>"
        "<th>Nov</th><th>Dec</th></tr>\n";
    for (std::size_t y = 0; y < years.size(); ++y) {
        html += "<tr><td>" + std::to_string(years[y]) + "</td>";
        for (int m = 0; m < 12; ++m) {
            if (!traded[y][m]) {
                html += "<td></td>";
                continue;
            }
            const double net = nets[y][m];
            // Green for a gain, red for a loss, the deeper the larger.
            const double depth = largest > 0 ? std::fabs(net) / largest : 0;
            // Fades from 255, white, at zero to 135 at the largest month. If that is 200 pips, a
            // month of -100 has depth 0.5 and fade 195, giving #ffc3c3; +100 gives #c3ffc3.
            const int fade = static_cast<int>(std::lround(255 - 120 * depth));
            char colour[32];
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", net >= 0 ? fade : 255,
                          net >= 0 ? 255 : fade, fade);
            html += "<td class=n style=\"background:" + std::string(colour) + "\">" +
                    Fixed(net, 1) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// Our own texts (the summary, the verdict): UTF-8 kept, markup escaped.
std::string EscapeOwnText(std::string_view text) {
    // Quotes are left as they are, so the result belongs between tags and not inside an attribute.
    std::string html;
    for (const char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

}  // namespace

std::string BacktestReportHtml(const BacktestResult& result, const std::string& summary,
                               const Options& options) {
    // The application object is made and destroyed inside this call; from here on the page is
    // plain string work.
    const std::vector<std::string> charts = RuleChartSvgs(result, options);
    // Room for the charts (a grid's are megabytes) and the rest, appended
    // piece by piece rather than through temporary strings.
    std::size_t room = std::size_t{64} << 10;
    // Only an estimate of each rule's tables and headings: a longer page still works, at the price
    // of a reallocation.
    for (const std::string& svg : charts) room += svg.size() + 8192;
    std::string html;
    html.reserve(room);
    html += kHead;
    html += "<title>halyard-study backtest</title>\n";
    html += kStyle;
    html += "<h1>Backtest " + common::IsoDateText(*options.from_day) + " to " +
            common::IsoDateText(*options.to_day) + "</h1>\n<div class=\"verdict\">";
    for (const std::string& line : VerdictLines(result, options)) {
        html += "<p>" + EscapeOwnText(line) + "</p>";
    }
    html += "</div>\n";

    // The rules by adjusted p, the best first; the summary keeps the file's order.
    const PeriodVerdict& in = result.headline;
    const std::size_t tried = result.rules.size();
    // Sorts indices rather than rules, so that r still finds a rule's chart, nets and p-values,
    // and r + 1 remains its number in the file.
    std::vector<std::size_t> order(tried);
    for (std::size_t r = 0; r < tried; ++r) order[r] = r;
    // Fewest `reached` first, then the larger net: two rules with 12 each and nets of 50 and 80
    // are listed 80 first. The sort is stable, so rules equal in both stay in file order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return in.test.adjusted[a].reached != in.test.adjusted[b].reached
                   ? in.test.adjusted[a].reached < in.test.adjusted[b].reached
                   : in.nets[a] > in.nets[b];
    });
    const bool split = result.out_of_sample.has_value();
    // The two extra headings under `split` must match the two extra cells each row adds below, or
    // the columns shift.
    html += std::string("<h2>Rules by adjusted p") + (split ? ", in sample" : "") +
            "</h2>\n<table class=\"rules\"><tr><th>Rule</th><th>Trades</th><th>Net pips</th>"
            "<th>Adjusted p</th><th>Plain p</th><th>Deflated Sharpe ratio</th>"
            "<th>Baseline median</th><th>Baseline 5 %-95 % band</th>" +
            (split ? "<th>Out of sample: net pips</th><th>adjusted p</th>" : "") + "</tr>\n";
    for (const std::size_t r : order) {
        const RuleResult& rule = result.rules[r];
        const std::string number = std::to_string(r + 1);
        // Only shades the adjusted p's cell, through the class `up` in kStyle; it has no part in
        // the order.
        const bool beats = in.test.adjusted[r].BeatsChance();
        html += "<tr><td>" + number + ": " + EscapeHtml(rule.rule.text) + "</td><td class=n>" +
                std::to_string(split ? NetsIn(rule, INT32_MIN, *options.in_sample_to).size()
                                     : rule.trades.size()) +
                "</td><td class=n>" + Fixed(in.nets[r], 1) + "</td><td class=\"n" +
                (beats ? " up" : "") + "\">" + EscapeOwnText(PText(in.test.adjusted[r])) +
                "</td><td class=n>" + EscapeOwnText(PText(in.test.plain[r])) + "</td><td class=n>" +
                DeflatedText(in.deflated[r]) + "</td><td class=n>" +
                Fixed(rule.baseline.median, 1) + "</td><td class=n>" + Fixed(rule.baseline.low, 1) +
                " to " + Fixed(rule.baseline.high, 1) + "</td>";
        if (split) {
            html += "<td class=n>" + Fixed(result.out_of_sample->nets[r], 1) + "</td><td class=n>" +
                    EscapeOwnText(PText(result.out_of_sample->test.adjusted[r])) + "</td>";
        }
        html += "</tr>\n";
    }
    // The pre element keeps the summary's line breaks, and the details element stays folded until
    // the reader opens it.
    html += "</table>\n<details><summary>summary.txt</summary>\n<pre>" + EscapeOwnText(summary) +
            "</pre></details>\n";

    // The sections follow the file's order, unlike the table above, so that their numbers run
    // upwards.
    for (std::size_t r = 0; r < tried; ++r) {
        const RuleResult& rule = result.rules[r];
        const std::string number = std::to_string(r + 1);
        html += "<h2>Rule " + number + ": " + EscapeHtml(rule.rule.text) + "</h2>\n<p>";
        html += split
                    ? RuleSplitVerdict(in.test.adjusted[r], result.out_of_sample->test.adjusted[r])
                    : RuleVerdict(in.test.adjusted[r], tried);
        html += "</p>\n<figure id=\"rule" + number + "\">" + charts[r] + "</figure>\n";
        html += MonthTable(rule);
        html +=
            "<table class=\"years\"><tr><th>Period</th><th>Trades</th><th>Wins</th>"
            "<th>Net pips</th><th>Average</th><th>Profit factor</th><th>Drawdown</th></tr>\n";
        // Collects each year once, again relying on the trades being in time order.
        std::vector<int> years;
        for (const Trade& trade : rule.trades) {
            if (years.empty() || years.back() != YearOf(trade.day))
                years.push_back(YearOf(trade.day));
        }
        // A year after in_sample_to is marked: with 2020 as the last in-sample year, 2021 reads
        // "2021 (out)".
        for (const int year : years) {
            html += FiguresCells(
                std::to_string(year) + (split && year > *options.in_sample_to ? " (out)" : ""),
                FiguresOf(NetsIn(rule, year, year)));
        }
        if (split) {
            html += FiguresCells("in sample",
                                 FiguresOf(NetsIn(rule, INT32_MIN, *options.in_sample_to)));
            // Starts the year after the in-sample range ends, so each trade counts in exactly one
            // of the two rows.
            html += FiguresCells("out of sample",
                                 FiguresOf(NetsIn(rule, *options.in_sample_to + 1, INT32_MAX)));
        }
        // Worked out from all the nets afresh rather than from the rows above, because drawdowns
        // do not add up: a fall that runs across New Year can be deeper than either year's own.
        html += FiguresCells("overall", FiguresOf(NetsIn(rule, INT32_MIN, INT32_MAX)));
        html += "</table>\n";
    }
    html += "</body></html>\n";
    return html;
}

}  // namespace halyard::study
