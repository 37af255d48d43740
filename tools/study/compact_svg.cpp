/*
 * Turns what a QPainter draws into SVG elements appended to one string. QPainter reports changes
 * of pen, brush, transform and opacity through updateState, the engine keeps the latest of each,
 * and each draw call writes an element from those members. Line segments are held back in a
 * growing polyline, so whatever could change the state or the painting order has to flush it
 * first. CompactSvg owns the engine, tells Qt its size at 72 dots an inch, and wraps the collected
 * elements in the root element when the document is asked for.
 */
#include "study/compact_svg.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <charconv>
#include <cmath>

namespace halyard::study {

namespace {

// A number as QSvgGenerator writes it: six significant digits.
void Number(std::string& out, double x) {
    // The longest result, such as "-1.23457e-300", fits well within 32 characters, so the error
    // code is not looked at. to_chars ignores the locale, which keeps the decimal point a point,
    // and writes no terminating zero, hence the append up to its end pointer. 1234567 comes out as
    // 1.23457e+06.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6).ptr;
    out.append(text, end);
}

void Colour(std::string& out, const QColor& colour) {
    // Alpha is not written here; callers add it as an opacity attribute. There is no terminating
    // zero, so exactly seven characters are appended.
    char text[8];
    // The mask keeps the low four bits, so one helper serves both digits: 200 gives 'c' from 200
    // >> 4 = 12 and '8' from 200 & 15 = 8.
    const auto hex = [](int v) { return "0123456789abcdef"[v & 15]; };
    const int rgb[3] = {colour.red(), colour.green(), colour.blue()};
    text[0] = '#';
    for (int i = 0; i < 3; ++i) {
        text[1 + 2 * i] = hex(rgb[i] >> 4);
        text[2 + 2 * i] = hex(rgb[i]);
    }
    out.append(text, 7);
}

void Escaped(std::string& out, const QString& text) {
    // Works on UTF-8 bytes. The bytes of a multi-byte character are all above 127, so none can be
    // mistaken for one of the four marks. The quote is escaped too because font names go into an
    // attribute.
    for (const char c : text.toStdString()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// The engine behind CompactSvg. It does not claim the features it has no code for: pattern
// brushes, perspective, conical gradients and Porter-Duff composition. The draw methods share one
// pattern: flush the pending polyline, write the element's start from the current state, then add
// the geometry.
class Engine : public QPaintEngine {
  public:
    Engine()
        : QPaintEngine(PaintEngineFeatures(AllFeatures) & ~PaintEngineFeatures(PatternBrush) &
                       ~PaintEngineFeatures(PerspectiveTransform) &
                       ~PaintEngineFeatures(ConicalGradientFill) &
                       ~PaintEngineFeatures(PorterDuff)) {}

    bool begin(QPaintDevice*) override {
        // Each painter starts the text afresh, so painting twice on one device keeps the second
        // picture only.
        svg_.clear();
        return true;
    }
    bool end() override {
        // The last polyline may still be pending, and Svg() returns only what has reached svg_.
        Flush();
        return true;
    }
    Type type() const override { return SVG; }

    void updateState(const QPaintEngineState& state) override {
        // Must come before the new state is taken: the pending points were drawn with the old pen
        // and transform, and Open reads these members when it writes them.
        Flush();
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen) pen_ = state.pen();
        if (dirty & DirtyBrush) brush_ = state.brush();
        if (dirty & DirtyTransform) transform_ = state.transform();
        if (dirty & DirtyOpacity) opacity_ = state.opacity();
    }

    void drawPath(const QPainterPath& path) override {
        Flush();
        std::string d;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Qt stores a cubic curve as one CurveTo element followed by two data elements. Only
            // the first gets the letter C; the other two fall through to a space, so the three
            // points follow one command as SVG expects.
            d += e.isMoveTo() ? 'M' : e.isLineTo() ? 'L' : e.isCurveTo() ? 'C' : ' ';
            Number(d, e.x);
            d += ',';
            Number(d, e.y);
            d += ' ';
        }
        Open("path", true, path.fillRule());
        svg_ += " d=\"" + d + "\"/>\n";
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        Flush();
        // A polyline is never filled, whatever the brush. Of the filled modes only OddEvenMode
        // asks for the even-odd rule; winding and convex polygons share the other, as both rules
        // fill a convex shape alike.
        const bool line = mode == PolylineMode;
        Open(line ? "polyline" : "polygon", !line,
             mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        svg_ += " points=\"";
        Points(svg_, points, count);
        svg_ += "\"/>\n";
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        QList<QPointF> real;
        for (int i = 0; i < count; ++i) real.append(points[i]);
        drawPolygon(real.constData(), count, mode);
    }

    // Lines that join end to start in the same state make one polyline: a
    // chart's series comes a segment at a time.
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            // With segments (0,0)-(1,1), (1,1)-(2,0) and (5,5)-(6,6), the second extends the first
            // to three points; the third starts elsewhere, so the polyline is written and a new
            // one begins. The new one stays pending across calls until something flushes it.
            if (pending_.isEmpty() || pending_.back() != lines[i].p1()) {
                Flush();
                pending_.append(lines[i].p1());
            }
            pending_.append(lines[i].p2());
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            // Passing them one at a time still joins them, since pending_ outlives the call.
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        Flush();
        // Text does not go through Open: Qt paints it in the pen's colour, which in SVG is the
        // fill, and it takes neither brush nor stroke.
        const QFont font = item.font();
        svg_ += "<text";
        Transform(svg_);
        svg_ += " fill=\"";
        Colour(svg_, pen_.color());
        svg_ += '"';
        // The pen's alpha and the painter's opacity are multiplied into one attribute: 0.5 and 0.5
        // give 0.25.
        if (pen_.color().alpha() < 255 || opacity_ < 1) {
            svg_ += " fill-opacity=\"";
            Number(svg_, pen_.color().alphaF() * opacity_);
            svg_ += '"';
        }
        svg_ += " xml:space=\"preserve\" x=\"";
        Number(svg_, at.x());
        svg_ += "\" y=\"";
        Number(svg_, at.y());
        svg_ += "\" font-family=\"";
        Escaped(svg_, font.family());
        svg_ += "\" font-size=\"";
        // pixelSize() is -1 for a font sized in points. The point size can then stand in for it,
        // because metric() reports 72 dots an inch and a point is one unit.
        Number(svg_, font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF());
        svg_ += "\" font-weight=\"" + std::to_string(font.weight()) + "\" font-style=\"" +
                (font.italic() ? "italic" : "normal") + "\">";
        Escaped(svg_, item.text());
        svg_ += "</text>\n";
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
        Flush();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Only the source part is encoded, in memory, and it is embedded as base64 so that the
        // document needs no image file beside it.
        pixmap.copy(source.toRect()).save(&buffer, "PNG");
        svg_ += "<image";
        Transform(svg_);
        svg_ += " x=\"";
        Number(svg_, r.x());
        svg_ += "\" y=\"";
        Number(svg_, r.y());
        svg_ += "\" width=\"";
        Number(svg_, r.width());
        svg_ += "\" height=\"";
        Number(svg_, r.height());
        // The image has to fill the target rectangle even when its proportions differ from the
        // source's; by default SVG would keep them and leave a margin.
        svg_ += "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
                png.toBase64().toStdString() + "\"/>\n";
    }

    const std::string& Svg() const { return svg_; }

  private:
    static void Points(std::string& out, const QPointF* points, int count) {
        for (int i = 0; i < count; ++i) {
            Number(out, points[i].x());
            out += ',';
            Number(out, points[i].y());
            out += ' ';
        }
    }

    void Flush() {
        // A single point makes no line, so there is nothing to write.
        if (pending_.size() < 2) {
            pending_.clear();
            return;
        }
        // Not filled, so the rule passed here has no effect.
        Open("polyline", false, Qt::OddEvenFill);
        svg_ += " points=\"";
        Points(svg_, pending_.constData(), static_cast<int>(pending_.size()));
        svg_ += "\"/>\n";
        pending_.clear();
    }

    void Transform(std::string& out) const {
        if (transform_.isIdentity()) return;
        out += " transform=\"matrix(";
        // Qt's order matches SVG's a to f: x' = m11 x + m21 y + dx. A shift by (10, 20) gives
        // matrix(1,0,0,1,10,20). The perspective terms are left out, as the engine does not claim
        // that feature.
        const double m[6] = {transform_.m11(), transform_.m12(), transform_.m21(),
                             transform_.m22(), transform_.dx(),  transform_.dy()};
        for (int i = 0; i < 6; ++i) {
            if (i) out += ',';
            Number(out, m[i]);
        }
        out += ")\"";
    }

    // An element's start: its transform, fill and stroke.
    // A gradient's definition goes before the element.
    void Open(const char* name, bool filled, Qt::FillRule rule) {
        // Collected apart from svg_ because Fill may append a gradient's definition to svg_; had
        // the tag been started first, the definition would land inside it. The tag is left open
        // for the caller to add its geometry and "/>".
        std::string attributes;
        Transform(attributes);
        if (opacity_ < 1) {
            attributes += " opacity=\"";
            Number(attributes, opacity_);
            attributes += '"';
        }
        Fill(attributes, filled, rule);
        Stroke(attributes);
        svg_ += '<';
        svg_ += name;
        svg_ += attributes;
    }

    void Fill(std::string& out, bool filled, Qt::FillRule rule) {
        if (!filled || brush_.style() == Qt::NoBrush) {
            out += " fill=\"none\"";
            return;
        }
        QColor colour = brush_.color();
        if (const QGradient* gradient = brush_.gradient()) {
            if (gradient->type() == QGradient::LinearGradient) {
                out += " fill=\"url(#" + Gradient(*static_cast<const QLinearGradient*>(gradient)) +
                       ")\"";
                out += rule == Qt::OddEvenFill ? " fill-rule=\"evenodd\"" : "";
                return;
            }
            // A gradient that is not linear is painted flat, in the colour of its first stop.
            if (!gradient->stops().isEmpty()) colour = gradient->stops().front().second;
        }
        out += " fill=\"";
        Colour(out, colour);
        out += '"';
        if (colour.alpha() < 255) {
            out += " fill-opacity=\"";
            Number(out, colour.alphaF());
            out += '"';
        }
        if (rule == Qt::OddEvenFill) out += " fill-rule=\"evenodd\"";
    }

    void Stroke(std::string& out) const {
        if (pen_.style() == Qt::NoPen) {
            out += " stroke=\"none\"";
            return;
        }
        const QColor colour = pen_.color();
        out += " stroke=\"";
        Colour(out, colour);
        out += '"';
        if (colour.alpha() < 255) {
            out += " stroke-opacity=\"";
            Number(out, colour.alphaF());
            out += '"';
        }
        // Width 0 is Qt's hairline, which still shows, while a stroke-width of 0 in SVG paints
        // nothing; so it becomes 1.
        const double width = pen_.widthF() > 0 ? pen_.widthF() : 1;
        out += " stroke-width=\"";
        Number(out, width);
        out += '"';
        switch (pen_.capStyle()) {
            case Qt::FlatCap:
                out += " stroke-linecap=\"butt\"";
                break;
            case Qt::RoundCap:
                out += " stroke-linecap=\"round\"";
                break;
            default:
                out += " stroke-linecap=\"square\"";
        }
        switch (pen_.joinStyle()) {
            case Qt::RoundJoin:
                out += " stroke-linejoin=\"round\"";
                break;
            case Qt::MiterJoin:
            case Qt::SvgMiterJoin:
                out += " stroke-linejoin=\"miter\"";
                break;
            default:
                out += " stroke-linejoin=\"bevel\"";
        }
        if (pen_.style() != Qt::SolidLine) {
            out += " stroke-dasharray=\"";
            const QList<qreal> dashes = pen_.dashPattern();
            for (int i = 0; i < dashes.size(); ++i) {
                if (i) out += ',';
                // Qt counts dashes in pen widths, SVG in user units: a pattern of 4, 2 with a pen
                // 2 wide becomes 8,4.
                Number(out, dashes[i] * width);
            }
            out += '"';
        }
    }

    // A linear gradient's definition, written before the element that
    // fills with it; its id.
    std::string Gradient(const QLinearGradient& gradient) {
        // Counting up gives each definition an id of its own, so an element's url(#...) finds the
        // right one.
        std::string id = "gradient" + std::to_string(++gradients_);
        // In logical mode the end points are in the painter's coordinates; in the object modes
        // they run from 0 to 1 across the filled shape's box.
        const bool box = gradient.coordinateMode() != QGradient::LogicalMode;
        svg_ += "<defs><linearGradient id=\"" + id + "\" gradientUnits=\"" +
                (box ? "objectBoundingBox" : "userSpaceOnUse") + "\" x1=\"";
        Number(svg_, gradient.start().x());
        svg_ += "\" y1=\"";
        Number(svg_, gradient.start().y());
        svg_ += "\" x2=\"";
        Number(svg_, gradient.finalStop().x());
        svg_ += "\" y2=\"";
        Number(svg_, gradient.finalStop().y());
        svg_ += "\">";
        for (const QGradientStop& stop : gradient.stops()) {
            svg_ += "<stop offset=\"";
            Number(svg_, stop.first);
            svg_ += "\" stop-color=\"";
            Colour(svg_, stop.second);
            svg_ += "\" stop-opacity=\"";
            Number(svg_, stop.second.alphaF());
            svg_ += "\"/>";
        }
        svg_ += "</linearGradient></defs>\n";
        return id;
    }

    // The elements so far, without the root element that CompactSvg::Svg() puts around them.
    std::string svg_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    double opacity_ = 1;
    QList<QPointF> pending_;  // a polyline still growing
    int gradients_ = 0;
};

}  // namespace

CompactSvg::CompactSvg(QSize size) : size_(size), engine_(std::make_unique<Engine>()) {}

CompactSvg::~CompactSvg() = default;

QPaintEngine* CompactSvg::paintEngine() const {
    return engine_.get();
}

std::string CompactSvg::Svg() const {
    const int w = size_.width(), h = size_.height();
    // The size on the page as QSvgGenerator gives it, at 72 dots an inch.
    std::string svg = "<svg width=\"";
    // 720 units across give 720 * 25.4 / 72 = 254 mm. The viewBox keeps the painter's units, so
    // coordinates in the elements need no scaling.
    Number(svg, w * 25.4 / 72);
    svg += "mm\" height=\"";
    Number(svg, h * 25.4 / 72);
    svg += "mm\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
           "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "version=\"1.2\" baseProfile=\"tiny\">\n";
    // The cast holds because the constructor puts nothing but an Engine into engine_.
    svg += static_cast<const Engine*>(engine_.get())->Svg();
    return svg + "</svg>\n";
}

// These answers have to agree with each other and with the size Svg() writes: the millimetres
// follow from the same 72 dots an inch, rounded here because Qt takes whole numbers.
int CompactSvg::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return static_cast<int>(std::lround(size_.width() * 25.4 / 72));
        case PdmHeightMM:
            return static_cast<int>(std::lround(size_.height() * 25.4 / 72));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0xffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as the ratio times a fixed scale, so the bare scale means a
            // ratio of 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
    }
}

}  // namespace halyard::study
