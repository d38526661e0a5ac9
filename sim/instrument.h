#pragma once
// One simulated instrument: the register model, the boot loader, the file
// system, the target memory and the Lua state behind the request
// dispatcher. A run may hold several, each with its own identity.
#include <netinet/in.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "block_writes.h"
#include "bootloader.h"
#include "fs_root.h"
#include "identity.h"
#include "link/frame.h"
#include "lua_runner.h"
#include "memory_read.h"
#include "options.h"
#include "registers_model.h"

namespace korvato::sim {

struct Origin {
  bool viaPty = false;
  sockaddr_in peer{};  // the UDP sender
};

// What a request produced: the replies to send (several for a search), and
// work to do once they are on their way.
struct Outcome {
  std::vector<Bytes> replies;
  std::function<void()> after;
  std::string summary;  // for the request log
};

// Where printed text goes; implemented by the server that owns the sockets.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual void PrintDatagram(in_addr to, const std::string& bytes) = 0;
  virtual void PrintSerial(const std::string& bytes) = 0;
  virtual void Log(const std::string& line) = 0;
};

class Instrument : public LuaHost {
 public:
  // Instrument `index` of the run (its MAC and address count up from it).
  Instrument(int index, const Options& options, const FsRoot& fs, const TargetMemory& memory, PrintSink& sink);
  ~Instrument() override;

  // A request without prefix, whole and with a good CRC.
  Outcome Handle(const Bytes& request, const Origin& origin);
  // A broadcast request: its MAC prefix and the frame after it. The reply,
  // behind this instrument's MAC, when the prefix names it.
  std::optional<Bytes> HandleBroadcast(const MacPrefix& prefix, const Bytes& frame, const Origin& origin);

  void StopLua();

  // LuaHost
  void Print(const PrintTarget& target, const std::string& bytes) override;
  bool ReadRegister(uint16_t reg, uint16_t& value) override;
  bool WriteRegister(uint16_t reg, uint16_t value) override;
  bool WriteCoil(uint16_t coil, bool level) override;
  void Log(const std::string& line) override { sink_.Log(line); }

 private:
  Outcome Dispatch(const Bytes& req, const Origin& origin);
  Bytes ReadHolding(const Bytes& req);
  Bytes WriteSingle(const Bytes& req);
  Bytes WriteMultiple(const Bytes& req);
  Bytes ReadCoils(const Bytes& req);
  Bytes WriteCoil(const Bytes& req);
  Bytes WriteCoilsReq(const Bytes& req);
  Outcome BlockWrite(const Bytes& req, const Origin& origin);
  Outcome LuaCommand(const Bytes& req, const Origin& origin);
  Bytes MemoryRead(const Bytes& req);
  Bytes FileRecord(const Bytes& req);
  uint8_t WriteSystem(uint16_t reg, std::span<const uint16_t> values);
  PrintTarget TargetFor(const Origin& origin) const;

  const Options& options_;
  const FsRoot& fs_;
  const TargetMemory& memory_;
  PrintSink& sink_;
  std::mutex mu_;  // the request path and the Lua thread share the model
  Identity identity_;
  RegisterModel model_;
  Bootloader boot_;
  BlockWriter blocks_;
  in_addr lastUdpPeer_{htonl(INADDR_LOOPBACK)};
  std::unique_ptr<LuaRunner> lua_;
};

}  // namespace korvato::sim
