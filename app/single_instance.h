#pragma once
// One korvato-app at a time per application folder: two processes writing
// the same app.ini would lose one's settings. A second start asks the first
// to come to the front and ends.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

namespace korvato {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    First,          // this process owns the folder
    OtherNotified,  // another process owns it and was asked to come to the front
    OtherBusy,      // another process owns it and did not answer
  };

  // `folder` must exist. The claim is held until destruction.
  explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  Claim claim();
  // The process that holds the folder, after a claim that was not First.
  qint64 ownerPid() const { return ownerPid_; }

 signals:
  // A later start in the same folder wants this window in front. Emitted on
  // the thread that answers: connect with a receiver in the GUI thread.
  void activationRequested();

 private:
  void Listen();

  QString folder_;
  QLockFile lock_;
  std::unique_ptr<QThread> answerer_;  // runs the local server
  qint64 ownerPid_ = 0;
};

}  // namespace korvato
