#include "transfer_jobs.h"

namespace korvato {

void TransferJobs::Attach(Worker& w) {
  w.SetLuaImageJob(&lua);
  w.SetFileJob(&file);
  w.SetReadbackJob(&readback);
  w.SetUpgradeJob(&upgrade);
}

void StopTransfer(Worker& w) { w.CancelJob(true); }

void StopUpgrade(Worker& w) { w.CancelJob(false); }

}  // namespace korvato
