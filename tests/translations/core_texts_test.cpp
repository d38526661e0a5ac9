// The core's texts with their arguments, in both languages: the one table the
// windows and the command line show job stages, results and faults from.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "comm/core_texts.h"
#include "lua/lua_texts.h"
#include "programmer/programmer_texts.h"
#include "translations/ui_language.h"

namespace korvato {
namespace {

// The defaults leave unused arguments empty or zero, so a row names only what its text shows.
JobStage Stage(JobStep step, std::string subject = {}, uint64_t number = 0) {
  JobStage s;
  s.step = step;
  s.subject = std::move(subject);
  s.number = number;
  return s;
}

// The order after the time is bytes, files, failed: a file transfer row passes 0 bytes to reach
// its file count.
JobFinished Finished(JobKind kind, JobResult result, uint32_t ms, uint64_t bytes = 0, uint32_t files = 0,
                     uint32_t failed = 0, std::string path = {}) {
  JobFinished f;
  f.kind = kind;
  f.result = result;
  f.elapsedMs = ms;
  f.bytes = bytes;
  f.files = files;
  f.failed = failed;
  f.path = std::move(path);
  return f;
}

// Joining with '|' makes the number of lines and their order part of the comparison: a stage shown
// as two lines must match "first|second", and one line too many or too few fails the row.
QString Joined(const QList<ShownText>& lines) {
  QStringList out;
  for (const ShownText& l : lines) out << l.text;
  return out.join(QLatin1Char('|'));
}

// `render` is a function, not a finished string, because the same row is rendered twice, before
// and after the English catalogue is installed; a stored string would keep the language it was
// made in.
struct Case {
  std::function<QString()> render;
  const char* chinese;
  const char* english;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::UpgradeFileName, "fw 2.bin"))); }, "程序文件名:fw 2.bin",
       "Program file: fw 2.bin"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::UpgradeNoAnswer))); }, "设备无应答",
       "No answer from the device"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::UpgradeEraseRetry, {}, 7))); }, " --擦除失败, 7",
       " --Erase failed, 7"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::UpgradeSectorErased, {}, 12))); }, " --擦除扇区成功, 12",
       " --Sector erased, 12"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::FileOutsideAppDir, "/etc/passwd"))); },
       "路径不在程序目录内 /etc/passwd", "Path outside the program folder /etc/passwd"},
      // An argument that looks like a placeholder stays as it is.
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::FileOpenFailed, "a%1b.lua"))); }, "文件打开失败 a%1b.lua",
       "Cannot open the file a%1b.lua"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::FileTimeout, "0:/KORVATO/x.lua"))); },
       "通信超时 0:/KORVATO/x.lua|--通信超时，终止",
       "Communication timed out 0:/KORVATO/x.lua|--Communication timed out, stopped"},
      // Names from the instrument or the disk are data: never translated.
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::FileEntry, "程序/烧录.lua", 1024))); },
       "程序/烧录.lua (1024)|程序/烧录.lua (1024)", "程序/烧录.lua (1024)|程序/烧录.lua (1024)"},
      {[] { return Joined(CoreTexts::Show(Stage(JobStep::FileWriteFailed, "b.bin"))); },
       "  写入失败 b.bin|  写入失败 b.bin", "  Write failed b.bin|  Write failed b.bin"},
      {[] { return Joined(CoreTexts::Show(Finished(JobKind::FileTransfer, JobResult::Ok, 1234, 0, 12))); },
       "传输成功 (1.234 s) 共12个文件", "Transfer done (1.234 s) 12 files"},
      {[] { return Joined(CoreTexts::Show(Finished(JobKind::FileTransfer, JobResult::PartlyFailed, 60005, 0, 9, 2))); },
       "传输部分失败 (60.005 s) 共9个文件，失败2个", "Transfer partly failed (60.005 s) 9 files, 2 failed"},
      {[] {
         // 12 * 1024 + 5 bytes is 12293, shown as 12KB: the odd bytes are dropped. The time 1234
         // ms becomes 1.234 s.
         return Joined(
             CoreTexts::Show(Finished(JobKind::Readback, JobResult::Ok, 1234, 12 * 1024 + 5, 0, 0, "/r/a.bin")));
       },
       "传输成功 (1.234 s) 12KB|保存到文件: /r/a.bin", "Transfer done (1.234 s) 12KB|Saved to the file: /r/a.bin"},
      {[] {
         // With SaveFailed the first line still reports the transfer as done, since the data did
         // arrive; only the second line tells of the failure. 5 ms must be padded to 0.005 s.
         return Joined(CoreTexts::Show(Finished(JobKind::Readback, JobResult::SaveFailed, 5, 2048, 0, 0, "/r/b.bin")));
       },
       "传输成功 (0.005 s) 2KB|保存文件失败: /r/b.bin", "Transfer done (0.005 s) 2KB|Cannot save the file: /r/b.bin"},
      {[] {
         // Finished() has no parameter for the reason, so it is set here. It follows the path in
         // brackets; the row above, without a reason, has no brackets at all.
         JobFinished f = Finished(JobKind::Readback, JobResult::SaveFailed, 5, 2048, 0, 0, "/r/b.bin");
         f.reason = "No space left on device";
         return Joined(CoreTexts::Show(f));
       },
       "传输成功 (0.005 s) 2KB|保存文件失败: /r/b.bin (No space left on device)",
       "Transfer done (0.005 s) 2KB|Cannot save the file: /r/b.bin (No space left on device)"},
      {[] { return Joined(CoreTexts::Show(Finished(JobKind::Readback, JobResult::Refused, 0))); },
       "读取大小须在1KB到16384KB之间", "The read size must be between 1KB and 16384KB"},
      {[] {
         // 50 of 200 is 25%.
         return CoreTexts::UpgradeProgress({JobKind::Upgrade, 50, 200, 0});
       },
       "进度：25%", "Progress: 25%"},
      {[] {
         // 61999 ms gives 61 s: whole seconds are cut off, not rounded up to 62.
         return CoreTexts::UpgradeTime({JobKind::Upgrade, 0, 0, 61999});
       },
       "耗时：61秒", "Time: 61 s"},
      {[] { return CoreTexts::Exception(0x03); }, "执行异常 0x83", "Exception 0x83"},
      {[] { return CoreTexts::Fault(LinkFault::ParseFailed); }, "分析数据异常", "Parsing data failed"},
      {[] { return CoreTexts::TransferStopped(); }, "传输已终止.", "Transfer stopped."},
      {[] { return CoreTexts::UpgradeStopped(); }, "升级已终止", "Upgrade stopped"},
      // The desktop Lua state and the programmer core, through the same catalogue.
      {[] { return QString::fromStdString(LuaTexts::TimedOut("@dev/a.lua", 2000)); },
       "@dev/a.lua  运行超时(>2000ms)，已停止", "@dev/a.lua  ran too long (>2000ms); stopped"},
      {[] { return QString::fromStdString(ProgrammerTexts::DataFileReadFailed(3, "fw.bin")); },
       "读取数据文件失败 #3: fw.bin", "Cannot read the data file #3: fw.bin"},
      {[] { return QString::fromStdString(ProgrammerTexts::AddressNote(2, 0x08000000, 0x08004000)); },
       "注意 #2: 数据文件起始地址 0x08000000, 目标地址 0x08004000",
       "Note #2: the data file starts at 0x08000000, the target address is 0x08004000"},
  };
  return cases;
}

