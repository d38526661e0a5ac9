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

// The owner answers from a thread of its own, at once, whatever its windows
// are doing; this only bounds a wait for an owner that hangs.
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

SingleInstance::~SingleInstance() {
  if (!answerer_) return;
  answerer_->quit();
  answerer_->wait();
}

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
  // The server lives on its own thread: a later start gets its answer while
  // this process is still seeding its folder and building its windows
  // (seconds on a busy machine), and the request to come to the front waits
  // in the GUI thread's queue until the window is there.
  answerer_ = std::make_unique<QThread>();
  answerer_->setObjectName(QStringLiteral("single-instance"));
  auto* anchor = new QObject;
  anchor->moveToThread(answerer_.get());
  connect(answerer_.get(), &QThread::finished, anchor, &QObject::deleteLater);
  answerer_->start();
  QMetaObject::invokeMethod(
      anchor,
      [this, anchor, name] {
        auto* server = new QLocalServer(anchor);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(name)) return;  // later starts then say the folder is in use
        connect(server, &QLocalServer::newConnection, server, [this, server] {
          while (QLocalSocket* s = server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
              if (!s->canReadLine()) return;
              if (s->readLine() == kActivate) {
                emit activationRequested();
                s->write(kDone);
              }
              s->disconnectFromServer();
            });
          }
        });
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace korvato
