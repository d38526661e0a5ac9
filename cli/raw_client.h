#pragma once
// One request, one reply, for the raw register commands. The mailbox path
// decodes only the blocks the windows read and drops exception replies; a
// register tool has to show any register and say why the instrument refused.
// Frames come from the link's encoders and are checked with its CRC.
#include <memory>
#include <string>

#include "connection.h"
#include "link/bytes.h"

namespace korvato::cli {

struct RawReply {
  Bytes frame;            // the whole reply, CRC included
  uint8_t exception = 0;  // the exception code of a refused request, else 0
};

class RawClient {
 public:
  virtual ~RawClient() = default;
  // Throws Failure when the port cannot be opened.
  static std::unique_ptr<RawClient> open(const Connection& c);

  // Sends `request` and waits for the reply of function `fn` that is
  // `length` bytes long (or its exception reply). Throws Failure on time-out.
  RawReply transact(const Bytes& request, uint8_t fn, size_t length);

 protected:
  explicit RawClient(const Connection& c) : connection_(c) {}
  virtual void send(const Bytes& frame) = 0;
  // Appends what arrived within `ms` to `into`; false when nothing came.
  virtual bool receive(Bytes& into, int ms) = 0;
  const Connection connection_;
};

// Looks for the reply at the front of `buffer`, dropping bytes that cannot
// start it (serial noise, Lua print text). True when `out` was filled.
bool cutReply(Bytes& buffer, uint8_t fn, size_t length, RawReply& out);

// A short text for a Modbus exception code.
std::string exceptionText(uint8_t code);

}  // namespace korvato::cli