// The order matters: the first pass runs with no catalogue installed and expects the Chinese
// texts, the second runs while `en` is alive and expects the English ones. Creating `en` earlier
// would break the first pass.
TEST(CoreTexts, TableInBothLanguages) {
  for (size_t i = 0; i < Cases().size(); ++i)
    EXPECT_EQ(Cases()[i].render(), QString::fromUtf8(Cases()[i].chinese)) << i;
  const Translation en(UiLanguage::English);
  // Stops here when the catalogue did not load, rather than failing once for every row.
  ASSERT_TRUE(en.ok());
  for (size_t i = 0; i < Cases().size(); ++i)
    EXPECT_EQ(Cases()[i].render(), QString::fromUtf8(Cases()[i].english)) << i;
}

// Every stage and result the core can report reads as English, with each
// argument in its place.
TEST(CoreTexts, EveryTextHasItsEnglish) {
  const Translation en(UiLanguage::English);
  ASSERT_TRUE(en.ok());
  // Besides the ideographs the ranges take in CJK punctuation from U+3000 and the full-width
  // forms, so a text whose only leftover is a full-width colon or comma fails too.
  const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  // Finds a "%1" left over because an argument was not filled in. The arguments used below contain
  // neither a percent sign nor Chinese, so a hit comes from the text itself.
  const QRegularExpression placeholder(QStringLiteral("%\\d"));
  auto check = [&](const QString& text, const std::string& what) {
    EXPECT_FALSE(cjk.match(text).hasMatch()) << what << ": " << text.toStdString();
    EXPECT_FALSE(placeholder.match(text).hasMatch()) << what << ": " << text.toStdString();
  };
  // Walks the enum by value from 0 to FileNameBackslash inclusive; a step numbered after that one
  // is not visited, so the bound has to move when steps are added behind it. A step that shows no
  // lines passes without a check.
  for (int step = 0; step <= int(JobStep::FileNameBackslash); ++step)
    for (const ShownText& l : CoreTexts::Show(Stage(JobStep(step), "x.bin", 3)))
      check(l.text, "step " + std::to_string(step));
  // Tries each kind with each result up to the two bounds, whether or not a job would report that
  // pair, and both image kinds, as the text may depend on any of the three. The bounds need the
  // same care as the one for the steps.
  for (int kind = 0; kind <= int(JobKind::Upgrade); ++kind)
    for (int result = 0; result <= int(JobResult::Cancelled); ++result)
      for (uint16_t image : {0, 1}) {
        // Non-zero counts and a path give the optional parts of a text something to show: 4096
        // bytes, 3 files, 1 failed.
        JobFinished f = Finished(JobKind(kind), JobResult(result), 1500, 4096, 3, 1, "/r/x.bin");
        f.imageKind = image;
        for (const ShownText& l : CoreTexts::Show(f))
          check(l.text, "kind " + std::to_string(kind) + " result " + std::to_string(result));
      }
  // ParseFailed is the upper bound here, with the same limit on later values.
  for (int fault = 0; fault <= int(LinkFault::ParseFailed); ++fault)
    check(CoreTexts::Fault(LinkFault(fault)), "fault " + std::to_string(fault));
  check(CoreTexts::ReadbackSizeRefused(), "read-back size");
}

}  // namespace
}  // namespace korvato
