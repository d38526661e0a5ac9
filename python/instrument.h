#pragma once
// One instrument for a script: its link (the command line's session) kept
// open between calls, the register requests on it, and the whole commands
// run through the command line's cores. Used from the thread that opened it.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture_result.h"
#include "cli/capture_setup.h"
#include "cli/connection.h"
#include "cli/session.h"
#include "kept_report.h"

namespace korvato::python {

class Instrument {
 public:
  explicit Instrument(const cli::Connection& c);
  ~Instrument();

  const cli::Connection& connection() const { return connection_; }
  void Close();
  bool closed() const { return !session_; }

  std::vector<uint16_t> ReadWords(uint16_t start, uint16_t count);
  void WriteWords(uint16_t start, const std::vector<uint16_t>& words);
  void Coil(uint16_t coil, bool level);
  std::shared_ptr<CaptureResult> Capture(const cli::CaptureSetup& s);
  // A subcommand of the command line on this instrument.
  Kept Command(const std::vector<std::string>& args, bool transfer = false);

 private:
  cli::Session& session();
  Completion Transact(Request r, const std::string& what);

  cli::Connection connection_;
  Kept kept_;
  KeptReport report_{kept_};
  std::thread::id owner_;
  std::unique_ptr<cli::Session> session_;
};

}  // namespace korvato::python
