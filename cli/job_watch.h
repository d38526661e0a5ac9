#pragma once
// What a job says while it runs: its stages and its end in the words of the
// windows' log (file log included), and its progress as a bar.
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "comm/core_texts.h"
#include "output.h"
#include "session.h"

namespace korvato::cli {

struct JobWatch {
  JobWatch(Session& s, Report& out, const std::string& bar);

  QObject ctx;
  std::vector<std::string> lines;
  std::optional<JobFinished> finished;
  bool showFinished = true;

 private:
  void Show(const QList<ShownText>& texts);
  Report& out_;
};

}  // namespace korvato::cli
