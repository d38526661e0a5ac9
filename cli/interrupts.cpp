#include <atomic>
#include <csignal>
#include <functional>

#include "commands.h"

namespace korvato::cli {
namespace {
std::atomic<bool> gInterrupted{false};
void onSignal(int) { gInterrupted = true; }
thread_local std::function<bool()> tInterruptCheck;
}  // namespace

bool interrupted() { return gInterrupted.load() || (tInterruptCheck && tInterruptCheck()); }

void SetInterruptCheck(std::function<bool()> check) { tInterruptCheck = std::move(check); }

void watchInterrupts() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}

}  // namespace korvato::cli
