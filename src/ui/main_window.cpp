// The main window: its controls at their fixed places, its fixed drawing and
// its menus, and the translation of Qt's signals into dispatcher events.
#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "display/events.h"
#include "display/ids.h"
#include "ui/grayed.h"
#include "ui/log_view.h"
#include "ui/sunken_edge.h"
#include "ui/window.h"

namespace halyard {

namespace {

QPointer<MainWindow> the_window;

using namespace layout;

// The Reference Day list's look: its closed field is flat in the window
// colour inside a sunken edge, and the list drops below the field instead
// of opening over the current entry.
class DropDownStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* field = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (control != CC_ComboBox || !field) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The Window role: the Button role goes on to the opened list's
        // scroll bar, which keeps the style's colours.
        painter->fillRect(field->rect, field->palette.window());
        DrawSunkenEdge(painter, field->rect, field->palette);
        QStyleOption arrow = *field;
        arrow.rect = subControlRect(CC_ComboBox, field, SC_ComboBoxArrow, widget);
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
        if (field->state & State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*field);
            focus.rect = subControlRect(CC_ComboBox, field, SC_ComboBoxEditField, widget);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

// The edit boxes' look (the ranking's labels and the profit box): the
// classic sunken edge that the list field has, darker on the top and left,
// lighter on the bottom and right, with square corners, around a field in
// the box's background colour.
class SunkenEditStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* field = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if ((element != PE_PanelLineEdit && element != PE_FrameLineEdit) || !field) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (element == PE_PanelLineEdit) {
            painter->fillRect(field->rect, field->palette.base());
            if (field->lineWidth <= 0) return;
        }
        DrawSunkenEdge(painter, field->rect, field->palette);
    }
};

// The Log Timers menu. Its items are checked one by one, not as an
// exclusive group, whose mark is a bullet: the checked interval shows the
// tick that the Pairs menu's checked item shows, and the other four show
// nothing rather than an empty box. The dispatcher keeps one checked.
class LogTimersMenu : public QMenu {
  public:
    using QMenu::QMenu;

  protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (!option->checked) option->checkType = QStyleOptionMenuItem::NotCheckable;
    }
};

// Lets the user type into the profit box only as much as its width shows.
class FitsWidthValidator : public QValidator {
  public:
    explicit FitsWidthValidator(QLineEdit* box) : QValidator(box), box_(box) {}
    State validate(QString& text, int&) const override {
        const int room = box_->contentsRect().width() - 6;  // the edit's inner margins
        return box_->fontMetrics().horizontalAdvance(text) <= room ? Acceptable : Invalid;
    }

  private:
    QLineEdit* box_;
};

}  // namespace

MainWindow* Window() {
    return the_window.data();
}

namespace {

// The palettes SetColours gave a widget, one per colour pair, and the cache
// key of the widget's palette right after the last of them was set. While
// the widget's palette still has that key nobody else has changed it, so a
// kept palette is the one SetColours would build again: the ranking labels
// swap between two colour pairs on every tick, and building a palette costs
// more than setting it.
struct KeptColours {
    QPointer<QWidget> widget;  // null once the widget is gone
    qint64 shown_key = 0;
    Rgb shown_text = 0;
    Rgb shown_background = 0;
    struct Kept {
        Rgb text;
        Rgb background;
        QPalette palette;
    };
    std::vector<Kept> kept;
};
QHash<QWidget*, KeptColours> kept_colours;

QPalette BuildColours(QWidget* widget, Rgb text, Rgb background) {
    QPalette palette = widget->palette();
    const QColor text_colour = ToQColor(text);
    const QColor background_colour = ToQColor(background);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(group, role, text_colour);
        }
    }
    palette.setColor(QPalette::Window, background_colour);
    palette.setColor(QPalette::Base, background_colour);
    // A check box fills its whole area from the Button role.
    if (qobject_cast<QCheckBox*>(widget)) palette.setColor(QPalette::Button, background_colour);
    return palette;
}

