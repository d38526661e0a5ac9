#pragma once
// The application's windows, created in this order and living for the whole
// run: the main window, the calibration window, the programmer window and
// the communication host. main() and the tests build the same set.
#include <QString>

#include "calibration/tformcalib.h"
#include "comm/tformtcp.h"
#include "programmer/tformprog.h"
#include "tform1.h"

namespace korvato {

struct AppWindows {
  explicit AppWindows(const QString& configDir) : form1(configDir), calib(), prog(configDir), tcp() {
    form1.Connect(tcp, calib, prog);
  }
  TForm1 form1;
  TFormCalib calib;
  TFormProg prog;
  TFormTcp tcp;
};

}  // namespace korvato
