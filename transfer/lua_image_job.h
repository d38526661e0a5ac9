#pragma once
// States 300–303: one Lua image to the instrument in blocks of 1024 bytes,
// kind 0 to store it, kind 1 to run it.
#include <memory>

#include "link/worker.h"
#include "payloads.h"

namespace korvato {

enum LuaImageState : uint32_t {
  kLuaStart = kLuaImageStates.first,
  kLuaSend = 301,
  kLuaWait = 302,
  kLuaDone = 303,
};
static_assert(kLuaImageStates.Holds(kLuaDone), "the job's states stay in its range");

class LuaImageJob : public JobMachine {
 public:
  void Step(Worker& worker) override;

 private:
  void End(Worker& w, JobResult result);

  std::shared_ptr<const LuaImagePayload> job_;
  uint32_t offset_ = 0;
  uint32_t chunk_ = 0;
};

}  // namespace korvato
