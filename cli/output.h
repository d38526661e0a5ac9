#pragma once
// What the user reads. A command reports through a Report: result lines,
// the log lines of a job, a progress bar and its JSON result. For one
// instrument (Output): results on stdout (one JSON document a line with
// --json), a job's log, remarks and the progress bar on stderr; errors on
// stderr, and in JSON mode also on stdout as {"ok":false,"error":…,"log":[…]}
// so a script parsing stdout sees them. --quiet leaves out the log, remarks
// and the bar.
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korvato::cli {

// A float as its shortest decimal, so JSON shows 3.3 and not 3.2999999523.
double JsonNumber(float f);

class Report {
 public:
  virtual ~Report() = default;
  virtual bool Json() const = 0;
  // A result line (a reading, what was stored, a print of the instrument).
  virtual void Line(const std::string& text) = 0;
  // A line of a job's log (its stages and entries), kept for the result.
  virtual void Log(const std::string& text) = 0;
  // A line the instrument printed: shown as a result and kept with the log.
  virtual void Printed(const std::string& text) { Log(text); }
  // A remark on stderr that is no failure.
  virtual void Note(const std::string& text) = 0;
  // A frame trace line on stderr; may come from the link thread.
  virtual void Trace(const std::string& text) = 0;
  virtual void Progress(const std::string& label, int percent) = 0;
  // The command's result (with --json; one a reading for measure --watch).
  virtual void Document(const nlohmann::json& j) = 0;
  virtual const std::vector<std::string>& LogLines() const = 0;
};

// The lines at the bottom of the terminal of stderr that are redrawn in place
// (a progress bar, or one line a target), with every other line printed
// above them.
// Without a terminal it draws nothing and prints the lines as they come.
// Safe to call from several threads.
class StatusBoard {
 public:
  explicit StatusBoard(bool draw);
  bool Draws() const { return draw_; }
  // Row `row` now reads `text` (the board grows to hold it).
  void Set(size_t row, const std::string& text);
  void Print(const std::string& text, std::FILE* to = stdout);
  // The board stays as drawn; what comes next starts below it.
  void Close();

 private:
  void Erase();
  void Draw();

  std::mutex mu_;
  const bool draw_;
  std::vector<std::string> rows_;
  size_t drawn_ = 0;
};

// "label [#######.................]  35%"
std::string ProgressBar(const std::string& label, int percent);

class Output : public Report {
 public:
  explicit Output(bool json, bool quiet = false);
  bool Json() const override { return json_; }

  void Line(const std::string& text) override;
  void Log(const std::string& text) override;
  // What the instrument printed is data: on stdout, kept with the log.
  void Printed(const std::string& text) override;
  void Note(const std::string& text) override;
  void Trace(const std::string& text) override { board_.Print(text, stderr); }
  void Progress(const std::string& label, int percent) override;
  void Document(const nlohmann::json& j) override;
  const std::vector<std::string>& LogLines() const override { return log_; }

  // `details` (what did get done) join the JSON error document.
  void Error(const std::string& message, const nlohmann::json& details = nlohmann::json::object());
  // The bar stays at its last state; later lines go below it.
  void EndProgress();
  StatusBoard& Board() { return board_; }

 private:
  bool json_;
  bool quiet_;
  StatusBoard board_;
  int shown_ = -1;
  std::vector<std::string> log_;
};

}  // namespace korvato::cli
