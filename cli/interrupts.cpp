#include <atomic>
#include <csignal>

#include "commands.h"

namespace korvato::cli {
namespace {
std::atomic<bool> gInterrupted{false};
void onSignal(int) { gInterrupted = true; }
}  // namespace

bool interrupted() { return gInterrupted.load(); }

void watchInterrupts() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}

}  // namespace korvato::cli
