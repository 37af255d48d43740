// A paint device that writes what is painted on it as SVG text: each path,
// line and text an element of its own with only the attributes it needs.
// QSvgGenerator opens a group at every change of the painter's state, so
// that a chart's hundred items leave some three hundred groups and a
// transform with each; the rule charts of a grid drew a third of their time
// into those. Clipping is not kept (QSvgGenerator keeps none either).
#pragma once

#include <QPaintDevice>
#include <QSize>
#include <memory>
#include <string>

namespace halyard::study {

class CompactSvg : public QPaintDevice {
  public:
    explicit CompactSvg(QSize size);
    ~CompactSvg() override;
    CompactSvg(const CompactSvg&) = delete;
    CompactSvg& operator=(const CompactSvg&) = delete;

    QPaintEngine* paintEngine() const override;
    // The document, once the painter has ended.
    std::string Svg() const;

  protected:
    int metric(PaintDeviceMetric metric) const override;

  private:
    QSize size_;
    std::unique_ptr<QPaintEngine> engine_;
};

}  // namespace halyard::study
