#include "sim_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace korvato::test {

SimProcess::SimProcess(QStringList extraArgs, bool withPty, QString binary) {
  if (binary.isEmpty()) binary = qEnvironmentVariable("KORVATO_SIM");
  if (binary.isEmpty()) return;
  QStringList args{QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--print-port"),
                   QStringLiteral("0")};
  if (withPty) args << QStringLiteral("--pty") << dir_.filePath(QStringLiteral("tty"));
  args << extraArgs;
  proc_ = std::make_unique<QProcess>();
  proc_->setProcessChannelMode(QProcess::SeparateChannels);
  proc_->start(binary, args);
  if (!proc_->waitForStarted(5000)) return;
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired() && !output_.contains(QStringLiteral("korvato-sim: ready"))) {
    if (!proc_->waitForReadyRead(int(deadline.remainingTime()))) break;
    output_ += QString::fromUtf8(proc_->readAllStandardOutput());
  }
  const auto udp = QRegularExpression(QStringLiteral("korvato-sim: udp [^:\\s]+:(\\d+)")).match(output_);
  if (udp.hasMatch()) udpPort_ = quint16(udp.captured(1).toUInt());
  const auto pty = QRegularExpression(QStringLiteral("korvato-sim: pty (\\S+) ->")).match(output_);
  if (pty.hasMatch()) ptyPath_ = pty.captured(1);
  const auto fs = QRegularExpression(QStringLiteral("korvato-sim: fs (\\S+)")).match(output_);
  if (fs.hasMatch()) fsRoot_ = fs.captured(1);
  ok_ = output_.contains(QStringLiteral("korvato-sim: ready")) && udpPort_ != 0 && (!withPty || !ptyPath_.isEmpty());
}

SimProcess::~SimProcess() { Stop(); }

void SimProcess::Stop() {
  if (!proc_ || proc_->state() == QProcess::NotRunning) return;
  proc_->terminate();  // SIGTERM to our own child only
  if (!proc_->waitForFinished(3000)) {
    proc_->kill();
    proc_->waitForFinished(3000);
  }
}

}  // namespace korvato::test
