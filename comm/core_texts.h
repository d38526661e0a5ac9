#pragma once
// The words for what the protocol core reports: job stages and results, link
// faults, exception replies. The one place these texts are named, each with
// its arguments, so the catalogue translates them; a page decides where they
// are shown (its status label, its log box).
#include <QCoreApplication>
#include <QList>
#include <QString>

#include "link/events.h"

namespace korvato {

// One line for the user: `status` goes to the job's status label, `log` to
// its log box; `detail` lines go to the log only while the page shows each
// entry's details (the programmer window's file log).
struct ShownText {
  QString text;
  bool status = false;
  bool log = false;
  bool detail = false;
};

class CoreTexts {
  Q_DECLARE_TR_FUNCTIONS(CoreTexts)

 public:
  static QList<ShownText> Show(const JobStage& stage);
  static QList<ShownText> Show(const JobFinished& finished);

  // Percent of a job's progress (0 when the total is 0).
  static int Percent(const JobProgress& p);
  // The upgrade's progress and timer labels.
  static QString UpgradeProgress(const JobProgress& p);
  static QString UpgradeTime(const JobProgress& p);

  static QString Fault(LinkFault fault);
  // An exception reply to a request of `function`.
  static QString Exception(uint8_t function);
  static QString ReadbackSizeRefused();
  // The stop buttons' log lines.
  static QString TransferStopped();
  static QString UpgradeStopped();
  // Elapsed milliseconds as seconds with three decimals.
  static QString Seconds(uint32_t ms);
};

}  // namespace korvato
