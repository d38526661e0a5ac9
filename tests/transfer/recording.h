#pragma once
// What the job tests record, on top of the link tests' fakes: the events, and
// the texts they become on the windows (status label, log box, progress
// bar), rendered by the same text table the windows use.
#include <map>
#include <string>
#include <vector>

#include "comm/core_texts.h"
#include "link/bytes.h"
#include "tests/link/fakes.h"

namespace korvato::test {

// The upgrade's texts go to the settings page (LabelUpgrade, Memo1), the
// transfer jobs' to the programmer window's LabelTransFile and the Lua
// output box.
enum class LogBox { MainMemo1, MemoLuaOut };

struct JobSink : RecordingSink {
  std::map<std::string, std::string> labels;
  std::vector<std::pair<std::string, std::string>> labelHistory;
  std::vector<std::pair<LogBox, std::string>> logs;
  std::vector<int> percent;  // the transfer jobs' progress bar
  bool fileLog = true;       // the programmer window's file-log box

  void Event(const LinkEvent& e) override {
    RecordingSink::Event(e);
    if (const auto* s = std::get_if<JobStage>(&e)) Show(s->kind, CoreTexts::Show(*s));
    if (const auto* f = std::get_if<JobFinished>(&e)) Finished(*f);
    if (const auto* p = std::get_if<JobProgress>(&e)) Progress(*p);
  }
  void Finished(const JobFinished& f) {
    const QList<ShownText> texts = CoreTexts::Show(f);
    const bool full = f.result == JobResult::Ok || f.result == JobResult::PartlyFailed ||
                      f.result == JobResult::SaveFailed;
    if (f.kind != JobKind::Upgrade && f.kind != JobKind::LuaImage && full && !texts.isEmpty()) {
      // The summary: label, full bar, then the log lines.
      Show(f.kind, {ShownText{texts[0].text, true, false, false}});
      percent.push_back(100);
      QList<ShownText> rest = texts;
      rest[0].status = false;
      Show(f.kind, rest);
      return;
    }
    Show(f.kind, texts);
  }
  void Progress(const JobProgress& p) {
    if (p.kind == JobKind::Upgrade) {
      Label("LabelUpgrade", CoreTexts::UpgradeProgress(p));
      Label("LabelUPDTime", CoreTexts::UpgradeTime(p));
    } else {
      percent.push_back(CoreTexts::Percent(p));
    }
  }

  std::vector<std::string> LogsOf(LogBox box) const {
    std::vector<std::string> out;
    for (const auto& [b, t] : logs)
      if (b == box) out.push_back(t);
    return out;
  }

 private:
  void Label(const std::string& name, const QString& text) {
    labels[name] = text.toStdString();
    labelHistory.emplace_back(name, text.toStdString());
  }
  void Show(JobKind kind, const QList<ShownText>& texts) {
    const bool upgrade = kind == JobKind::Upgrade;
    for (const ShownText& t : texts) {
      if (t.status) Label(upgrade ? "LabelUpgrade" : "LabelTransFile", t.text);
      if (t.log || (t.detail && fileLog))
        logs.emplace_back(upgrade ? LogBox::MainMemo1 : LogBox::MemoLuaOut, t.text.toStdString());
    }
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
