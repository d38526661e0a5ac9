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
double jsonNumber(float f);

class Report {
 public:
  virtual ~Report() = default;
  virtual bool json() const = 0;
  // A result line (a reading, what was stored, a print of the instrument).
  virtual void line(const std::string& text) = 0;
  // A line of a job's log (its stages and entries), kept for the result.
  virtual void log(const std::string& text) = 0;
  // A line the instrument printed: shown as a result and kept with the log.
  virtual void printed(const std::string& text) { log(text); }
  // A remark on stderr that is no failure.
  virtual void note(const std::string& text) = 0;
  // A frame trace line on stderr; may come from the link thread.
  virtual void trace(const std::string& text) = 0;
  virtual void progress(const std::string& label, int percent) = 0;
  // The command's result (with --json; one a reading for measure --watch).
  virtual void document(const nlohmann::json& j) = 0;
  virtual const std::vector<std::string>& logLines() const = 0;
};

// The lines at the bottom of the terminal of stderr that are redrawn in place
// (a progress bar, or one line a target), with every other line printed
// above them.
// Without a terminal it draws nothing and prints the lines as they come.
// Safe to call from several threads.
class StatusBoard {
 public:
  explicit StatusBoard(bool draw);
  bool draws() const { return draw_; }
  // Row `row` now reads `text` (the board grows to hold it).
  void set(size_t row, const std::string& text);
  void print(const std::string& text, std::FILE* to = stdout);
  // The board stays as drawn; what comes next starts below it.
  void close();

 private:
  void erase();
  void draw();

  std::mutex mu_;
  const bool draw_;
  std::vector<std::string> rows_;
  size_t drawn_ = 0;
};

// "label [#######.................]  35%"
std::string progressBar(const std::string& label, int percent);

class Output : public Report {
 public:
  explicit Output(bool json, bool quiet = false);
  bool json() const override { return json_; }

  void line(const std::string& text) override;
  void log(const std::string& text) override;
  // What the instrument printed is data: on stdout, kept with the log.
  void printed(const std::string& text) override;
  void note(const std::string& text) override;
  void trace(const std::string& text) override { board_.print(text, stderr); }
  void progress(const std::string& label, int percent) override;
  void document(const nlohmann::json& j) override;
  const std::vector<std::string>& logLines() const override { return log_; }

  // `details` (what did get done) join the JSON error document.
  void error(const std::string& message, const nlohmann::json& details = nlohmann::json::object());
  // The bar stays at its last state; later lines go below it.
  void endProgress();
  StatusBoard& board() { return board_; }

 private:
  bool json_;
  bool quiet_;
  StatusBoard board_;
  int shown_ = -1;
  std::vector<std::string> log_;
};

}  // namespace korvato::cli
