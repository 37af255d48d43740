// The main window's Qt classes; private to the display layer.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <map>
#include <vector>

#include "display/display.h"
#include "display/ids.h"
#include "ui/log_model.h"

class QFocusEvent;
class QKeyEvent;
class QTableView;
class QWheelEvent;

namespace halyard {

inline QColor ToQColor(Rgb rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Shows a control's text in one colour on a background of another. The text
// colour holds while the control is enabled; a disabled one keeps the
// window's grayed text, so that it shows it cannot be used.
void SetColours(QWidget* widget, Rgb text, Rgb background);

// The client area: holds the controls and shows the persistent drawing.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(QWidget* parent);
    // The drawing at the widget's device pixel ratio (one image pixel per
    // window pixel at scale 1).
    QImage& Image() { return image_; }
    // Fills a box with black: the fixed lines and frames are 1 pixel wide
    // boxes, so they stay whole device pixels at any scale.
    void FillBlack(const QRect& box);
    // Draws a line of text with its top-left corner at (x, y), opaque: the
    // text's whole cell is painted in the window colour first.
    void DrawText(int x, int y, const QString& text, const QFont& font);
    // Paints a box in the window colour, then (when the colour is valid) a
    // round dot of the diameter centred in it.
    void DrawDot(const QRect& box, const QColor& colour, qreal diameter);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // One drawing on the image, kept so that the image can be drawn again
    // at another device pixel ratio (the window moved to another screen).
    struct Drawing {
        QRect cell;  // the box filled, or the text's opaque cell
        QString text;
        QFont font;
        int ascent = 0;  // a text's baseline below the top of its cell
        bool is_text = false;
        bool is_dot = false;  // a box in the window colour with a dot in it
        QColor dot;           // the dot's colour; invalid for none
        qreal diameter = 0;
    };
    void Paint(const Drawing& drawing);
    // update() of a box, unless it lies within one marked since the last paint.
    void Update(const QRect& box);
    // Makes the image anew at the widget's device pixel ratio and draws
    // everything on it again, in the order first drawn.
    void Remake(qreal ratio);
    // The width of a text in a font. Measuring means shaping the text, and
    // the status lines bring the same texts back tick after tick, so the
    // widths of the last few texts are kept.
    int TextWidth(const QString& text, const QFont& font);

    // Everything drawn on the window stays here and is repainted from here.
    QImage image_;
    // What the image shows; a drawing wholly covered by a later one is
    // dropped, so the status lines drawn every second do not pile up.
    std::vector<Drawing> drawings_;
    // The boxes marked for repainting since the last paint event.
    std::vector<QRect> pending_updates_;
    QFont measured_font_;
    QHash<QString, int> widths_;
};

// The Reference Day list: a drop-down list that reports a user's change of
// selection, and opens to exactly the height the control allows.
class ReferenceDayBox : public QComboBox {
  public:
    explicit ReferenceDayBox(QWidget* parent);
    void showPopup() override;

  protected:
    // In the opened list Up, Down, Page Up, Page Down, Home and End each
    // choose an entry, as they do in the closed field, and so does typing
    // the beginning of an entry; the mouse only marks one until it is
    // clicked. Return and Escape only close the list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wheel over the closed field steps through the entries only while
    // the field has the keyboard focus, as Up and Down do: one step per
    // notch, 120 units of the wheel's angle, however finely a touchpad
    // splits them. Without the focus it does nothing, to the field or to
    // anything behind it.
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // The wheel's turn since its last step, less than a notch either way.
    int wheel_angle_ = 0;
    // Reports a choice that changes the selection.
    void Choose(int index);
    // The opened list's colours, scroll bar and key handling, set once.
    void PreparePopup();
    bool popup_prepared_ = false;
    // The entry a key steps to from the marked one; -1 for other keys.
    int SteppedRow(int key) const;
    // Whether a key types a character (no Ctrl, Alt or Meta with it).
    static bool IsTyped(const QKeyEvent& key);
    int last_index_ = -1;
};

class MainWindow : public QMainWindow {
  public:
    MainWindow();

    ClientArea* client = nullptr;
    LogModel* log_model = nullptr;
    QTableView* log_view = nullptr;
    std::array<QPointer<QWidget>, kControlIdLimit> controls{};
    std::map<int, QAction*> menu_items;
    std::map<int, QTimer*> timers;
    QFont font;
    bool allow_close = false;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

  private:
    // The controls and the fixed drawing, one area after another: the
    // Reference Day caption, list and Real-Time Mode box; the ranking's
    // labels and separator; the simulator's buttons, profit box and frame;
    // the log list.
    void BuildControls();
    void BuildReferenceDayControls();
    void BuildRanking();
    void BuildSimulator();
    void BuildLogList();
    void BuildMenus();
    // Puts a control at its place and enters it in the table of controls.
    void Place(QWidget* widget, int id, layout::Box box);
    QSize applied_frame_{0, 0};
    QStyle* edit_style_ = nullptr;  // the edit boxes' sunken edge
};

// Set once SIGTERM or SIGINT has asked the program to end: from then on no
// message box waits for an answer.
extern bool close_signal_received;

// The window while it exists.
MainWindow* Window();

}  // namespace halyard
