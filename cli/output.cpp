#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace korvato::cli {

double jsonNumber(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(f));
  return std::strtod(buf, nullptr);
}

Output::Output(bool json) : json_(json), terminal_(!json && isatty(STDOUT_FILENO)) {}

void Output::line(const std::string& human) {
  if (json_) return;
  endProgress();
  std::fputs(human.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::document(const nlohmann::json& j) {
  if (!json_) return;
  std::fputs(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::error(const std::string& message) {
  endProgress();
  std::fprintf(stderr, "korvato-cli: %s\n", message.c_str());
  document({{"ok", false}, {"error", message}});
}

void Output::progress(const std::string& label, int percent) {
  if (!terminal_) return;
  percent = std::clamp(percent, 0, 100);
  if (percent == shown_) return;
  shown_ = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '.');
  std::fprintf(stdout, "\r%s [%s] %3d%%", label.c_str(), bar.c_str(), percent);
  std::fflush(stdout);
}

void Output::endProgress() {
  if (shown_ < 0) return;
  shown_ = -1;
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace korvato::cli
