/*
 * Each function takes a fixed pattern from the LuaTexts context and fills its numbered markers in
 * call order: %1 is the file or chunk name and %2, where present, the limit that was passed.
 * Nothing is stored or enforced here.
 */
#include "lua/lua_texts.h"

#include "base/ui_text.h"

namespace korvato {

std::string LuaTexts::FileOpenFailed(const std::string& file) {
  return UiText("LuaTexts", "%1  文件打开失败").Arg(file);
}

std::string LuaTexts::DeviceFileTooLarge(const std::string& file) {
  // The 2M is part of the text, not an argument, so it has to change together with the limit.
  return UiText("LuaTexts", "%1  文件过大(>2M)").Arg(file);
}

std::string LuaTexts::OutsideProgrammer(const std::string& file) {
  return UiText("LuaTexts", "%1  不在 Programmer 目录内，拒绝读取").Arg(file);
}

std::string LuaTexts::TimedOut(const std::string& chunk, unsigned ms) {
  return UiText("LuaTexts", "%1  运行超时(>%2ms)，已停止").Arg(chunk).Arg(ms);
}

std::string LuaTexts::OutOfMemory(const std::string& chunk, std::size_t megabytes) {
  // The unit is in the text, so the caller passes megabytes, not bytes: 64 reads as (>64M).
  return UiText("LuaTexts", "%1  内存超限(>%2M)，已停止").Arg(chunk).Arg(int64_t(megabytes));
}

std::string LuaTexts::OutOfHostMemory(const std::string& chunk) {
  return UiText("LuaTexts", "%1  内存不足，已停止").Arg(chunk);
}

std::string LuaTexts::TooManyMessageBoxes(const std::string& chunk, int boxes) {
  return UiText("LuaTexts", "%1  消息框过多(>%2)，已停止").Arg(chunk).Arg(int64_t(boxes));
}

std::string LuaTexts::OutputCut(const std::string& chunk) {
  return UiText("LuaTexts", "%1  输出过多，其余输出已省略").Arg(chunk);
}

std::string LuaTexts::MessageFrom(const std::string& file) { return UiText("LuaTexts", "来自 %1：").Arg(file); }

}  // namespace korvato
