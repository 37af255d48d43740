// report.html: one self-contained page per command, its charts drawn with
// Qt Charts and written inline as SVG, every text from a file escaped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "study/options.h"
#include "study/results.h"

namespace halyard::study {

// The application object the charts are drawn in, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise; made once by main().
class ReportApplication {
  public:
    ReportApplication();
    ~ReportApplication();
    ReportApplication(const ReportApplication&) = delete;
    ReportApplication& operator=(const ReportApplication&) = delete;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Text as HTML: &, <, >, " and ' escaped, every byte above 127 taken as
// the Latin-1 character it is in the monitor's files, and a control byte
// other than a tab or a line end shown as the replacement character.
std::string EscapeHtml(std::string_view text);

// Needs a ReportApplication.
std::string DayReportHtml(const DayRun& run, const Options& options);
// Makes its own application object: call it with none made yet. The
// summary is summary.txt's text, shown at the top.
std::string BacktestReportHtml(const BacktestResult& result, const std::string& summary,
                               const Options& options);

}  // namespace halyard::study
