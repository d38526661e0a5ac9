#pragma once
// A folder whose disk can be filled to the last byte, for the tests of the
// file writers: a 64 KB tmpfs mounted in a private mount namespace of a
// helper process (unshare, which needs root), reached from this process and
// the programs it starts through /proc/<pid>/root. Where no namespace can be
// made (or KORVATO_TEST_NO_NAMESPACE is set), the folder is an ordinary one
// and Fill() limits the size of the files this process and its children may
// write to 0 bytes instead, so that writes still fail where a full disk
// makes them fail.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace korvato::test {

class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // False when not even the fallback folder could be made.
  bool ok() const { return !path_.isEmpty(); }
  bool namespaced() const { return helper_.state() == QProcess::Running; }
  QString path() const { return path_; }
  QString filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

  // From now on no write into the folder finds room.
  void Fill();
  // Lifts the fallback's limit (the tmpfs stays full); also done at the end.
  void Release();

 private:
  QTemporaryDir mountPoint_;
  QProcess helper_;
  QString root_;  // the tmpfs, holding the folder and the filler
  QString path_;
  bool limited_ = false;
  unsigned long long oldLimit_ = 0;
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace korvato::test
