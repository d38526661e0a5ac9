// job: the programmer window's "生成配置文件" from an ini file, generated
// once, then uploaded to every instrument named.
#include <memory>

#include "commands.h"
#include "errors.h"
#include "job_config.h"
#include "lua/line_sink.h"
#include "programmer/job_output.h"
#include "upload_plan.h"

namespace korvato::cli {
namespace {

// Generates a job on the local machine once, then reports it or uploads it. PrepareJob does the
// generation and plans the upload before any task exists, so the tasks for several instruments
// share one set of files. A task without a named instrument prints the result; one with an
// instrument uploads by the plan.
struct JobArgs {
  std::string config, out, name, root;
};

// Passes the generator's log lines on to the report. It keeps only a reference, so the Report must
// outlive it.
class LogLines : public LineSink {
 public:
  explicit LogLines(Report& out) : out_(out) {}
  void AddLine(const std::string& utf8) override { out_.Log(utf8); }

 private:
  Report& out_;
};

Task PrepareJob(const JobArgs& a, Report& out) {
  JobConfig c = LoadJobConfig(a.config);
  // A name on the command line wins over the one from the ini file.
  if (!a.name.empty()) c.outputName = a.name;
  LogLines log(out);
  const JobOutcome o = GenerateJob(c.inputs, a.out, c.outputName, log);
  if (!o.ok) throw Failure("the job was not generated: " + o.error);
  nlohmann::json data = nlohmann::json::array();
  // The outcome may hold empty names; they are left out of the JSON list.
  for (const std::string& f : o.outputDataFiles)
    if (!f.empty()) data.push_back(f);
  nlohmann::json generated{{"script", o.scriptPath}, {"status", o.statusPath}, {"data_files", data}};
  // Where the output goes when an instrument is named; checked before any
  // instrument is reached.
  std::optional<UploadPlan> plan;
  std::string planError;
  try {
    plan = PlanUpload(a.out, a.root);
  } catch (const UsageError& e) {
    // Kept rather than thrown, because a folder that cannot be uploaded does not matter when no
    // instrument is named. Only a UsageError is held back; other exceptions end the preparation at
    // once.
    planError = e.what();
  }
  return [generated, plan, planError](const Connection& c, Report& out) {
    if (!c.Named()) {
      nlohmann::json j = generated;
      j["ok"] = true;
      j["log"] = out.LogLines();
      out.Document(j);
      return;
    }
    if (!plan) throw UsageError("the job cannot go to the instrument: " + planError);
    UploadTo(c, *plan, out, generated);
  };
}

}  // namespace

void AddJobCommand(CLI::App& app, CommandSet& set) {
  auto a = std::make_shared<JobArgs>();
  auto* j = app.add_subcommand("job",
                               "generate a job script and its data files from a job ini file, and upload them to "
                               "the instruments named");
  j->add_option("--config", a->config, "job ini file")->required();
  j->add_option("--out", a->out, "output folder")->required();
  j->add_option("--name", a->name, "script name without .lua (default: OutputFileName of the ini)");
  j->add_option("--root", a->root,
                "with an instrument named: the folder that stands for 0:/KORVATO, where --out lies (default: the "
                "current folder)");
  // No instrument is needed, since generating alone is a complete run.
  Runs(j, set, a, PrepareJob, {.needInstrument = false, .fleet = true});
}

}  // namespace korvato::cli