// Whether a palette already shows the pair, as far as SetColours sets it.
bool ShowsColours(QWidget* widget, const QPalette& palette, Rgb text, Rgb background) {
    const QColor text_colour = ToQColor(text);
    const QColor background_colour = ToQColor(background);
    return palette.color(QPalette::Active, QPalette::Text) == text_colour &&
           palette.color(QPalette::Active, QPalette::Base) == background_colour &&
           palette.color(QPalette::Active, QPalette::Window) == background_colour &&
           (!qobject_cast<QCheckBox*>(widget) ||
            palette.color(QPalette::Active, QPalette::Button) == background_colour);
}

}  // namespace

void SetColours(QWidget* widget, Rgb text, Rgb background) {
    KeptColours& entry = kept_colours[widget];
    const qint64 key = widget->palette().cacheKey();
    if (entry.widget.data() != widget || entry.shown_key != key) {
        // A new widget, or one whose palette was changed since: what was
        // kept may no longer follow from its palette.
        entry = KeptColours{};
        entry.widget = widget;
    } else if (entry.shown_text == text && entry.shown_background == background) {
        return;  // the ranking sets its colours on every tick; mostly they are the same
    }
    const auto kept = std::find_if(entry.kept.begin(), entry.kept.end(), [&](const auto& k) {
        return k.text == text && k.background == background;
    });
    if (kept == entry.kept.end() && ShowsColours(widget, widget->palette(), text, background)) {
        // Shown already (the style's own colours, say): nothing to set.
        entry.shown_key = key;
        entry.shown_text = text;
        entry.shown_background = background;
        return;
    }
    // A push button keeps the style's colours on its face: only the area
    // around the face, filled from the Window role, takes the background.
    if (qobject_cast<QPushButton*>(widget)) widget->setBackgroundRole(QPalette::Window);
    if (kept != entry.kept.end()) {
        widget->setPalette(kept->palette);
    } else {
        entry.kept.push_back(
            KeptColours::Kept{text, background, BuildColours(widget, text, background)});
        widget->setPalette(entry.kept.back().palette);
    }
    entry.shown_key = widget->palette().cacheKey();
    entry.shown_text = text;
    entry.shown_background = background;
    // Forget the widgets that are gone, now and then.
    if (kept_colours.size() > 512) {
        for (auto it = kept_colours.begin(); it != kept_colours.end();) {
            it = it->widget ? std::next(it) : kept_colours.erase(it);
        }
    }
}

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    Remake(devicePixelRatioF());
}

