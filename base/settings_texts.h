#pragma once
// The words for files the application reads at start and could not take as
// they are, through the windows' catalogue (base/ui_text.h).
#include <cstddef>
#include <string>

#include "base/bounded_file.h"

namespace korvato {

struct SettingsTexts {
  // `file` was not read (`why` is not Ok or Missing); `limit` its size limit.
  static std::string FileRefused(const std::string& file, FileRead why, std::size_t limit);
  // A value longer than the application takes was cut to its length.
  static std::string ValueCut(const std::string& file, const std::string& key, std::size_t chars);
};

}  // namespace korvato
