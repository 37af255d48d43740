// The report pages. Each chart is a QChart laid out in a graphics scene and
// painted into a QSvgGenerator; the SVG goes into the page inline, so the
// page is one file. A strict Content-Security-Policy keeps a browser from
// fetching anything, and every text that came from a file is escaped.
#include "study/report.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QSvgGenerator>
#include <QTimeZone>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/dates.h"
#include "common/files.h"
#include "common/market_time.h"
#include "common/walk.h"
#include "market/text_rules.h"
#include "study/figures.h"

namespace halyard::study {

namespace {

// Qt's charts are graphics items of the widgets module: they need the
// application object that main() makes (see ReportApplication).
void EnsureApplication() {
    if (!QApplication::instance()) throw common::Failure{"no application object for the charts"};
}

QColor ColourOf(Rgb rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

struct Label {
    QPointF at;  // in the series' values
    QString text;
    QColor colour;
};

// Paints a chart as SVG, with texts placed at values of its first series.
std::string ChartSvg(QChart* chart, const std::vector<Label>& labels, int width = 960,
                     int height = 420) {
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns the chart now
    chart->resize(width, height);
    chart->layout()->activate();
    QAbstractSeries* first = chart->series().isEmpty() ? nullptr : chart->series().first();
    for (const Label& label : labels) {
        if (!first) break;
        auto* item = new QGraphicsSimpleTextItem(label.text, chart);
        item->setBrush(label.colour);
        QFont font = item->font();
        font.setPointSize(7);
        item->setFont(font);
        item->setPos(chart->mapToPosition(label.at, first) + QPointF(3, -6));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    {
        QPainter painter(&generator);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    }
    std::string svg = buffer.data().toStdString();
    const std::size_t start = svg.find("<svg");
    return start == std::string::npos ? std::string() : svg.substr(start);
}

QChart* NewChart(const QString& title) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// The abbreviation of the machine's zone at a UTC second ("UTC", "CET",
// "EST"): the charts' time labels and rows.csv are in that zone.
std::string LocalZoneName(std::int64_t utc_seconds) {
    const std::time_t moment = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    if (!::localtime_r(&moment, &local) || !local.tm_zone) return "local time";
    return local.tm_zone;
}

// Axes for series against UTC seconds; the labels show the machine's
// zone, which the title names.
void TimeAxes(QChart* chart, const char* y_title, const std::string& zone) {
    auto* x = new QDateTimeAxis();
    x->setFormat("HH:mm");
    x->setTitleText(QString::fromStdString("time (" + zone + ")"));
    auto* y = new QValueAxis();
    y->setTitleText(y_title);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    qreal low = 0, high = 0, first = 0, last = 0;
    bool any = false;
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
        for (const QPointF& point : static_cast<QXYSeries*>(series)->points()) {
            if (!any) first = last = point.x(), low = high = point.y();
            any = true;
            low = std::min(low, point.y());
            high = std::max(high, point.y());
            first = std::min(first, point.x());
            last = std::max(last, point.x());
        }
    }
    // Every series' whole range, not only the first one's.
    if (any) {
        const qreal margin = std::max<qreal>(1, (high - low) * 0.05);
        y->setRange(low - margin, high + margin);
        x->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first), QTimeZone::utc()),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last), QTimeZone::utc()));
    }
}

qreal Ms(std::int64_t utc_seconds) {
    return static_cast<qreal>(utc_seconds) * 1000.0;
}

// Every k-th tick and the last: a chart holds at most about 1500 points.
std::vector<std::size_t> Sampled(std::size_t count) {
    const std::size_t step = std::max<std::size_t>(1, count / 1500);
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < count; i += step) picks.push_back(i);
    if (count > 0 && picks.back() != count - 1) picks.push_back(count - 1);
    return picks;
}

const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n";

const char* kStyle =
    "<style>body{font-family:sans-serif;margin:1em 2em;background:#fff;color:#000}"
    "table{border-collapse:collapse;font-size:13px}td,th{border:1px solid #999;padding:2px 6px;"
    "text-align:left}td.n{text-align:right}figure{margin:1em 0}svg{max-width:100%;height:auto}"
    "</style></head><body>\n";

std::string Figure(const std::string& id, const std::string& svg) {
    return "<figure id=\"" + id + "\">" + svg + "</figure>\n";
}

}  // namespace

struct ReportApplication::Parts {
    int argc = 1;
    char name[16] = "halyard-study";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
};