void ClientArea::Remake(qreal ratio) {
    image_ =
        QImage(qRound(kImageWidth * ratio), qRound(kImageHeight * ratio), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(ToQColor(kWindowColour));
    for (const Drawing& drawing : drawings_) Paint(drawing);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    // A move to a screen of another scale shows first here.
    const qreal ratio = devicePixelRatioF();
    if (ratio != image_.devicePixelRatio()) Remake(ratio);
    QPainter painter(this);
    pending_updates_.clear();
    const auto draw = [&](const QRect& area) {
        painter.drawImage(area, image_,
                          QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    };
    // After a tick the region is the status lines and the cells behind the
    // labels: small boxes far apart. Their bounding box is large enough for
    // the raster engine to hand the copy to its worker threads, waking them
    // every second; box by box it stays in this thread. The painter is
    // clipped to the region either way, and at a whole-number scale every
    // box maps to whole image pixels, so the pixels are the same.
    if (ratio == std::floor(ratio)) {
        for (const QRect& area : event->region()) draw(area);
    } else {
        draw(event->rect());
    }
}

void ClientArea::Paint(const Drawing& drawing) {
    QPainter painter(&image_);
    if (drawing.is_dot) {
        painter.fillRect(drawing.cell, ToQColor(kWindowColour));
        if (!drawing.dot.isValid()) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drawing.dot);
        const QRectF cell(drawing.cell);
        const qreal d = drawing.diameter;
        painter.drawEllipse(
            QRectF(cell.x() + (cell.width() - d) / 2, cell.y() + (cell.height() - d) / 2, d, d));
        return;
    }
    if (!drawing.is_text) {
        painter.fillRect(drawing.cell, Qt::black);
        return;
    }
    painter.fillRect(drawing.cell, ToQColor(kWindowColour));
    // Spaces leave no ink: a blank text only paints its cell.
    const bool blank =
        std::all_of(drawing.text.cbegin(), drawing.text.cend(), [](QChar c) { return c == u' '; });
    if (blank) return;
    painter.setFont(drawing.font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(drawing.cell.x(), drawing.cell.y() + drawing.ascent), drawing.text);
}

void ClientArea::FillBlack(const QRect& box) {
    drawings_.push_back(Drawing{box, {}, {}, 0, false, false, {}, 0});
    Paint(drawings_.back());
    Update(box);
}

void ClientArea::DrawDot(const QRect& box, const QColor& colour, qreal diameter) {
    // A dot replaces the one drawn in its box before.
    std::erase_if(drawings_, [&](const Drawing& d) { return d.is_dot && box.contains(d.cell); });
    drawings_.push_back(Drawing{box, {}, {}, 0, false, true, colour, diameter});
    Paint(drawings_.back());
    Update(box);
}

int ClientArea::TextWidth(const QString& text, const QFont& font) {
    if (font != measured_font_) {
        widths_.clear();
        measured_font_ = font;
    }
    const auto known = widths_.constFind(text);
    if (known != widths_.cend()) return *known;
    // The time line never comes back: start afresh now and then.
    if (widths_.size() >= 64) widths_.clear();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

void ClientArea::DrawText(int x, int y, const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect cell(x, y, TextWidth(text, font), metrics.height());
    // An opaque text hides every earlier text it covers whole.
    std::erase_if(drawings_, [&](const Drawing& d) { return d.is_text && cell.contains(d.cell); });
    drawings_.push_back(Drawing{cell, text, font, metrics.ascent(), true, false, {}, 0});
    Paint(drawings_.back());
    Update(cell);
}

void ClientArea::Update(const QRect& box) {
    // A status line's text lies within the place its blank has just marked
    // for repainting: marking it again would only cost the time to find so.
    for (const QRect& pending : pending_updates_) {
        if (pending.contains(box)) return;
    }
    if (pending_updates_.size() < 8) pending_updates_.push_back(box);
    update(box);
}

ReferenceDayBox::ReferenceDayBox(QWidget* parent) : QComboBox(parent) {
    // A click gives the field the focus; the wheel does not (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    // A user's choice is reported only when it changes the selection;
    // re-picking the current entry, or opening and closing the list, is not.
    connect(this, &QComboBox::activated, this, &ReferenceDayBox::Choose);
}

void ReferenceDayBox::PreparePopup() {
    if (popup_prepared_) return;
    popup_prepared_ = true;
    // The opened list is made only when first opened: a start-up that
    // fills it with every common day need not lay out a view as well.
    // Ahead of the opened list's own handling of keys.
    view()->installEventFilter(this);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetColours(view(), kBlack, kWindowColour);
}

void ReferenceDayBox::Choose(int index) {
    if (index == last_index_) return;
    last_index_ = index;
    DispatchEvent(EventKind::ControlEvent, ReferenceDayList, kSelectionChanged);
}

void ReferenceDayBox::showPopup() {
    PreparePopup();
    QComboBox::showPopup();
    // Field and opened list together are 109 pixels tall, even when that
    // cuts an entry in half.
    QWidget* popup = view()->window();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    popup->setGeometry(below.x(), below.y(), width(), kReferenceDayListOpenHeight - height());
    // With nothing chosen yet no entry is marked, not even when the list
    // takes the focus.
    if (currentIndex() < 0) {
        view()->selectionModel()->clearSelection();
        view()->setCurrentIndex(QModelIndex());
    }
}

bool ReferenceDayBox::eventFilter(QObject* watched, QEvent* event) {
    const bool key_press = event->type() == QEvent::KeyPress;
    if (watched == view() && (key_press || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return closes the list as Escape does: the entry the keys chose
        // stays, and one the mouse only marked is not taken. The opened list
        // would take it already as a shortcut override.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Select) {
            hidePopup();
            key->accept();
            return true;
        }
        if (!key_press) return QComboBox::eventFilter(watched, event);
        // Alt+Up and Alt+Down close the list.
        if (!(key->modifiers() & Qt::AltModifier) && count() > 0) {
            const int step = SteppedRow(key->key());
            if (step >= 0) {
                // A step in the opened list chooses, as in the closed one.
                view()->setCurrentIndex(model()->index(step, modelColumn(), rootModelIndex()));
                setCurrentIndex(step);
                Choose(step);
                return true;
            }
        }
        // A typed character marks the next entry that begins with what was
        // typed; an entry it moves the mark to is chosen, as in the closed
        // field. One that finds nothing leaves the mark where it was, even
        // one the mouse made.
        if (IsTyped(*key) && count() > 0) {
            const QModelIndex before = view()->currentIndex();
            view()->keyboardSearch(key->text());
            const QModelIndex marked = view()->currentIndex();
            if (marked.isValid() && marked != before) {
                setCurrentIndex(marked.row());
                Choose(marked.row());
            }
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ReferenceDayBox::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!hasFocus()) {
        wheel_angle_ = 0;
        return;
    }
    const int angle = event->angleDelta().y();
    // A turn the other way starts a notch afresh.
    if ((angle > 0 && wheel_angle_ < 0) || (angle < 0 && wheel_angle_ > 0)) wheel_angle_ = 0;
    constexpr int kNotch = 120;
    // In 64 bits: a turn of any size adds up without overflow.
    const std::int64_t turned = std::int64_t{wheel_angle_} + angle;
    wheel_angle_ = static_cast<int>(turned % kNotch);
    // More steps than entries would only stop at the first or last.
    const std::int64_t steps = std::clamp<std::int64_t>(turned / kNotch, -count(), count());
    // Away from the user is up the list, as on the keyboard.
    const Qt::Key key = steps > 0 ? Qt::Key_Up : Qt::Key_Down;
    for (std::int64_t i = 0; i < std::abs(steps); ++i) {
        QKeyEvent step(QEvent::KeyPress, key, Qt::NoModifier);
        QComboBox::keyPressEvent(&step);
    }
}

void ReferenceDayBox::focusOutEvent(QFocusEvent* event) {
    wheel_angle_ = 0;
    QComboBox::focusOutEvent(event);
}

bool ReferenceDayBox::IsTyped(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

int ReferenceDayBox::SteppedRow(int key) const {
    const int last = count() - 1;
    const QModelIndex marked = view()->currentIndex();
    const int from = marked.isValid() ? marked.row() : -1;
    const int row_height =
        std::max(1, view()->visualRect(model()->index(0, modelColumn())).height());
    const int page = std::max(1, view()->viewport()->height() / row_height);
    switch (key) {
        case Qt::Key_Up:
            return std::max(0, from - 1);
        case Qt::Key_Down:
            return std::min(last, from + 1);
        case Qt::Key_PageUp:
            return std::max(0, from - page);
        case Qt::Key_PageDown:
            return std::min(last, from < 0 ? page - 1 : from + page);
        case Qt::Key_Home:
            return 0;
        case Qt::Key_End:
            return last;
        default:
            return -1;
    }
}

// The title bar asks for a minimise box and a close box and, with the
// customised flags, for no maximise box: the hints a window manager reads
// (_MOTIF_WM_HINTS) offer neither maximising nor its box.
MainWindow::MainWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Halyard IA Monitor/Simulator (Original) v14a.0 by Varkonen"));
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/halyard-monitor-%1.png").arg(size), QSize(size, size));
    }
    setWindowIcon(icon);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The feed marks' hover texts explain a row whether or not the window
    // is the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Before the controls, which take it from the window.
    UseReadableGrey(this);

    // The font is requested as "Ariel", bold, 8 points. No such face is
    // installed; it stands for Arial, or else Liberation Sans, which has
    // Arial's metrics, so the texts fit the fixed layout (Qt's own fallback
    // would be a wider face that cuts the dates in the log list).
    QFont::insertSubstitutions(QStringLiteral("Ariel"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font = QFont(QStringLiteral("Ariel"));
    font.setPointSize(8);
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);

    client = new ClientArea(this);
    setCentralWidget(client);
    BuildControls();
    BuildMenus();

    setFixedSize(kOuterWidth, kOuterHeight);
    move(0, 0);
}

void MainWindow::BuildControls() {
    // One style for every edit box; it goes with the window. Built on a base
    // style of its own, since a proxy owns (and deletes) its base.
    edit_style_ = new SunkenEditStyle();
    edit_style_->setParent(this);
    // In creation order, area by area.
    BuildReferenceDayControls();
    BuildRanking();
    BuildSimulator();
    BuildLogList();
}

void MainWindow::Place(QWidget* widget, int id, Box box) {
    widget->setGeometry(box.x, box.y, box.width, box.height);
    controls[id] = widget;
}

namespace {
void WindowColoured(QWidget* widget) {
    widget->setAutoFillBackground(true);
    SetColours(widget, kBlack, kWindowColour);
}
}  // namespace

void MainWindow::BuildReferenceDayControls() {
    auto* caption = new QLabel(QStringLiteral("Reference Day:"), client);
    Place(caption, ReferenceDayCaption, kReferenceDayCaption);
    WindowColoured(caption);

    auto* list = new ReferenceDayBox(client);
    // setStyle() does not take the style: it goes with the list. Built on a
    // base style of its own, since a proxy owns (and deletes) its base.
    auto* drop_down = new DropDownStyle();
    drop_down->setParent(list);
    list->setStyle(drop_down);
    list->setEditable(false);
    list->setInsertPolicy(QComboBox::InsertAtBottom);
    list->setMaxVisibleItems(32);
    Place(list, ReferenceDayList, kReferenceDayList);
    list->setFont(font);
    WindowColoured(list);

    auto* real_time = new QCheckBox(QStringLiteral("Real-Time Mode"), client);
    Place(real_time, RealTimeModeBox, kRealTimeModeBox);
    real_time->setChecked(false);
    real_time->setFont(font);
    WindowColoured(real_time);
    real_time->setEnabled(false);
    connect(real_time, &QCheckBox::clicked, this,
            [] { DispatchEvent(EventKind::ControlEvent, RealTimeModeBox, kClicked); });
}

void MainWindow::BuildRanking() {
    auto label = [&](int id, const QString& text, int x, int row) {
        auto* edit = new QLineEdit(text, client);
        edit->setStyle(edit_style_);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        Place(edit, id, Box{x, RankingRowY(row), kLabelWidth, kLabelHeight});
        return edit;
    };
    for (int r = 0; r < kRankingRows; ++r) {
        label(FirstPairLabel + r, QStringLiteral("Pair%1").arg(r + 1), kPairLabelX, r);
    }
    for (int r = 0; r < kRankingRows; ++r) controls[FirstPairLabel + r]->setFont(font);
    for (int r = 0; r < kRankingRows; ++r) {
        label(FirstValueLabel + r, QStringLiteral("Price%1").arg(r + 1), kValueLabelX, r);
    }
    for (int r = 0; r < kRankingRows; ++r) controls[FirstValueLabel + r]->setFont(font);

    // Group separator, 1 pixel, up to but not including its end point.
    client->FillBlack(
        QRect(kSeparatorStart.x, kSeparatorStart.y, kSeparatorEnd.x - kSeparatorStart.x, 1));
}

void MainWindow::BuildSimulator() {
    auto button = [&](int id, const char* text, Box box) {
        auto* push = new QPushButton(QString::fromLatin1(text), client);
        Place(push, id, box);
        push->setFont(font);
        WindowColoured(push);
        connect(push, &QPushButton::clicked, this,
                [id] { DispatchEvent(EventKind::ControlEvent, id, kClicked); });
    };
    button(BuyButton, "Buy", kBuyButton);
    button(SellButton, "Sell", kSellButton);
    button(CloseButton, "Close", kCloseButton);
    button(ClearButton, "Clear", kClearButton);

    auto* profit = new QLineEdit(QStringLiteral("0"), client);
    profit->setStyle(edit_style_);
    profit->setAlignment(Qt::AlignCenter);
    Place(profit, ProfitBox, kProfitBox);
    profit->setFont(font);
    SetColours(profit, kBlack, kWindowColour);
    profit->setValidator(new FitsWidthValidator(profit));

    // Simulator frame, a 1-pixel outline, then its caption, whose opaque
    // background hides part of the top edge.
    const QRect frame(kSimulatorFrame.x, kSimulatorFrame.y, kSimulatorFrame.width,
                      kSimulatorFrame.height);
    client->FillBlack(QRect(frame.left(), frame.top(), frame.width(), 1));
    client->FillBlack(QRect(frame.left(), frame.bottom(), frame.width(), 1));
    client->FillBlack(QRect(frame.left(), frame.top(), 1, frame.height()));
    client->FillBlack(QRect(frame.right(), frame.top(), 1, frame.height()));
    client->DrawText(kSimulatorCaption.x, kSimulatorCaption.y, QStringLiteral("RT Trade Simulator"),
                     font);

    for (int id : {BuyButton, SellButton, CloseButton, ClearButton})
        controls[id]->setEnabled(false);
}

void MainWindow::BuildLogList() {
    log_model = new LogModel(this);
    // A table view rather than a tree: a tree lays out all its rows again
    // after each row inserted at the top, so adding a row would slow down
    // as the log grows; the table's cost stays flat.
    log_view = new LogView(client);
    log_view->setModel(log_model);
    log_view->setFrameShape(QFrame::NoFrame);
    log_view->setShowGrid(false);
    log_view->setWordWrap(false);
    log_view->setCornerButtonEnabled(false);
    log_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    log_view->setSelectionMode(QAbstractItemView::SingleSelection);
    log_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    log_view->verticalHeader()->hide();
    log_view->horizontalHeader()->setSectionsMovable(false);
    log_view->horizontalHeader()->setStretchLastSection(false);
    log_view->horizontalHeader()->setHighlightSections(false);
    log_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(log_view, LogList, kLogList);
    log_view->setFont(font);
    log_view->horizontalHeader()->setFont(font);
    // Every row one line of the list's font tall, like a report list.
    log_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    log_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 2);
    for (int column : {DateColumn, TimeColumn, DescriptionColumn}) {
        log_view->setColumnWidth(column, kLogColumnWidths[column]);
    }
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const char* text, int id, bool enabled, bool checkable,
                       bool checked) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setCheckable(checkable);
        action->setChecked(checked);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                [id] { DispatchEvent(EventKind::MenuPick, id, 0); });
        menu_items[id] = action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    item(file, "Print Window", PrintWindowItem, false, false, false);
    item(file, "Save Log", SaveLogItem, true, false, false);
    item(file, "Clear Log", ClearLogItem, true, false, false);
    item(file, "Quit", QuitItem, true, false, false);
    auto* timers_menu = new LogTimersMenu(QStringLiteral("Log Timers"), bar);
    bar->addMenu(timers_menu);
    for (const LogTimer& timer : kLogTimers) {
        item(timers_menu, timer.text, timer.menu_id, true, true,
             timer.menu_id == kFirstLogTimerItem);
    }
    QMenu* pairs = bar->addMenu(QStringLiteral("Pairs"));
    item(pairs, "Nordel Pairs", NordelPairsItem, false, false, false);
    item(pairs, "Halyard Original", HalyardOriginalItem, false, true, true);
    DrawGrayedMarksAsEnabled(pairs);
    // Menus are windows of their own: the window's grey does not reach them.
    for (QMenu* menu : {file, static_cast<QMenu*>(timers_menu), pairs}) UseReadableGrey(menu);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (allow_close) {
        event->accept();
        return;
    }
    // The close box only asks: the main loop ends and closes the window.
    event->ignore();
    DispatchEvent(EventKind::CloseRequest, 0, 0);
}

bool MainWindow::focusNextPrevChild(bool) {
    return false;
}  // Tab does not move the focus

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move ||
        event->type() == QEvent::Resize) {
        // 630 x 535 is the outer size: once a window manager has added its
        // frame, the client shrinks by it.
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame != applied_frame_ && frame.width() >= 0 && frame.height() >= 0) {
            applied_frame_ = frame;
            setFixedSize(QSize(kOuterWidth, kOuterHeight) - frame);
        }
    }
    return handled;
}

void BuildMainWindow() {
    if (the_window) return;
    the_window = new MainWindow();
    the_window->show();
}

void CloseMainWindow() {
    MainWindow* window = the_window.data();
    if (!window) return;
    window->allow_close = true;
    window->close();
    delete window;  // the controls and the window's timers go with it
}

QWidget* MainWindowWidget() {
    return the_window.data();
}

QWidget* ControlWidget(int id) {
    MainWindow* window = Window();
    if (!window || id < 0 || id >= static_cast<int>(window->controls.size())) return nullptr;
    return window->controls[id].data();
}

const QImage& ClientImage() {
    static const QImage empty;
    MainWindow* window = Window();
    return window ? window->client->Image() : empty;
}

}  // namespace halyard
