// The floor of start-up: a program that builds the same window with the same
// widgets, font, places and menus, loads nothing, and ends once the window
// has been painted for the first time.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdlib>

#include "first_paint.h"

namespace {

// Qt lays nothing out here: the widgets are children of `client` with fixed coordinates measured
// from its top left corner. Parents own what is created with new, so destroying the window frees
// it all.
void BuildWindow(QMainWindow& window) {
    window.setWindowTitle(
        QStringLiteral("Halyard IA Monitor/Simulator (Original) v14a.0 by Varkonen"));
    // The substitutes are used when no family called Ariel is installed.
    QFont::insertSubstitutions(QStringLiteral("Ariel"),
                               {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    QFont font(QStringLiteral("Ariel"));
    font.setPointSize(8);
    font.setWeight(QFont::Bold);

    auto* client = new QWidget(&window);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(204, 204, 153));
    palette.setColor(QPalette::Base, QColor(204, 204, 153));
    client->setPalette(palette);
    // A plain child widget does not paint its Window colour by itself; without this the background
    // set above would not show.
    client->setAutoFillBackground(true);
    window.setCentralWidget(client);

    auto* caption = new QLabel(QStringLiteral("Reference Day:"), client);
    caption->setGeometry(15, 15, 98, 16);
    auto* list = new QComboBox(client);
    list->setGeometry(15, 30, 108, 20);
    list->setFont(font);
    auto* real_time = new QCheckBox(QStringLiteral("Real-Time Mode"), client);
    real_time->setGeometry(178, 30, 125, 20);
    real_time->setFont(font);
    real_time->setEnabled(false);
    // Rows are 24 pixels apart and 20 high, so the last starts at 140 + 24 * 13 = 452. Both
    // columns of a row show the same text.
    for (int r = 0; r < 14; ++r) {
        for (int column = 0; column < 2; ++column) {
            auto* edit = new QLineEdit(QStringLiteral("Pair%1").arg(r + 1), client);
            edit->setReadOnly(true);
            edit->setAlignment(Qt::AlignCenter);
            edit->setGeometry(column == 0 ? 25 : 110, 140 + 24 * r, 70, 20);
            edit->setFont(font);
        }
    }
    const char* buttons[] = {"Buy", "Sell", "Close", "Clear"};
    const QRect places[] = {
        {210, 140, 70, 20}, {210, 163, 70, 20}, {288, 140, 70, 20}, {364, 140, 70, 20}};
    for (int b = 0; b < 4; ++b) {
        auto* push = new QPushButton(QString::fromLatin1(buttons[b]), client);
        push->setGeometry(places[b]);
        push->setFont(font);
        push->setEnabled(false);
    }
    auto* profit = new QLineEdit(QStringLiteral("0"), client);
    profit->setAlignment(Qt::AlignCenter);
    profit->setGeometry(288, 194, 70, 20);
    profit->setFont(font);

    // setModel does not take ownership, so the window is the model's parent. The model is set
    // before the column widths because the header has no columns to size until then; 75 + 60 + 265
    // = 400 fits the view's 410.
    auto* model = new QStandardItemModel(0, 3, &window);
    model->setHorizontalHeaderLabels({"Date", "Time", "Description"});
    auto* log = new QTableView(client);
    log->setModel(model);
    log->setShowGrid(false);
    log->verticalHeader()->hide();
    log->setGeometry(200, 244, 410, 228);
    log->setFont(font);
    log->setColumnWidth(0, 75);
    log->setColumnWidth(1, 60);
    log->setColumnWidth(2, 265);

    const char* menus[3][6] = {
        {"&File", "Print Window", "Save Log", "Clear Log", "Quit", nullptr},
        {"Log Timers", "60 minutes", "30 minutes", "15 minutes", "10 minutes", "5 minutes"},
        {"Pairs", "Nordel Pairs", "Halyard Original", nullptr}};
    for (const auto& menu : menus) {
        QMenu* drop_down = window.menuBar()->addMenu(QString::fromLatin1(menu[0]));
        // The second menu fills its six places and has no null at the end, so the bound is tested
        // before the pointer; the other two stop at nullptr.
        for (int i = 1; i < 6 && menu[i]; ++i) {
            drop_down->addAction(QString::fromLatin1(menu[i]))->setCheckable(true);
        }
    }
    window.setFixedSize(630, 535);
    window.move(0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before QApplication is built, because its constructor removes the arguments it
    // recognises from argc and argv.
    const long long start = halyard::bench::StartNs(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    bool running = true;
    {
        QMainWindow window;
        BuildWindow(window);
        window.show();
        // The callback holds `running` by reference, so that flag is declared outside the block.
        // The watch is destroyed before the window, and both before the QApplication.
        halyard::bench::FirstPaintWatch watch(start, [&running] { running = false; });
        watch.Watch(&window);
        while (running) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    halyard::bench::PrintPeakMemory();
    return 0;
}
