// job: the programmer window's "生成配置文件" from an ini file.
#include <memory>

#include "commands.h"
#include "errors.h"
#include "job_config.h"
#include "lua/line_sink.h"
#include "programmer/job_output.h"

namespace korvato::cli {
namespace {

struct JobArgs {
  std::string config, out, name;
};

class LogLines : public LineSink {
 public:
  explicit LogLines(Report& out) : out_(out) {}
  void addLine(const std::string& utf8) override { out_.log(utf8); }

 private:
  Report& out_;
};

Task prepareJob(const JobArgs& a) {
  JobConfig c = loadJobConfig(a.config);
  if (!a.name.empty()) c.outputName = a.name;
  return [c, dir = a.out](const Connection&, Report& out) {
    LogLines log(out);
    const JobOutcome o = generateJob(c.inputs, dir, c.outputName, log);
    if (!o.ok) throw Failure("the job was not generated: " + o.error);
    nlohmann::json data = nlohmann::json::array();
    for (const std::string& f : o.outputDataFiles)
      if (!f.empty()) data.push_back(f);
    out.document({{"ok", true},
                  {"script", o.scriptPath},
                  {"status", o.statusPath},
                  {"data_files", data},
                  {"log", out.logLines()}});
  };
}

}  // namespace

void addJobCommand(CLI::App& app, CommandSet& set) {
  auto a = std::make_shared<JobArgs>();
  auto* j = app.add_subcommand("job", "generate a job script and its data files from a job ini file");
  j->add_option("--config", a->config, "job ini file")->required();
  j->add_option("--out", a->out, "output folder")->required();
  j->add_option("--name", a->name, "script name without .lua (default: OutputFileName of the ini)");
  runs(j, set, a, prepareJob, false);
}

}  // namespace korvato::cli
