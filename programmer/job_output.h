#pragma once
// "生成配置文件": the data files, the job script and its status file, written
// into the output folder.
#include <array>
#include <string>

#include "lua/line_sink.h"
#include "programmer/job_script.h"

namespace korvato {

struct JobOutcome {
  bool ok = false;
  std::string error;  // the message that stopped the generation
  // Each enabled row's file name in the output folder (OutputDataFileN).
  std::array<std::string, kDataRows> outputDataFiles;
  std::string scriptPath;
  std::string statusPath;
};

// Writes <outputName>.lua, its data files and <outputName>.txt (device,
// time, and name, size and MD5 of every file) into `outputDir`, each file
// replaced atomically. Nothing is written when an input or a data file is
// wrong. Every message, success or failure, also goes to `log`.
// `timestamp` defaults to the current local time.
JobOutcome GenerateJob(const JobInputs& in, const std::string& outputDir, const std::string& outputName, LineSink& log,
                       const std::string& timestamp = {});

}  // namespace korvato
