#include "study/rule_chart.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/market_time.h"
#include "study/chart_axes.h"
#include "study/chart_style.h"
#include "study/compact_svg.h"

namespace halyard::study {

namespace {

constexpr int kWidth = 960, kHeight = 420;
// The chart's card, and the plot's top and bottom: room for the title
// above, for the labels, the axis title and the legend below.
const QRectF kCard(9, 9, kWidth - 18, kHeight - 18);
constexpr qreal kPlotTop = 57, kPlotBottom = 311, kPlotRight = 930;
const QColor kGridColour(0xe2, 0xe2, 0xe2), kTextColour(0x40, 0x40, 0x44);

struct Points {
    QList<QPointF> equity, low, high, peak;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
};

Points PointsOf(const RuleResult& rule, const BacktestResult& result,
                const RandomDirections& directions, std::int64_t start) {
    Points p;
    // The band of the baseline's running totals after each trade or, with
    // many trades, after every k-th and the last (about 40 points): a chart
    // shows no more, and each point ranks every seed.
    std::vector<BaselineTrade> replayed;
    for (const Trade& trade : rule.trades) replayed.push_back({trade.day, trade.buy_gross});
    double running = 0;
    for (QList<QPointF>* line : {&p.equity, &p.low, &p.high}) line->append({Ms(start), 0});
    for (const Trade& trade : rule.trades) {
        running += trade.net;
        p.equity.append({Ms(trade.exit_utc), running});
    }
    for (const BandPoint& point : RunningBand(replayed, result.cost, directions, 40)) {
        p.low.append({Ms(rule.trades[point.after].exit_utc), point.low});
        p.high.append({Ms(rule.trades[point.after].exit_utc), point.high});
    }
    // The drawdown: the area between the running peak and the equity. The
    // peak stays level for most trades: a level stretch is drawn from its
    // first point to its last, the points between on the same line.
    double top = 0;
    for (const QPointF& point : p.equity) {
        top = std::max(top, point.y());
        const auto n = p.peak.size();
        if (n >= 2 && p.peak[n - 1].y() == top && p.peak[n - 2].y() == top) {
            p.peak.back().setX(point.x());
        } else {
            p.peak.append({point.x(), top});
        }
    }
    for (const QList<QPointF>* line : {&p.equity, &p.low, &p.high, &p.peak}) {
        for (const QPointF& point : *line) {
            p.lowest = std::min(p.lowest, point.y());
            p.highest = std::max(p.highest, point.y());
        }
    }
    return p;
}

// The chart's three fonts, made and measured once for all rules.
struct Texts {
    QFont heading_font = PageFont(15, true), label_font = PageFont(11), title_font = PageFont(12);
    QFontMetricsF heading{heading_font}, label{label_font}, title{title_font};
};

// The card, the chart's title, and the axes around `plot`: a line at every
// tick, each tick's label, and the axes' titles, drawn before the series so
// that the grid lies beneath them.
void DrawFrame(QPainter& painter, const Texts& texts, const QString& chart_title,
               const QRectF& plot, const TimeAxis& time, const ValueAxis& values,
               const std::vector<QString>& value_labels) {
    const QFontMetricsF &heading = texts.heading, &label = texts.label, &title = texts.title;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(kCard, 5, 5);
    painter.fillPath(card, Qt::white);
    const auto x_of = [&](std::int64_t utc) {
        return plot.left() + static_cast<double>(utc - time.low) /
                                 static_cast<double>(time.high - time.low) * plot.width();
    };
    const auto y_of = [&](int i) {
        return plot.bottom() - static_cast<double>(i) / (values.ticks - 1) * plot.height();
    };
    painter.setPen(QPen(kGridColour, 1));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.drawLine(QPointF(plot.right(), plot.top()), QPointF(plot.right(), plot.bottom()));
    for (const TimeTick& tick : time.ticks) {
        if (tick.utc <= time.low || tick.utc >= time.high) continue;  // the edges, drawn
        const qreal x = x_of(tick.utc);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (int i = 0; i < values.ticks; ++i)
        painter.drawLine(QPointF(plot.left(), y_of(i)), QPointF(plot.right(), y_of(i)));

    painter.setPen(kTextColour);
    painter.setFont(texts.heading_font);
    painter.drawText(QPointF(kCard.center().x() - heading.horizontalAdvance(chart_title) / 2,
                             kCard.top() + 20 + heading.ascent()),
                     chart_title);
    painter.setFont(texts.label_font);
    // Clear of the lowest value label, which is centred on the bottom line.
    const qreal label_top = plot.bottom() + 7;
    for (const TimeTick& tick : time.ticks) {
        const QString text = QString::fromStdString(tick.label);
        const qreal width = label.horizontalAdvance(text);
        // Centred on its tick, and kept on the card at either end.
        const qreal x =
            std::clamp(x_of(tick.utc) - width / 2, kCard.left() + 4, kCard.right() - 4 - width);
        painter.drawText(QPointF(x, label_top + label.ascent()), text);
    }
    for (int i = 0; i < values.ticks; ++i) {
        const QString& text = value_labels[static_cast<std::size_t>(i)];
        painter.drawText(QPointF(plot.left() - 6 - label.horizontalAdvance(text),
                                 y_of(i) + (label.ascent() - label.descent()) / 2),
                         text);
    }
    painter.setFont(texts.title_font);
    const QString x_title = QStringLiteral("exit (UTC dates)");
    painter.drawText(QPointF(plot.center().x() - title.horizontalAdvance(x_title) / 2,
                             label_top + label.height() + 4 + title.ascent()),
                     x_title);
    const QString y_title = QStringLiteral("net pips");
    painter.save();
    painter.translate(kCard.left() + 10 + title.ascent(),
                      plot.center().y() + title.horizontalAdvance(y_title) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), y_title);
    painter.restore();
}

}  // namespace

struct RuleCharts::Parts {
    QGraphicsScene scene;
    QChart* chart = nullptr;  // the scene's
    QLineSeries *equity = nullptr, *low = nullptr, *high = nullptr;
    QLineSeries *peak = nullptr, *floor = nullptr;
    QValueAxis *x = nullptr, *y = nullptr;  // hidden: they place the series
    Texts texts;
};

RuleCharts::RuleCharts() : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    p.chart = new QChart();
    p.scene.addItem(p.chart);
    p.chart->setAnimationOptions(QChart::NoAnimation);
    p.chart->setBackgroundVisible(false);
    p.chart->legend()->setAlignment(Qt::AlignBottom);
    p.chart->legend()->setFont(PageFont(12));

