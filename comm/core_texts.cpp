#include "core_texts.h"

namespace korvato {
namespace {

ShownText Status(const QString& t) { return {t, true, true, false}; }  // label and log
ShownText Log(const QString& t) { return {t, false, true, false}; }
ShownText Label(const QString& t) { return {t, true, false, false}; }
ShownText Detail(const QString& t) { return {t, false, false, true}; }

}  // namespace

QString CoreTexts::Seconds(uint32_t ms) {
  return QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QList<ShownText> CoreTexts::Show(const JobStage& s) {
  const QString subject = QString::fromStdString(s.subject);
  const QString n = QString::number(s.number);
  switch (s.step) {
    case JobStep::UpgradeNeedsFile:
      return {Label(tr("请打开文件！"))};
    case JobStep::UpgradeFileName:
      return {Log(tr("程序文件名:%1").arg(subject))};
    case JobStep::UpgradeSendingInfo:
      return {Status(tr("1.传送文件信息"))};
    case JobStep::UpgradeNoAnswer:
      return {Status(tr("设备无应答"))};
    case JobStep::UpgradeRefused:
      return {Status(tr("设备拒绝文件信息 (异常 %1)，是否处于Boot模式？").arg(n))};
    case JobStep::UpgradeInfoSent:
      return {Status(tr(" -- 文件信息传送OK"))};
    case JobStep::UpgradeErasing:
      return {Log(tr("2.开始擦除Flash"))};
    case JobStep::UpgradeEraseRetry:
      return {Log(tr(" --擦除失败, %1").arg(n))};
    case JobStep::UpgradeSectorErased:
      return {Log(tr(" --擦除扇区成功, %1").arg(n))};
    case JobStep::UpgradeSendingImage:
      return {Log(tr("3.开始传输程序文件..."))};
    case JobStep::UpgradeRecordFailed:
      return {Status(tr(" --程序写入异常"))};
    case JobStep::UpgradeRecordTimeout:
      return {Status(tr(" --应答超时"))};
    case JobStep::UpgradeCommitFailed:
      return {Log(tr("程序写入异常"))};
    case JobStep::UpgradeImageSent:
      return {Log(tr("4.程序传输完成"))};
    case JobStep::UpgradeResetFailed:
      return {Status(tr("复位失败"))};
    case JobStep::UpgradeDone:
      return {Status(tr("5.升级成功，已复位"))};
    case JobStep::UpgradeAwaitRemoval:
      return {Status(tr("6.等待USB线移除"))};
    case JobStep::UpgradeCableRemoved:
      return {Status(tr("-USB线已经移除"))};
    case JobStep::UpgradeAwaitInsertion:
      return {Status(tr("7.等待USB线插上"))};
    case JobStep::FileOutsideAppDir:
      return {Status(tr("路径不在程序目录内 %1").arg(subject))};
    case JobStep::FilePathTooLong:
      return {Status(tr("路径过长 %1").arg(subject))};
    case JobStep::FileOpenFailed:
      return {Status(tr("文件打开失败 %1").arg(subject))};
    case JobStep::FileTooLarge:
      return {Status(tr("文件过大 %1").arg(subject))};
    case JobStep::FileFolder:
      return {Label(subject), Detail(subject)};
    case JobStep::FileEntry: {
      const QString t = subject + QStringLiteral(" (") + n + QStringLiteral(")");
      return {Label(t), Detail(t)};
    }
    case JobStep::FileResend:
      return {Detail(tr("--继续重传"))};
    case JobStep::FileTimeout:
      return {Label(tr("通信超时 %1").arg(subject)), Detail(tr("--通信超时，终止"))};
    case JobStep::FileSent:
      return {Detail(tr("  传输成功"))};
    case JobStep::FileSame:
      return {Detail(tr("  文件相同"))};
    case JobStep::FileNameUnrepresentable:
      return {Status(tr("路径含GBK无法表示的字符 %1").arg(subject))};
    case JobStep::FileNameTaken:
      return {Status(tr("路径与另一文件重复 %1").arg(subject))};
    case JobStep::FileNameBackslash:
      return {Status(tr("文件名含反斜杠 %1").arg(subject))};
    case JobStep::FileWriteFailed: {
      const QString t = tr("  写入失败 %1").arg(subject);
      return {Label(t), Detail(t)};
    }
  }
  return {};
}

QList<ShownText> CoreTexts::Show(const JobFinished& f) {
  const QString seconds = Seconds(f.elapsedMs);
  switch (f.kind) {
    case JobKind::LuaImage:
      if (f.result == JobResult::Ok && f.imageKind == 0) return {Log(tr("下载成功"))};
      // A program to store that times out failed as much as a text to run.
      if (f.result == JobResult::TimedOut) return {Log(tr("通信超时，下载失败"))};
      return {};
    case JobKind::FileTransfer:
      if (f.result == JobResult::Ok) return {Status(tr("传输成功 (%1 s) 共%2个文件").arg(seconds).arg(f.files))};
      if (f.result == JobResult::PartlyFailed)
        return {Status(tr("传输部分失败 (%1 s) 共%2个文件，失败%3个").arg(seconds).arg(f.files).arg(f.failed))};
      return {};  // a failing entry said why
    case JobKind::Readback: {
      const QString path = QString::fromStdString(f.path);
      const QString done = tr("传输成功 (%1 s) %2KB").arg(seconds).arg(f.bytes / 1024);
      switch (f.result) {
        case JobResult::Ok:
          return {Status(done), Log(tr("保存到文件: %1").arg(path))};
        case JobResult::SaveFailed:
          if (f.reason.empty()) return {Status(done), Log(tr("保存文件失败: %1").arg(path))};
          return {Status(done), Log(tr("保存文件失败: %1 (%2)").arg(path, QString::fromStdString(f.reason)))};
        case JobResult::TimedOut:
          return {Status(tr("通信超时 "))};
        case JobResult::Refused:
          return {Log(ReadbackSizeRefused())};
        default:
          return {};
      }
    }
    case JobKind::Upgrade:
      return {};  // its stages said everything
  }
  return {};
}

int CoreTexts::Percent(const JobProgress& p) { return p.total ? int(p.done * 100 / p.total) : 0; }

QString CoreTexts::UpgradeProgress(const JobProgress& p) { return tr("进度：%1%").arg(Percent(p)); }

QString CoreTexts::UpgradeTime(const JobProgress& p) { return tr("耗时：%1秒").arg(p.elapsedMs / 1000); }

QString CoreTexts::Fault(LinkFault fault) {
  switch (fault) {
    case LinkFault::StepFailed:
      return tr("执行UserCmd异常");
    case LinkFault::ReadFailed:
      return tr("读取数据异常");
    case LinkFault::ParseFailed:
      return tr("分析数据异常");
  }
  return {};
}

QString CoreTexts::Exception(uint8_t function) {
  return tr("执行异常 0x%1").arg(QString::number(unsigned(function) | 0x80, 16).toUpper());
}

QString CoreTexts::ReadbackSizeRefused() { return tr("读取大小须在1KB到16384KB之间"); }

QString CoreTexts::TransferStopped() { return tr("传输已终止."); }

QString CoreTexts::UpgradeStopped() { return tr("升级已终止"); }

}  // namespace korvato
