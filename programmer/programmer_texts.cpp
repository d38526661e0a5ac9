/*
 * Builds the sentences the programmer shows or logs. Each function takes its source text from the
 * catalogue through UiText and fills the numbered places with Arg; row numbers are printed as
 * given, so the caller does the counting from 1. The functions share no state and can be called in
 * any order. FieldName yields a caption fit for the `name` of the number refusals, and Hex gives
 * addresses one form in the longer messages.
 */
#include "programmer/programmer_texts.h"

#include <cstdio>

#include "base/ui_text.h"

namespace korvato {
namespace {

// Ten characters and the closing null fit the 16 bytes. The zero padding gives addresses one
// width: 0x8000000 comes out as 0x08000000.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(v));
  return text;
}

}  // namespace

std::string ProgrammerTexts::DeviceRowRefused(const std::string& device, const std::string& why) {
  return UiText("ProgrammerTexts", "器件 %1：%2").Arg(device).Arg(why);
}

// `file` is the path the window read back from its loading marker, not one it has just looked up,
// so it can be empty when the marker gave no bytes.
std::string ProgrammerTexts::DeviceNotAutoLoaded(const std::string& file) {
  return UiText("ProgrammerTexts", "%1  上次加载未正常结束，本次启动未自动加载").Arg(file);
}

// `number` says which type was wanted, not what was found: true picks the sentence about a missing
// number, false the one about a missing text.
std::string ProgrammerTexts::ScriptError(const std::string& name, const std::string& file, bool number) {
  if (number) return UiText("ProgrammerTexts", "脚本错误 %1：%2 没有把它设为数值").Arg(name).Arg(file);
  return UiText("ProgrammerTexts", "脚本错误 %1：%2 没有把它设为文本").Arg(name).Arg(file);
}

std::string ProgrammerTexts::UnsupportedChipType(const std::string& type) {
  return UiText("ProgrammerTexts", "不支持的 CHIP_TYPE = %1").Arg(type);
}

std::string ProgrammerTexts::FieldName(Field field) {
  // The window's own captions (same context and source, so one translation).
  std::string caption;
  // There is no default case: a Field added without its caption here leaves `caption` empty, and
  // the refusal would then name no field.
  switch (field) {
    case Field::PowerOffTime1:
      caption = UiText("korvato::TFormProg", "写完OB延迟(ms)：");
      break;
    case Field::PowerOffTime2:
      caption = UiText("korvato::TFormProg", "断电时间(ms)：");
      break;
    case Field::PowerOffTime3:
      caption = UiText("korvato::TFormProg", "上电后等待(ms)：");
      break;
    case Field::Tvcc:
      caption = UiText("korvato::TFormProg", "TVCC电压(V)：");
      break;
    case Field::ResetDelay:
      caption = UiText("korvato::TFormProg", "复位后延迟(ms)：");
      break;
    case Field::SwdDelay:
      caption = UiText("korvato::TFormProg", "SWD时钟延迟(单路)：");
      break;
    case Field::SwdDelayMulti:
      caption = UiText("korvato::TFormProg", "SWD时钟延迟(1拖4)：");
      break;
    case Field::ObAddress:
      caption = UiText("korvato::TFormProg", "OB地址：");
      break;
  }
  // A translated caption may end in either colon, so both are tried. The full-width one is three
  // bytes in UTF-8, and the size test comes first because the subtraction would wrap around on a
  // shorter caption. "OB地址：" becomes "OB地址"; a caption without a colon stays as it is.
  for (const std::string colon : {"\xEF\xBC\x9A", ":"})  // full-width and plain colon
    if (caption.size() >= colon.size() && caption.compare(caption.size() - colon.size(), colon.size(), colon) == 0)
      caption.resize(caption.size() - colon.size());
  return caption;
}

std::string ProgrammerTexts::BadNumber(const std::string& name, const std::string& text) {
  return UiText("ProgrammerTexts", "数值无效 %1 = %2").Arg(name).Arg(text);
}

// The arguments go in by placeholder order, not parameter order: `text` is the second parameter
// but fills %4, after the two bounds.
std::string ProgrammerTexts::WholeNumberRange(const std::string& name, const std::string& text, int lo, int hi) {
  return UiText("ProgrammerTexts", "%1 须为 %2 … %3 的整数 = %4").Arg(name).Arg(lo).Arg(hi).Arg(text);
}

std::string ProgrammerTexts::NotHex(const std::string& name, const std::string& text) {
  return UiText("ProgrammerTexts", "%1 须为十六进制数（如 0x1FFFF800）= %2").Arg(name).Arg(text);
}

std::string ProgrammerTexts::TvccOutOfRange(const std::string& text) {
  return UiText("ProgrammerTexts", "TVCC须在1.2V到5.0V之间 = %1").Arg(text);
}

