#include "output.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace korvato::cli {
namespace {

// Board rows longer than the terminal would wrap and break the redraw.
size_t TerminalWidth() {
#ifndef _WIN32
  winsize w{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
#endif
  return 80;
}

// Cuts at a character boundary of UTF-8 (each character counted as one
// column; the board's texts are ASCII but for file names).
std::string Fitted(const std::string& s, size_t columns) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((uint8_t(s[i]) & 0xC0) == 0x80) continue;
    if (++chars > columns) return s.substr(0, i);
  }
  return s;
}

}  // namespace

double JsonNumber(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(f));
  return std::strtod(buf, nullptr);
}

std::string ProgressBar(const std::string& label, int percent) {
  percent = std::clamp(percent, 0, 100);
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::string bar(size_t(filled), '#');
  bar.append(size_t(kWidth - filled), '.');
  char pc[8];
  std::snprintf(pc, sizeof pc, "%3d%%", percent);
  return label + " [" + bar + "] " + pc;
}

StatusBoard::StatusBoard(bool draw) : draw_(draw) {}

// The cursor sits at the start of the line below the board.
void StatusBoard::Erase() {
  if (drawn_ == 0) return;
  std::fprintf(stderr, "\r\x1b[%zuA\x1b[J", drawn_);
  drawn_ = 0;
}

void StatusBoard::Draw() {
  const size_t width = TerminalWidth() - 1;
  for (const std::string& row : rows_) std::fprintf(stderr, "%s\x1b[K\n", Fitted(row, width).c_str());
  drawn_ = rows_.size();
  std::fflush(stderr);
}

void StatusBoard::Set(size_t row, const std::string& text) {
  if (!draw_) return;
  std::lock_guard lock(mu_);
  if (row >= rows_.size()) rows_.resize(row + 1);
  if (rows_[row] == text && drawn_ == rows_.size()) return;
  rows_[row] = text;
  Erase();
  Draw();
}

void StatusBoard::Print(const std::string& text, std::FILE* to) {
  std::lock_guard lock(mu_);
  if (draw_) Erase();
  std::fflush(stdout);
  std::fflush(stderr);
  std::fputs(text.c_str(), to);
  std::fputc('\n', to);
  std::fflush(to);
  if (draw_) Draw();
}

void StatusBoard::Close() {
  std::lock_guard lock(mu_);
  rows_.clear();
  drawn_ = 0;
}

Output::Output(bool json, bool quiet) : json_(json), quiet_(quiet), board_(!json && !quiet && isatty(STDERR_FILENO)) {}

void Output::Line(const std::string& text) {
  if (!json_) board_.Print(text);
}

// Data on stdout; how a job goes is told on stderr.
void Output::Log(const std::string& text) {
  log_.push_back(text);
  if (!json_ && !quiet_) board_.Print(text, stderr);
}

void Output::Printed(const std::string& text) {
  log_.push_back(text);
  Line(text);
}

void Output::Note(const std::string& text) {
  if (!quiet_) board_.Print("korvato-cli: " + text, stderr);
}

void Output::Progress(const std::string& label, int percent) {
  if (!board_.Draws()) return;
  percent = std::clamp(percent, 0, 100);
  if (percent == shown_) return;
  shown_ = percent;
  board_.Set(0, ProgressBar(label, percent));
}

void Output::Document(const nlohmann::json& j) {
  if (!json_) return;
  std::fputs(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::Error(const std::string& message, const nlohmann::json& details) {
  EndProgress();
  board_.Print("korvato-cli: " + message, stderr);
  nlohmann::json j{{"ok", false}, {"error", message}};
  if (!log_.empty()) j["log"] = log_;
  for (const auto& [key, value] : details.items())
    if (!j.contains(key)) j[key] = value;
  Document(j);
}

void Output::EndProgress() {
  shown_ = -1;
  board_.Close();
}

}  // namespace korvato::cli
