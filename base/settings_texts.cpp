/*
 * Builds the translated messages, filling in the arguments in the order of their markers.
 */
#include "base/settings_texts.h"

#include "base/ui_text.h"

namespace korvato {

std::string SettingsTexts::FileRefused(const std::string& file, FileRead why, std::size_t limit) {
  switch (why) {
    case FileRead::NotRegular:
      return UiText("SettingsTexts", "%1  不是普通文件，未读取").Arg(file);
    // The limit is shown in units of 1024 bytes: 4194304 appears as 4096K.
    case FileRead::TooLarge:
      return UiText("SettingsTexts", "%1  文件过大(>%2K)，未读取").Arg(file).Arg(int64_t(limit >> 10));
    // With no default label, the compiler can point out a FileRead value not handled here.
    case FileRead::Ok:
    case FileRead::Missing:
    case FileRead::Failed:
      break;
  }
  return UiText("SettingsTexts", "%1  无法读取").Arg(file);
}

std::string SettingsTexts::ValueCut(const std::string& file, const std::string& key, std::size_t chars) {
  return UiText("SettingsTexts", "%1  %2 过长，只取前%3个字符").Arg(file).Arg(key).Arg(int64_t(chars));
}

}  // namespace korvato
