#include "lua/lua_texts.h"

#include "base/ui_text.h"

namespace korvato {

std::string LuaTexts::FileOpenFailed(const std::string& file) {
  return UiText("LuaTexts", "%1  文件打开失败").Arg(file);
}

std::string LuaTexts::DeviceFileTooLarge(const std::string& file) {
  return UiText("LuaTexts", "%1  文件过大(>2M)").Arg(file);
}

std::string LuaTexts::OutsideProgrammer(const std::string& file) {
  return UiText("LuaTexts", "%1  不在 Programmer 目录内，拒绝读取").Arg(file);
}

std::string LuaTexts::TimedOut(const std::string& chunk, unsigned ms) {
  return UiText("LuaTexts", "%1  运行超时(>%2ms)，已停止").Arg(chunk).Arg(ms);
}

std::string LuaTexts::OutOfMemory(const std::string& chunk, std::size_t megabytes) {
  return UiText("LuaTexts", "%1  内存超限(>%2M)，已停止").Arg(chunk).Arg(int64_t(megabytes));
}

}  // namespace korvato
