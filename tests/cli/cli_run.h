#pragma once
// Runs korvato-cli as a child process (the one built beside the tests) and
// hands back its exit code and output.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>

#include "sim_process.h"

namespace korvato::test {

struct CliResult {
  int code = -1;
  std::string out, err;
  qint64 ms = 0;
  nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
};

inline CliResult RunCli(const QStringList& args, const QString& workDir = {}, int limitMs = 30000) {
  CliResult r;
  QProcess p;
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  QElapsedTimer t;
  t.start();
  p.start(QStringLiteral(KORVATO_CLI_BINARY), args);
  if (!p.waitForFinished(limitMs)) {
    p.kill();  // our own child, by its handle
    p.waitForFinished(3000);
    r.err = "timed out";
    return r;
  }
  r.ms = t.elapsed();
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// Files of a test's folder, made with their folders; empty when unreadable.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The connection options that reach a simulator over UDP or its pty.
inline QStringList Udp(const SimProcess& sim) {
  return {"--udp", QString("127.0.0.1:%1").arg(sim.udpPort()), "--broadcast", "127.0.0.1"};
}
inline QStringList Pty(const SimProcess& sim) { return {"--serial", sim.ptyPath()}; }

#define SKIP_WITHOUT_SIM()                                                                      \
  do {                                                                                          \
    if (qEnvironmentVariable("KORVATO_SIM").isEmpty()) GTEST_SKIP() << "korvato-sim not built"; \
  } while (0)

}  // namespace korvato::test
