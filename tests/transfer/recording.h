#pragma once
// What the job tests record, on top of the link tests' fakes: the events, and
// the texts they become on the windows (status labels, log boxes, progress
// bar), routed by the windows' own table (panels/job_routes.h).
#include <map>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "panels/job_routes.h"
#include "tests/link/fakes.h"

namespace korvato::test {

// The upgrade's log lines go to the settings page's Memo1, the other jobs'
// to the Lua output box.
enum class LogBox { MainMemo1, MemoLuaOut };

struct JobSink : RecordingSink {
  std::map<std::string, std::string> labels;
  std::vector<std::pair<std::string, std::string>> labelHistory;
  std::vector<std::pair<LogBox, std::string>> logs;
  std::vector<std::string> transferLog;  // the programmer window's log box
  std::vector<int> percent;              // the transfer jobs' progress bar
  bool fileLog = true;                   // the programmer window's file-log box

  void Event(const LinkEvent& e) override {
    RecordingSink::Event(e);
    for (const JobLine& line : RouteJobEvent(e, fileLog)) {
      const std::string text = line.text.toStdString();
      switch (line.box) {
        case JobBox::UpgradeLabel:
          Label("LabelUpgrade", text);
          break;
        case JobBox::UpgradeTime:
          Label("LabelUPDTime", text);
          break;
        case JobBox::UpgradeLog:
          logs.emplace_back(LogBox::MainMemo1, text);
          break;
        case JobBox::TransferLabel:
          Label("LabelTransFile", text);
          break;
        case JobBox::TransferLog:
          transferLog.push_back(text);
          break;
        case JobBox::TransferBar:
          percent.push_back(line.percent);
          break;
        case JobBox::LuaOutput:
          logs.emplace_back(LogBox::MemoLuaOut, text);
          break;
      }
    }
  }

  std::vector<std::string> LogsOf(LogBox box) const {
    std::vector<std::string> out;
    for (const auto& [b, t] : logs)
      if (b == box) out.push_back(t);
    return out;
  }

 private:
  void Label(const std::string& name, const std::string& text) {
    labels[name] = text;
    labelHistory.emplace_back(name, text);
  }
};

// Reproducible bytes that differ from file to file.
inline Bytes Pattern(size_t n, uint32_t seed = 1) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    v = uint8_t(x >> 16);
  }
  return b;
}

}  // namespace korvato::test
