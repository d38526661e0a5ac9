#pragma once
// The communication host: owns the link thread, on which the transports, the
// frame cutter, the decoder and the worker run. Every public call is safe from
// any thread; results come back as signals (queued to the receiver's thread).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "link/instrument_state.h"
#include "link/mailbox.h"
#include "link/sender.h"
#include "transfer/payloads.h"

class QThread;

namespace korvato {

class LinkEngine;

// What ComboBoxCommPort's item index selects.
enum class Interface { Ethernet = 0, WiFi = 1, Usb = 2 };

class TFormTcp : public QObject {
  Q_OBJECT
 public:
  explicit TFormTcp(QObject* parent = nullptr);
  ~TFormTcp() override;

  // Mailbox posts: the worker takes the slot when idle; a later post before
  // that replaces the earlier one.
  void PostRead(uint16_t reg, uint16_t count);
  void PostWrite(uint16_t reg, uint16_t value);
  void PostWriteBlock(uint16_t reg, uint16_t count, const uint16_t* values);
  void PostWriteCoils(uint16_t reg, uint16_t count, const uint8_t* coilBytes);
  void PostSearch();
  // A job command (300, 1400, 1500) with its payload.
  void PostJob(uint32_t command, std::shared_ptr<const JobPayload> payload);
  // Sets the worker state directly (the firmware upgrade starts at 2000;
  // "终止升级" sets 0). `prepare` runs on the link thread first.
  void SetWorkerState(uint32_t state, std::function<void()> prepare = {});
  // "终止传输": clears the mailbox and the state.
  void ClearMailboxAndState();

  // The transfer jobs. Lua image: kind 0 stores, 1 runs. File job: the
  // programmer window's list. Read-back: refused (message returned, nothing
  // posted) for a size of 0 or over 16 MB.
  void PostLuaImage(const QByteArray& image, uint16_t kind);
  void PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir);
  QString PostReadback(uint32_t base, uint32_t total, const QString& appDir);
  // "3.开始下载": the image (up to 2 MB) and its file name, then state 2000.
  void StartUpgrade(const QByteArray& image, const QString& fileName);
  // "终止传输" and "终止升级" with their log lines.
  void StopTransfer();
  void StopUpgrade();

  // A request sent at once, at the worker's next step (after the reply of a
  // request the worker is waiting for, so the two replies cannot be mixed
  // up): the builder runs on the link thread so the outstanding request is
  // filled as by any sender.
  void SendNow(std::function<void(RequestSender&)> send);
  // Runs `fn` on the link thread with the decoded state (for the jobs' wiring
  // and for readers that need a consistent copy).
  void RunOnLink(std::function<void(InstrumentState&)> fn);

  // Serial port (on Linux a device or pty path; on Windows "COMn").
  void OpenSerial(const QString& portName);
  void CloseSerial();
  void ReopenSerial();
  bool serialOpen() const;

  // Settings pushed by the main window when they change.
  void SetInterface(Interface i);
  void SetInstrumentAddress(const QString& address);
  void SetScanPort(quint16 port);
  void SetBroadcastAddress(const QString& address);
  void SetAutoReadWave(bool on);
  void SetDepthIndex(int index);
  void SetAutoUpgrade(bool on);
  void ArmClockSyncNote();
  // The programmer window's CheckBoxDispFileLog: file job lines in MemoLuaOut.
  void SetFileLog(bool on);

  // The GUI has taken the last capture: the next cycle may start.
  void CaptureTaken();

  // Read by the connection watchdog and by tests.
  int failureCount() const;
  uint32_t workerState() const;
  quint64 droppedDatagrams() const;
  quint16 udpLocalPort() const;
  // Microseconds from the last answered request going out to its reply
  // arriving on the link thread.
  double lastRoundTripUs() const;
  // True once when serial bytes arrived since the last call.
  bool TakeSerialActivity();

  // Maps the settings' port number n to a port name ("COMn" on Windows,
  // /dev/ttyACM(n-1) on Linux).
  static QString SerialPortName(int portNo);

 signals:
  void labelText(const QString& objectName, const QString& text);
  void logLine(int box, const QString& text);  // box: korvato::LogBox
  void printLine(const QString& text);
  void gpioIndicators(quint16 live, quint16 out);
  void foundDevice(int index, const QString& line, const QByteArray& identity42);
  void selectFoundDevice(int index);
  void calibrationReceived(const korvato::CalibrationCopy& copy);
  void progress(int percent);
  void measurements(const QVector<quint16>& words, const QVector<float>& values);
  void rawAdc(const QVector<float>& values);
  // A finished capture: CH1 at 0, CH2 at 262 144.
  void captureReady(std::shared_ptr<const std::vector<float>> samples);
  void serialStateChanged(bool open);

 private:
  template <typename F>
  void OnLink(F&& f);

  QThread* thread_;
  LinkEngine* engine_;
};

}  // namespace korvato

Q_DECLARE_METATYPE(korvato::CalibrationCopy)
Q_DECLARE_METATYPE(std::shared_ptr<const std::vector<float>>)
