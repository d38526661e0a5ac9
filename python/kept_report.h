#pragma once
// A command-line report that keeps what a command says for the caller
// instead of printing it; a trace, when asked for, goes to stderr as on the
// command line.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/output.h"

namespace korvato::python {

struct Kept {
  nlohmann::json document;         // the last result document
  std::vector<std::string> log;    // a job's log lines
  std::vector<std::string> lines;  // result lines and prints
};

class KeptReport : public cli::Report {
 public:
  explicit KeptReport(Kept& k) : k_(k) {}
  bool Json() const override { return true; }
  void Line(const std::string& text) override { k_.lines.push_back(text); }
  void Log(const std::string& text) override { k_.log.push_back(text); }
  void Printed(const std::string& text) override {
    k_.log.push_back(text);
    k_.lines.push_back(text);
  }
  void Note(const std::string&) override {}
  void Trace(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void Progress(const std::string&, int) override {}
  void Document(const nlohmann::json& j) override { k_.document = j; }
  const std::vector<std::string>& LogLines() const override { return k_.log; }

 private:
  Kept& k_;
};

}  // namespace korvato::python