ReportApplication::ReportApplication() : parts_(std::make_unique<Parts>()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session it runs in (no runtime folder, say) tell
    // the user nothing about the results; its critical messages still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "halyard-study: %s\n", text.toLocal8Bit().constData());
        }
    });
    parts_->application = std::make_unique<QApplication>(parts_->argc, parts_->argv);
}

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
                if (byte >= 0x80) {
                    // A Latin-1 byte, as the monitor shows it, in UTF-8.
                    html += static_cast<char>(0xC0 | (byte >> 6));
                    html += static_cast<char>(0x80 | (byte & 0x3F));
                } else if (byte < 0x20 && c != '\t' && c != '\n') {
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
    const std::string zone = LocalZoneName(run.ticks.empty() ? 0 : run.ticks.front().second);
    html += "<h1>Session " + EscapeHtml(options.session) + "</h1>\n<p>History " +
            EscapeHtml(options.history) + ", Reference Day entry " +
            std::to_string(options.reference) + ", " + std::to_string(run.ticks.size()) +
            " ticks</p>\n";

    // The three biases, and a mark at every anchor change.
    {
        QChart* chart = NewChart("Biases");
        const char* names[] = {"Ref. Bias", "Basket Bias", "Anchor Bias"};
        for (int b = 0; b < 3; ++b) {
            auto* series = new QLineSeries();
            series->setName(names[b]);
            for (const std::size_t i : picks) {
                const BiasSnapshot& s = run.ticks[i].biases;
                series->append(Ms(run.ticks[i].second), b == 0   ? s.RefBias
                                                        : b == 1 ? s.BasketBias
                                                                 : s.AnchorBias);
            }
            chart->addSeries(series);
        }
        auto* marks = new QScatterSeries();
        marks->setName("Anchor changes");
        marks->setMarkerSize(7);
        std::vector<Label> labels;
        for (const AnchorMark& mark : run.anchors) {
            marks->append(Ms(mark.second), mark.anchor_bias);
            if (labels.size() < 40) {
                labels.push_back({QPointF(Ms(mark.second), mark.anchor_bias),
                                  QString::fromLatin1(mark.row.c_str()), QColor(60, 60, 60)});
            }
        }
        chart->addSeries(marks);
        TimeAxes(chart, "pips", zone);
        html += "<h2>Biases</h2>\n" + Figure("biases", ChartSvg(chart, labels));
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
            series->setPen(QPen(colour.darker(130), 1.5));
            for (const std::size_t i : picks) {
                series->append(Ms(run.ticks[i].second), run.ticks[i].moves[pair.index]);
            }
            chart->addSeries(series);
            const DayTick& last = run.ticks.back();
            labels.push_back({QPointF(Ms(last.second), last.moves[pair.index]), series->name(),
                              colour.darker(160)});
        }
        TimeAxes(chart, "pips", zone);
        html += "<h2>Moves</h2>\n" + Figure("moves", ChartSvg(chart, labels, 1040, 520));
    }

    // The basket's profit while a trade was open.
    if (run.open_second >= 0) {
        QChart* chart = NewChart(run.direction > 0 ? "Bought basket" : "Sold basket");
        auto* series = new QLineSeries();
        series->setName("Profit (pips)");
        for (const DayTick& tick : run.ticks) {
            if (tick.second <= run.open_second) continue;
            series->append(Ms(tick.second), ParseNumber(tick.profit));
            if (run.close_second >= 0 && tick.second >= run.close_second) break;
        }
        chart->addSeries(series);
        TimeAxes(chart, "pips", zone);
        html += "<h2>Basket profit</h2>\n" + Figure("profit", ChartSvg(chart, {}));
    }

    html += "<h2>Event log</h2>\n<p>Dates and times in the machine's zone (" + EscapeHtml(zone) +
            "), as in rows.csv.</p>\n<table id=\"log\"><tr><th>Date</th><th>Time</th>"
            "<th>Description</th></tr>\n";
    for (const LogRow& row : run.rows) {
        html += "<tr><td>" + EscapeHtml(row.date) + "</td><td>" + EscapeHtml(row.time) +
                "</td><td>" + EscapeHtml(row.description) + "</td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

namespace {

// The equity curve of a rule against the band of its baseline's running
// totals, as SVG. Needs the application object.
std::string RuleChartSvg(const RuleResult& rule, const BacktestResult& result,
                         const RandomDirections& directions, const Options& options) {
    QChart* chart = NewChart(QString::fromStdString("Rule " + rule.rule.text));
    auto* equity = new QLineSeries();
    equity->setName("Rule's net pips");
    auto* low = new QLineSeries();
    auto* high = new QLineSeries();
    // The band of the baseline's running totals, after each trade or, with
    // many trades, after every k-th and the last: a chart shows no more, and
    // each point ranks every seed.
    const std::size_t seeds = static_cast<std::size_t>(directions.Seeds());
    const std::size_t trades = rule.trades.size();
    const std::size_t step = std::max<std::size_t>(1, trades / 60);
    std::vector<double> running_totals(seeds, 0), at(seeds);
    double running = 0;
    equity->append(Ms(common::SessionStart(*options.from_day)), 0);
    low->append(Ms(common::SessionStart(*options.from_day)), 0);
    high->append(Ms(common::SessionStart(*options.from_day)), 0);
    for (std::size_t t = 0; t < trades; ++t) {
        const Trade& trade = rule.trades[t];
        running += trade.net;
        const signed char* direction = directions.OfDay(trade.day);
        const double gross = static_cast<double>(trade.buy_gross);
        for (std::size_t k = 0; k < seeds; ++k)
            running_totals[k] += direction[k] * gross - result.cost;
        const qreal x = Ms(trade.exit_utc);
        equity->append(x, running);
        if ((t + 1) % step != 0 && t + 1 != trades) continue;
        at = running_totals;
        // Nearest rank, as the summary's band: only two ranks are wanted,
        // the higher among the totals above the lower.
        const auto nth = [&](double p) {
            const std::size_t k = static_cast<std::size_t>(std::ceil(p * at.size()));
            return at.begin() +
                   static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(k, 1, at.size()) - 1);
        };
        const auto lower = nth(0.05), higher = nth(0.95);
        std::nth_element(at.begin(), lower, at.end());
        std::nth_element(lower, higher, at.end());
        low->append(x, *lower);
        high->append(x, *higher);
    }
    auto* band = new QAreaSeries(high, low);
    // An area series does not own its two edges; the chart owns the area.
    high->setParent(band);
    low->setParent(band);
    band->setName("Baseline 5 %-95 %");
    band->setColor(QColor(160, 190, 230, 140));
    band->setBorderColor(QColor(120, 150, 200));
    chart->addSeries(band);
    chart->addSeries(equity);
    auto* x = new QDateTimeAxis();
    x->setFormat("yyyy-MM-dd");
    auto* y = new QValueAxis();
    y->setTitleText("net pips");
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return ChartSvg(chart, {});
}

// Every rule's chart, in one application object.
std::vector<std::string> RuleChartSvgs(const BacktestResult& result, const Options& options) {
    const ReportApplication drawing;
    const RandomDirections directions(*options.from_day, *options.to_day, options.seeds);
    std::vector<std::string> svgs;
    for (const RuleResult& rule : result.rules)
        svgs.push_back(RuleChartSvg(rule, result, directions, options));
    return svgs;
}

}  // namespace