std::string ProgrammerTexts::NoDataFile(int row) { return UiText("ProgrammerTexts", "未选择数据文件 #%1").Arg(row); }

std::string ProgrammerTexts::BadAddress(int row, const std::string& text) {
  return UiText("ProgrammerTexts", "数值无效 目标地址 #%1 = %2").Arg(row).Arg(text);
}

std::string ProgrammerTexts::BadAlgorithm(int row, const std::string& text) {
  return UiText("ProgrammerTexts", "算法文件无效 #%1 = %2").Arg(row).Arg(text);
}

std::string ProgrammerTexts::DataFileReadFailed(int row, const std::string& file) {
  return UiText("ProgrammerTexts", "读取数据文件失败 #%1: %2").Arg(row).Arg(file);
}

// The limit is printed as a signed number, so it must stay below 2^63.
std::string ProgrammerTexts::DataFileTooLarge(int row, const std::string& file, uint64_t limit) {
  return UiText("ProgrammerTexts", "文件过大 #%1: %2（最大 %3 字节）").Arg(row).Arg(file).Arg(int64_t(limit));
}

std::string ProgrammerTexts::DataFileUnknownFormat(int row, const std::string& file) {
  return UiText("ProgrammerTexts", "未知文件格式 #%1: %2（须为 .bin 或 .hex）").Arg(row).Arg(file);
}

// Sizes are printed as decimal byte counts and addresses in hex. For example, 4096 bytes at
// 0x0801F800 end at 0x08020800, past a flash of 131072 bytes from 0x08000000, which ends at
// 0x08020000.
std::string ProgrammerTexts::DataOutsideFlash(int row, const std::string& file, uint64_t size, uint32_t start,
                                              const std::string& image, uint32_t flashStart, uint64_t flashSize) {
  return UiText("ProgrammerTexts",
                "数据文件 #%1 超出算法的Flash范围: %2（%3 字节，目标地址 %4）, 算法文件 %5 的Flash为 %6 起 %7 字节")
      .Arg(row)
      .Arg(file)
      .Arg(int64_t(size))
      .Arg(Hex(start))
      .Arg(image)
      .Arg(Hex(flashStart))
      .Arg(int64_t(flashSize));
}

// Worded as a note, not a refusal: size and address went unchecked, and the instrument must
// already hold the image.
std::string ProgrammerTexts::FlashNotChecked(int row, const std::string& image) {
  return UiText("ProgrammerTexts", "注意 #%1: 程序目录中没有算法文件 %2，未核对数据的大小和地址；KORVATO上须已有此文件")
      .Arg(row)
      .Arg(image);
}

std::string ProgrammerTexts::FlashRecordMissing(int row, const std::string& image) {
  return UiText("ProgrammerTexts", "注意 #%1: 算法文件 %2 中没有可读的Flash描述，未核对数据的大小和地址")
      .Arg(row)
      .Arg(image);
}

// Takes the variable's name where the two notes above take an image: with no path given there is
// no file to name.
std::string ProgrammerTexts::AlgorithmUnnamed(int row, const std::string& variable) {
  return UiText("ProgrammerTexts", "注意 #%1: 器件文件没有给出 %2 的算法文件路径，未核对数据的大小和地址")
      .Arg(row)
      .Arg(variable);
}

// The file's own base comes first, then the target. Both are uint32_t, so swapped arguments would
// compile and reverse the meaning.
std::string ProgrammerTexts::AddressNote(int row, uint32_t fileBase, uint32_t target) {
  return UiText("ProgrammerTexts", "注意 #%1: 数据文件起始地址 %2, 目标地址 %3")
      .Arg(row)
      .Arg(Hex(fileBase))
      .Arg(Hex(target));
}

std::string ProgrammerTexts::SaveFailed() { return UiText("ProgrammerTexts", "保存文件失败"); }

std::string ProgrammerTexts::SaveFailed(const std::string& path, const std::string& reason) {
  return UiText("ProgrammerTexts", "保存文件失败: %1 (%2)").Arg(path).Arg(reason);
}

std::string ProgrammerTexts::Generated() { return UiText("ProgrammerTexts", "生成烧录配置文件"); }

std::string ProgrammerTexts::OutputFolder(const std::string& folder) {
  return UiText("ProgrammerTexts", "输出文件夹: %1").Arg(folder);
}

std::string ProgrammerTexts::Succeeded() { return UiText("ProgrammerTexts", "执行成功!"); }

std::string ProgrammerTexts::CopyToInstrument() {
  return UiText("ProgrammerTexts", "请将上述文件复制到KORVATO的EMMC磁盘");
}

}  // namespace korvato
