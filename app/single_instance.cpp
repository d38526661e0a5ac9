#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace korvato {
namespace {

// The first process may still be building its windows (seconds on a busy
// machine) before its event loop answers.
constexpr int kAnswerMs = 15000;
constexpr int kRetryMs = 50;
constexpr char kActivate[] = "activate\n";
constexpr char kDone[] = "ok\n";

// Per user and folder; short enough for a Unix socket path.
QString ServerName(const QString& folder) {
  const QByteArray path = QFileInfo(folder).canonicalFilePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16);
#ifdef Q_OS_UNIX
  const QString user = QString::number(::getuid());
#else
  const QString user = qEnvironmentVariable("USERNAME");
#endif
  return QStringLiteral("korvato-app-%1-%2").arg(user, QString::fromLatin1(hash));
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder), lock_(QDir(folder).filePath(QStringLiteral(".korvato-app.lock"))) {
  // Only a dead owner makes the lock stale, never its age: a window may stay
  // open for weeks.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
  if (lock_.tryLock(0)) {
    Listen();
    return Claim::First;
  }
  // A folder where no lock can be written (read-only) is not guarded.
  if (lock_.error() != QLockFile::LockFailedError) return Claim::First;
  QString host, app;
  lock_.getLockInfo(&ownerPid_, &host, &app);

  // The owner takes the lock a moment before it listens: a start in that
  // moment finds no server yet and tries again until the owner answers.
  QLocalSocket socket;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    socket.connectToServer(ServerName(folder_));
    if (socket.waitForConnected(kAnswerMs)) break;
    if (waited.elapsed() >= kAnswerMs) return Claim::OtherBusy;
    QThread::msleep(kRetryMs);
  }
  socket.write(kActivate);
  if (!socket.waitForBytesWritten(kAnswerMs)) return Claim::OtherBusy;
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerMs)) answer += socket.readAll();
  return answer == kDone ? Claim::OtherNotified : Claim::OtherBusy;
}

void SingleInstance::Listen() {
  const QString name = ServerName(folder_);
  // The lock is ours, so a socket of that name is left over from a crash.
  QLocalServer::removeServer(name);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) return;  // later starts then say the folder is in use
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        if (!s->canReadLine()) return;
        if (s->readLine() == kActivate) {
          emit activationRequested();
          s->write(kDone);
        }
        s->disconnectFromServer();
      });
    }
  });
}

}  // namespace korvato
