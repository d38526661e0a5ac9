#include "transfer_jobs.h"

namespace korvato {

void TransferJobs::Attach(Worker& w) {
  w.SetJob(JobKind::LuaImage, &lua);
  w.SetJob(JobKind::FileTransfer, &file);
  w.SetJob(JobKind::Readback, &readback);
  w.SetJob(JobKind::Upgrade, &upgrade);
}

void StopTransfer(Worker& w) { w.CancelJob(true); }

void StopUpgrade(Worker& w) { w.CancelJob(false); }

}  // namespace korvato
