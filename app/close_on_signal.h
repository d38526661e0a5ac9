#pragma once
// SIGINT and SIGTERM close a window through its normal close path, so that
// settings are saved as on a click of the close box.
class QWidget;

namespace korvato {

// Installs the handlers; call once, from the GUI thread.
bool CloseOnTerminationSignals(QWidget* window);

}  // namespace korvato
