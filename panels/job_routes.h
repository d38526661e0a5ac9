#pragma once
// Where the windows show a job's texts: the settings page the upgrade's
// (its status and time labels, its log box), the programmer window the file
// transfer's and the read-back's (status label, log box, progress bar), the
// Lua page every job's but the upgrade's (its output box). Each window takes
// the lines of its own boxes; the job tests record all of them.
#include <QString>
#include <vector>

#include "link/events.h"

namespace korvato {

enum class JobBox {
  UpgradeLabel,   // LabelUpgrade
  UpgradeTime,    // LabelUPDTime
  UpgradeLog,     // the settings page's log box (Memo1)
  TransferLabel,  // LabelTransFile
  TransferLog,    // the programmer window's log box
  TransferBar,    // its progress bar: `percent`
  LuaOutput,      // MemoLuaOut
};

struct JobLine {
  JobBox box;
  QString text;
  int percent = 0;
};

// The lines `event` puts into the boxes, in their order (none for an event
// that is not a job's). `fileLog`: the programmer window's file-log box is
// checked, so each entry's detail line shows in the Lua output too.
std::vector<JobLine> RouteJobEvent(const LinkEvent& event, bool fileLog);

}  // namespace korvato
