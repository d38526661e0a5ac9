// The simulated instrument's request handler, as its server feeds it:
// datagrams (plain or behind a MAC prefix) and bytes on the serial line cut
// by the request cutter, including block writes into its file system. The
// file system's root must confine every path: nothing may appear beside it.
//
// Input: instruments(1), then records of op(1) length(2) bytes(length).
// op bits 0-1: 0 a datagram, 1 serial bytes, 2 serial bytes and then a
//   silence on the line, 3 an instrument path resolved against the root;
// op bits 2-3 (datagrams): 0 unicast, 1 broadcast to every instrument,
//   2 broadcast to the MAC of instrument (next byte), 3 the prefix is the
//   record's first six bytes;
// op bit 4: the bytes go as they are, without a valid CRC appended.
#include <unistd.h>
#include <deque>

#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "link/crc.h"
#include "link/limits.h"
#include "link/registers.h"
#include "sim/identity.h"
#include "sim/instrument.h"
#include "sim/memory_read.h"
#include "sim/request_cutter.h"

namespace {

using namespace korvato;
using namespace korvato::sim;
namespace fs = std::filesystem;

class NullPrintSink : public PrintSink {
 public:
  void PrintDatagram(in_addr, const std::string&) override {}
  void PrintSerial(const std::string&) override {}
  void Log(const std::string&) override {}
};

// A folder of our own with the root inside it: whatever escapes the root
// shows up beside it.
struct Sandbox {
  Sandbox() {
    std::string templ = (fuzz::ScratchDir() / "korvato-fuzz-sim-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
    outer = templ;
    root = outer / "root";
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(outer, ec);
  }
  void Fresh() {
    fs::remove_all(root);
    fs::create_directory(root);
  }
  fs::path outer, root;
};

Sandbox& TheSandbox() {
  static Sandbox box;
  return box;
}

bool Inside(const fs::path& root, const fs::path& p) {
  const fs::path rel = p.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

void CheckConfined(const Sandbox& box) {
  for (const auto& e : fs::directory_iterator(box.outer)) FUZZ_CHECK(e.path().filename() == "root");
  for (const auto& e : fs::recursive_directory_iterator(box.root)) {
    FUZZ_CHECK(!e.is_symlink());
    FUZZ_CHECK(e.is_regular_file() || e.is_directory());
  }
}

// Every reply is one whole frame the desktop's receive buffer can hold.
void CheckReplies(const Outcome& out, uint8_t fn, bool prefixed) {
  for (const Bytes& r : out.replies) {
    const size_t skip = prefixed ? kMacPrefix : 0;
    FUZZ_CHECK(r.size() >= skip + 4 && r.size() < kReceiveArray);
    const uint8_t* f = r.data() + skip;
    const size_t n = r.size() - skip;
    FUZZ_CHECK(CheckFrame(f, n));
    FUZZ_CHECK(f[0] == kSlaveAddress);
    FUZZ_CHECK(f[1] == fn || f[1] == (fn | 0x80));
  }
}

bool WholeRequest(const uint8_t* d, size_t n) { return n >= 4 && RequestLength(d, n) == int(n) && CheckFrame(d, n); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  Sandbox& box = TheSandbox();
  box.Fresh();
  Options options;
  options.instruments = 1 + in.U8() % 3;
  options.luaTimeoutMs = 100;
  const FsRoot root(box.root);
  const TargetMemory memory;
  NullPrintSink sink;
  RequestCutter cutter;
  {
    std::deque<Instrument> instruments;
    for (int i = 0; i < options.instruments; ++i) instruments.emplace_back(i, options, root, memory, sink);
    Instrument& instrument = instruments.front();
    Origin udp, pty;
    pty.viaPty = true;
    auto serve = [&](const Bytes& req, const Origin& origin) {
      // Lua chunks are not run: the handler is what is fuzzed here.
      CheckReplies(instrument.Handle(req, origin), req[1], false);
    };
    Bytes frame;
    while (!in.empty()) {
      const uint8_t op = in.U8();
      const size_t length = in.U16();
      const unsigned route = (op >> 2) & 3;
      uint8_t target = 0;
      if ((op & 3) == 0 && route == 2) target = uint8_t(in.U8() % options.instruments);
      auto bytes = in.Bytes(length);
      frame.clear();
      if ((op & 3) == 0 && route == 1) frame.assign(kEveryInstrument.begin(), kEveryInstrument.end());
      if ((op & 3) == 0 && route == 2) {
        const MacPrefix mac = Identity(target, 0x7F000001, options.udpPort).Mac();
        frame.assign(mac.begin(), mac.end());
      }
      const size_t crcFrom = route == 3 ? std::min<size_t>(kMacPrefix, bytes.size()) : frame.size();
      frame.insert(frame.end(), bytes.begin(), bytes.end());
      if (!(op & 16) && (op & 3) != 3) AppendCrc(frame, route ? crcFrom : 0);

      switch (op & 3) {
        case 0:
          // One datagram is one request, plain or behind a MAC prefix.
          if (WholeRequest(frame.data(), frame.size())) {
            serve(frame, udp);
          } else if (frame.size() > kMacPrefix && WholeRequest(frame.data() + kMacPrefix, frame.size() - kMacPrefix)) {
            MacPrefix prefix;
            std::copy(frame.begin(), frame.begin() + kMacPrefix, prefix.begin());
            const Bytes request(frame.begin() + kMacPrefix, frame.end());
            Outcome out;
            for (Instrument& each : instruments)
              if (auto r = each.HandleBroadcast(prefix, request, udp)) out.replies.push_back(std::move(*r));
            CheckReplies(out, request[1], true);
            FUZZ_CHECK(out.replies.size() <= size_t(options.instruments));
          }
          break;
        case 1:
        case 2:
          cutter.Feed(frame.data(), frame.size());
          while (auto req = cutter.Next()) serve(*req, pty);
          if ((op & 3) == 2) {
            while (cutter.Pending()) {
              cutter.SkipByte();
              while (auto req = cutter.Next()) serve(*req, pty);
            }
          }
          break;
        case 3: {
          const std::string path(bytes.begin(), bytes.end());
          if (auto host = root.Resolve(path)) FUZZ_CHECK(*host == box.root || Inside(box.root, *host));
          break;
        }
      }
    }
  }
  CheckConfined(box);
  return 0;
}
