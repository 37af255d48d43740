// Building, running and closing the main window.
#pragma once

class QWidget;
class QImage;

namespace halyard {

// Builds the main window with every control, its fixed drawing and its
// menus, and shows it at the top-left corner of the screen.
void BuildMainWindow();

// Closes and destroys the main window; its timers end with it.
void CloseMainWindow();

// Waits until at least one event is queued, then hands every queued event
// to the dispatcher and returns when the queue is empty.
void WaitAndDispatch();

// Whether a display can be opened for the window; false with a one-line
// explanation on standard error when none can.
bool DisplayAvailable();

// Treats SIGTERM and SIGINT as a close request.
void InstallCloseSignals();

// For tests and tools: the window (nullptr when it does not exist), a
// control by id, and the persistent drawing of the client area.
QWidget* MainWindowWidget();
QWidget* ControlWidget(int id);
const QImage& ClientImage();

}  // namespace halyard
