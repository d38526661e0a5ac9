#pragma once
// The job script's template (job_script.lua.in), compiled in.
namespace korvato {

extern const char kJobScriptTemplate[];

}  // namespace korvato
