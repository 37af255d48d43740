// The report's SVG writer, painted on directly: a series' segments make one
// polyline, texts are escaped, a gradient is defined before the element that
// fills with it, and the document is well-formed XML whatever is drawn.
#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QXmlStreamReader>

#include "study/compact_svg.h"

namespace halyard {
namespace {

using study::CompactSvg;

// Each search resumes one character past the start of the last match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A plain function pointer, so the lambdas passed in must not capture anything.
std::string Painted(void (*paint)(QPainter&)) {
    CompactSvg svg(QSize(200, 100));
    {
        // The inner scope destroys the painter, which ends the painting, before the finished
        // document is read from the device.
        QPainter painter(&svg);
        paint(painter);
    }
    return svg.Svg();
}

void ExpectWellFormed(const std::string& svg) {
    // The reader also reports its end after a parse error, so the loop stops on malformed input
    // and the error is checked afterwards.
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << svg;
}

TEST(CompactSvg, JoinsASeriesSegmentsIntoOnePolyline) {
    const std::string svg = Painted([](QPainter& p) {
        p.setPen(QPen(QColor(246, 166, 37), 2));
        p.drawLine(QPointF(0, 0), QPointF(10, 5));
        p.drawLine(QPointF(10, 5), QPointF(20, 0.5));
        p.drawLine(QPointF(20, 0.5), QPointF(30, 7.25));
        // Apart from the last: a line of its own.
        p.drawLine(QPointF(50, 50), QPointF(60, 60));
    });
    ExpectWellFormed(svg);
    // Four segments, two lines: the first three each start where the one before ended.
    EXPECT_EQ(Count(svg, "<polyline"), 2u);
    // Every point is followed by a space, the last one included.
    EXPECT_NE(svg.find("points=\"0,0 10,5 20,0.5 30,7.25 \""), std::string::npos) << svg;
    EXPECT_NE(svg.find("points=\"50,50 60,60 \""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke=\"#f6a625\" stroke-width=\"2\""), std::string::npos) << svg;
}

TEST(CompactSvg, EscapesTextsAndDefinesAGradientBeforeItsUse) {
    const std::string svg = Painted([](QPainter& p) {
        QLinearGradient gradient(0, 0, 1, 1);
        // The gradient's 0 to 1 coordinates are fractions of the filled shape, here the diagonal
        // of the 100 by 50 rectangle.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, QColor(0, 0, 255, 128));
        p.fillRect(QRectF(5, 5, 100, 50), gradient);
        p.setPen(QColor(64, 64, 68));
        QFont font(QStringLiteral("sans-serif"));
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(QPointF(10, 40), QStringLiteral("net <pips> & \"costs\""));
    });
    ExpectWellFormed(svg);
    EXPECT_NE(svg.find(">net &lt;pips&gt; &amp; &quot;costs&quot;</text>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("font-size=\"12\""), std::string::npos);
    const std::size_t defined = svg.find("<linearGradient id=\"gradient1\"");
    const std::size_t used = svg.find("fill=\"url(#gradient1)\"");
    // Both must be found before they are compared: npos is the largest size_t, so a missing use
    // would pass as later.
    ASSERT_NE(defined, std::string::npos) << svg;
    ASSERT_NE(used, std::string::npos) << svg;
    EXPECT_LT(defined, used);
    // Alpha 128 of 255 is 0.501961.
    EXPECT_NE(svg.find("stop-color=\"#0000ff\" stop-opacity=\"0.501961\""), std::string::npos);
}

}  // namespace
}  // namespace halyard
