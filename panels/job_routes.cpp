/*
 * Decides which boxes a job event's texts go to, without touching a widget. RouteJobEvent() picks
 * the Route() overload for the event's type, and that one sorts by job kind and by the flags on
 * each text from CoreTexts. One text can yield several lines, one per box that takes it.
 */
#include "job_routes.h"

#include "comm/core_texts.h"

namespace korvato {
namespace {

// The programmer window's jobs.
bool Transfer(JobKind kind) { return kind == JobKind::FileTransfer || kind == JobKind::Readback; }

// A text flagged both log and detail still goes in once.
void AddLuaOutput(const QList<ShownText>& texts, bool fileLog, std::vector<JobLine>& out) {
  for (const ShownText& t : texts)
    if (t.log || (t.detail && fileLog)) out.push_back({JobBox::LuaOutput, t.text});
}

std::vector<JobLine> Route(const JobStage& stage, bool fileLog) {
  std::vector<JobLine> out;
  const QList<ShownText> texts = CoreTexts::Show(stage);
  if (stage.kind == JobKind::Upgrade) {
    for (const ShownText& t : texts) {
      if (t.status) out.push_back({JobBox::UpgradeLabel, t.text});
      if (t.log) out.push_back({JobBox::UpgradeLog, t.text});
    }
    return out;
  }
  // A transfer's own lines come before the Lua output's; other jobs, apart from the upgrade, reach
  // the Lua output alone.
  if (Transfer(stage.kind))
    for (const ShownText& t : texts) {
      if (t.status) out.push_back({JobBox::TransferLabel, t.text});
      if (t.log) out.push_back({JobBox::TransferLog, t.text});
    }
  AddLuaOutput(texts, fileLog, out);
  return out;
}

std::vector<JobLine> Route(const JobProgress& p) {
  if (p.kind == JobKind::Upgrade)
    return {{JobBox::UpgradeLabel, CoreTexts::UpgradeProgress(p)}, {JobBox::UpgradeTime, CoreTexts::UpgradeTime(p)}};
  if (Transfer(p.kind)) return {{JobBox::TransferBar, {}, CoreTexts::Percent(p)}};
  return {};
}

std::vector<JobLine> Route(const JobFinished& f, bool fileLog) {
  // The upgrade's stages said everything.
  if (f.kind == JobKind::Upgrade) return {};
  std::vector<JobLine> out;
  const QList<ShownText> texts = CoreTexts::Show(f);
  if (Transfer(f.kind)) {
    // These results fill the bar even if the last progress event stopped short; after any other
    // result no bar line is sent.
    if (f.result == JobResult::Ok || f.result == JobResult::PartlyFailed || f.result == JobResult::SaveFailed)
      out.push_back({JobBox::TransferBar, {}, 100});
    for (const ShownText& t : texts) {
      if (t.status) out.push_back({JobBox::TransferLabel, t.text});
      // Unlike a stage's, a final status text is logged as well, and just once when both flags are
      // set.
      if (t.status || t.log) out.push_back({JobBox::TransferLog, t.text});
    }
  }
  AddLuaOutput(texts, fileLog, out);
  return out;
}

}  // namespace

std::vector<JobLine> RouteJobEvent(const LinkEvent& event, bool fileLog) {
  if (const auto* s = std::get_if<JobStage>(&event)) return Route(*s, fileLog);
  if (const auto* p = std::get_if<JobProgress>(&event)) return Route(*p);
  if (const auto* f = std::get_if<JobFinished>(&event)) return Route(*f, fileLog);
  return {};
}

}  // namespace korvato
