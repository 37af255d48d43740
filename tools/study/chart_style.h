// What the report's charts share: texts in the page's own font, and times
// as Qt Charts takes them (milliseconds).
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

namespace halyard::study {

// The browser maps the generic family as it does for the page's text.
inline QFont PageFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

inline qreal Ms(std::int64_t utc_seconds) {
    return static_cast<qreal>(utc_seconds) * 1000.0;
}

}  // namespace halyard::study
