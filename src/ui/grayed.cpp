// The grayed look of the window's controls and menus.
#include "ui/grayed.h"

#include <QMenu>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionButton>

#include "display/layout.h"
#include "ui/main_window.h"

namespace halyard {

namespace {

// The style's own mark of a grayed checked item is a tick on a grey square,
// where an enabled item's is a tick in an empty box: the grayed one is
// drawn as enabled, with the tick in the grayed text's colour.
class GrayedMarkStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != PE_IndicatorCheckBox || !box || (option->state & State_Enabled)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton mark = *box;
        mark.state |= State_Enabled;
        // The colour group an enabled item of the same menu is drawn in.
        const QPalette::ColorGroup group =
            (option->state & State_Active) ? QPalette::Active : QPalette::Inactive;
        mark.palette.setCurrentColorGroup(group);
        const QColor ink = option->palette.color(QPalette::Disabled, QPalette::Text);
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            mark.palette.setColor(group, role, ink);
        QProxyStyle::drawPrimitive(element, &mark, painter, widget);
    }
};

}  // namespace

void UseReadableGrey(QWidget* widget) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, ToQColor(kGrayedColour));
    widget->setPalette(palette);
}

void DrawGrayedMarksAsEnabled(QMenu* menu) {
    // setStyle() does not take the style: it goes with the menu. Built on a
    // base style of its own, since a proxy owns (and deletes) its base.
    auto* style = new GrayedMarkStyle();
    style->setParent(menu);
    menu->setStyle(style);
}

}  // namespace halyard
