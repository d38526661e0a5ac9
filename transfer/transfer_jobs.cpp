#include "transfer_jobs.h"

namespace korvato {

void TransferJobs::Attach(Worker& w) {
  w.SetLuaImageJob(&lua);
  w.SetFileJob(&file);
  w.SetReadbackJob(&readback);
  w.SetUpgradeJob(&upgrade);
}

void StopTransfer(Worker& w) {
  w.mailbox().Clear();
  w.SetState(kIdle);
  w.sink().Log(LogBox::MemoLuaOut, "传输已终止.");
}

void StopUpgrade(Worker& w) {
  w.SetState(kIdle);
  w.sink().Log(LogBox::MainMemo1, "升级已终止");
}

}  // namespace korvato