std::string BacktestReportHtml(const BacktestResult& result, const std::string& summary,
                               const Options& options) {
    const std::vector<std::string> charts = RuleChartSvgs(result, options);
    // Room for the charts (a grid's are megabytes) and the rest, appended
    // piece by piece rather than through temporary strings.
    std::size_t room = std::size_t{64} << 10;
    for (const std::string& svg : charts) room += svg.size() + 2048;
    std::string html;
    html.reserve(room);
    html += kHead;
    html += "<title>halyard-study backtest</title>\n";
    html += kStyle;
    html += "<h1>Backtest " + common::IsoDateText(*options.from_day) + " to " +
            common::IsoDateText(*options.to_day) + "</h1>\n<pre>" + EscapeHtml(summary) +
            "</pre>\n";
    int number = 0;
    for (const RuleResult& rule : result.rules) {
        ++number;
        html += "<h2>Rule ";
        html += std::to_string(number);
        html += ": ";
        html += EscapeHtml(rule.rule.text);
        html += "</h2>\n<figure id=\"rule";
        html += std::to_string(number);
        html += "\">";
        html += charts[static_cast<std::size_t>(number - 1)];
        html += "</figure>\n";

        html +=
            "<table class=\"years\"><tr><th>Year</th><th>Trades</th><th>Wins</th>"
            "<th>Net pips</th><th>Average</th><th>Profit factor</th><th>Drawdown</th></tr>\n";
        std::vector<int> years;
        for (const Trade& trade : rule.trades) {
            const int year = static_cast<int>(CivilFromDays(trade.day).year);
            if (years.empty() || years.back() != year) years.push_back(year);
        }
        for (const int year : years) {
            std::vector<double> nets;
            for (const Trade& trade : rule.trades) {
                if (CivilFromDays(trade.day).year == year) nets.push_back(trade.net);
            }
            const Figures f = FiguresOf(nets);
            char row[400];
            std::snprintf(row, sizeof row,
                          "<tr><td>%d%s</td><td class=n>%d</td><td class=n>%d</td><td "
                          "class=n>%.1f</td><td class=n>%.2f</td><td class=n>%s</td><td "
                          "class=n>%.1f</td></tr>\n",
                          year,
                          options.in_sample_to && year > *options.in_sample_to ? " (out)" : "",
                          f.trades, f.wins, f.net, f.average,
                          std::isinf(f.profit_factor)
                              ? "inf"
                              : QString::number(f.profit_factor, 'f', 2).toStdString().c_str(),
                          f.drawdown);
            html += row;
        }
        html += "</table>\n";
    }
    html += "</body></html>\n";
    return html;
}

}  // namespace halyard::study
