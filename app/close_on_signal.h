#pragma once
// SIGINT and SIGTERM close a window through its normal close path, so that
// settings are saved as on a click of the close box.
class QWidget;

namespace korvato {

// Holds SIGINT and SIGTERM back from the start of main(), before any thread
// exists, so that one arriving while the windows are still being built waits
// for the handlers instead of ending the program without its close path.
void HoldTerminationSignals();

// Installs the handlers and lets held signals through; call once, from the
// GUI thread.
bool CloseOnTerminationSignals(QWidget* window);

}  // namespace korvato
