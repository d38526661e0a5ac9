#include "full_disk.h"

#include <sys/resource.h>

#include <QFile>
#include <csignal>

namespace korvato::test {

FullDisk::FullDisk() {
  if (!mountPoint_.isValid()) return;
  if (qEnvironmentVariableIsEmpty("KORVATO_TEST_NO_NAMESPACE")) {
    // The mount lives as long as the helper: it sleeps in the namespace until
    // it is killed at the end of the test.
    helper_.start(QStringLiteral("unshare"),
                  {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                   QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" && mkdir \"$0/files\" && echo ready && "
                                  "exec sleep 3600"),
                   mountPoint_.path()});
    if (helper_.waitForStarted(5000) && helper_.waitForReadyRead(5000) &&
        helper_.readAllStandardOutput().startsWith("ready")) {
      root_ = QStringLiteral("/proc/%1/root%2").arg(helper_.processId()).arg(mountPoint_.path());
      path_ = root_ + QStringLiteral("/files");
      return;
    }
    helper_.kill();
    helper_.waitForFinished(3000);
  }
  path_ = mountPoint_.path();
}

FullDisk::~FullDisk() {
  Release();
  if (helper_.state() != QProcess::NotRunning) {
    helper_.kill();  // our own child, by its handle
    helper_.waitForFinished(3000);
  }
}

void FullDisk::Fill() {
  if (!namespaced()) {
    if (limited_) return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldLimit_ = limit.rlim_cur;
    // A write past the limit then fails with EFBIG instead of ending the
    // process; both are inherited by the programs started meanwhile.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 0;
    limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    return;
  }
  // Beside the folder, so that the folder holds only what a test put there.
  QFile filler(root_ + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
  const QByteArray page(4096, 'f');
  while (filler.write(page) == page.size()) {
  }
  while (filler.write("f", 1) == 1) {
  }
}

void FullDisk::Release() {
  if (!limited_) return;
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(oldLimit_);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler_);
  limited_ = false;
}

}  // namespace korvato::test
