// The chart of each rule of a backtest: its net pips after each trade
// against the band of its baseline's running totals, and the drawdown below
// its running peak, as SVG.
#pragma once

#include <memory>
#include <string>

#include "study/options.h"
#include "study/results.h"
#include "study/verdict.h"

namespace halyard::study {

// One QChart draws every rule of a run in turn, its series refilled: a new
// chart for each rule, with its items built and its axes laid out, cost a
// grid of 100 rules more than reading the year of bars it ran on (each axis
// label is a rich-text document that the layout measures several times).
// So the title and the axes are drawn here, at the ticks of chart_axes,
// around a plot area placed here; Qt Charts draws the series and the legend.
// Needs the application object.
class RuleCharts {
  public:
    RuleCharts();
    ~RuleCharts();
    RuleCharts(const RuleCharts&) = delete;
    RuleCharts& operator=(const RuleCharts&) = delete;

    // The same SVG for a rule whichever rules were drawn before it.
    std::string Svg(const RuleResult& rule, const BacktestResult& result,
                    const RandomDirections& directions, const Options& options);

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace halyard::study
