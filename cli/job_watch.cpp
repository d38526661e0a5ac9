#include "job_watch.h"

#include "comm/core_texts.h"

namespace korvato::cli {

JobWatch::JobWatch(Session& s, Report& out, const std::string& bar) : out_(out) {
  Subscribe<JobStage>(&s.link(), &ctx, [this](const JobStage& st) { Show(CoreTexts::Show(st)); });
  Subscribe<JobFinished>(&s.link(), &ctx, [this](const JobFinished& f) {
    finished = f;
    if (showFinished) Show(CoreTexts::Show(f));
  });
  Subscribe<JobProgress>(&s.link(), &ctx,
                         [&out, bar](const JobProgress& p) { out.Progress(bar, CoreTexts::Percent(p)); });
}

// Every text of the step once: the status label often repeats its log line.
void JobWatch::Show(const QList<ShownText>& texts) {
  QStringList shown;
  for (const ShownText& t : texts) {
    if (!(t.status || t.log || t.detail) || shown.contains(t.text)) continue;
    shown << t.text;
    lines.push_back(t.text.toStdString());
    out_.Log(lines.back());
  }
}

}  // namespace korvato::cli
