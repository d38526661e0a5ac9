#pragma once
// The four transfer jobs, ready to attach to the worker, and the two stops
// the windows call ("终止传输", "终止升级").
#include "file_job.h"
#include "lua_image_job.h"
#include "payloads.h"
#include "platform.h"
#include "readback_job.h"
#include "upgrade_job.h"

namespace korvato {

struct TransferJobs {
  TransferJobs(FileAccess& files, SerialControl& serial, TextCodec& codec)
      : file(files, codec), readback(files), upgrade(serial) {}

  void Attach(Worker& worker);

  LuaImageJob lua;
  FileJob file;
  ReadbackJob readback;
  UpgradeJob upgrade;
};

// "终止传输": ends any job at once (mailbox and state cleared). Call on the
// link thread, between worker steps.
void StopTransfer(Worker& worker);
// "终止升级": the worker goes idle.
void StopUpgrade(Worker& worker);

}  // namespace korvato