    p.equity = new QLineSeries();
    p.equity->setName("Rule's net pips");
    // An area series does not own its two edges; the chart owns the area.
    auto* band = new QAreaSeries(p.high = new QLineSeries(), p.low = new QLineSeries());
    p.high->setParent(band);
    p.low->setParent(band);
    band->setName("Baseline 5 %-95 %");
    band->setColor(QColor(160, 190, 230, 140));
    band->setBorderColor(QColor(120, 150, 200));
    p.chart->addSeries(band);
    auto* drawdown = new QAreaSeries(p.peak = new QLineSeries(), p.floor = new QLineSeries());
    p.peak->setParent(drawdown);
    p.floor->setParent(drawdown);
    drawdown->setName("Drawdown below the running peak");
    drawdown->setColor(QColor(230, 120, 110, 110));
    drawdown->setBorderColor(QColor(230, 120, 110, 0));
    p.chart->addSeries(drawdown);
    p.chart->addSeries(p.equity);
    p.x = new QValueAxis();
    p.y = new QValueAxis();
    p.chart->addAxis(p.x, Qt::AlignBottom);
    p.chart->addAxis(p.y, Qt::AlignLeft);
    for (QAbstractSeries* series : p.chart->series()) {
        series->attachAxis(p.x);
        series->attachAxis(p.y);
    }
    p.x->setVisible(false);
    p.y->setVisible(false);
    p.chart->resize(kWidth, kHeight);
}

RuleCharts::~RuleCharts() = default;

std::string RuleCharts::Svg(const RuleResult& rule, const BacktestResult& result,
                            const RandomDirections& directions, const Options& options) {
    Parts& p = *parts_;
    const std::int64_t first = common::SessionStart(*options.from_day);
    const std::int64_t last = rule.trades.empty() ? first + 86400 : rule.trades.back().exit_utc;
    const Points points = PointsOf(rule, result, directions, first);
    const TimeAxis time = WholeTimeAxis(first, last, 12, 86400);
    const ValueAxis values = RoundValueAxis(points.lowest, points.highest);

    std::vector<QString> value_labels;
    qreal widest = 0;
    const QFontMetricsF &label = p.texts.label, &title = p.texts.title;
    for (int i = 0; i < values.ticks; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", values.decimals, values.low + i * values.step);
        value_labels.push_back(QString::fromLatin1(text));
        widest = std::max(widest, label.horizontalAdvance(value_labels.back()));
    }
    const qreal left = kCard.left() + 10 + title.height() + 8 + widest + 6;
    const QRectF plot(QPointF(left, kPlotTop), QPointF(kPlotRight, kPlotBottom));

    p.equity->replace(points.equity);
    p.low->replace(points.low);
    p.high->replace(points.high);
    p.peak->replace(points.peak);
    p.floor->replace(points.equity);
    p.x->setRange(Ms(time.low), Ms(time.high));
    p.y->setRange(values.low, values.high);
    p.chart->setPlotArea(plot);
    p.chart->layout()->activate();

    const QRectF whole(0, 0, kWidth, kHeight);
    CompactSvg svg(QSize(kWidth, kHeight));
    {
        QPainter painter(&svg);
        DrawFrame(painter, p.texts, QString::fromStdString("Rule " + rule.rule.text), plot, time,
                  values, value_labels);
        p.scene.render(&painter, whole, whole);
    }
    return svg.Svg();
}

}  // namespace halyard::study
