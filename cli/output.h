#pragma once
// What the user reads: human lines by default, one JSON document a result
// with --json. Errors go to stderr as text, and in JSON mode also to stdout
// as {"ok":false,"error":…} so a script parsing stdout sees them.
#include <nlohmann/json.hpp>
#include <string>

namespace korvato::cli {

// A float as its shortest decimal, so JSON shows 3.3 and not 3.2999999523.
double jsonNumber(float f);

class Output {
 public:
  explicit Output(bool json);
  bool json() const { return json_; }

  void line(const std::string& human);     // human mode only
  void document(const nlohmann::json& j);  // JSON mode only, one line
  void error(const std::string& message);

  // A bar on a terminal, redrawn in place; nothing in JSON mode or when
  // stdout is a file or a pipe.
  void progress(const std::string& label, int percent);
  void endProgress();

 private:
  bool json_;
  bool terminal_;
  int shown_ = -1;
};

}  // namespace korvato::cli
