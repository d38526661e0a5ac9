#pragma once
// The status bar's "联机状态：": the interface, where the instrument is, and
// whether it answers, from the link's completions. Plain logic; the window
// asks for the text on each completion and once a second.
#include <QString>
#include <cstdint>

#include "link/events.h"

namespace korvato {

class ConnectionState {
 public:
  // Answered and exception replies are answers; a time-out is silence; a
  // link that went down is a closed port. Others say nothing of the link.
  void Note(Outcome outcome, int64_t nowMs);
  // The instrument sits in its boot loader and is not read: its silence
  // says nothing of the link.
  void SetInBoot(bool inBoot) { inBoot_ = inBoot; }
  // `where`: "以太网 127.0.0.1" or "USB /dev/ttyACM0"; `portOpen`: the
  // serial port for USB, else true.
  QString Text(const QString& where, bool portOpen, int64_t nowMs) const;

 private:
  enum class Heard { Nothing, Answering, Silent, Down };
  Heard heard_ = Heard::Nothing;
  int64_t silentSinceMs_ = 0;
  bool inBoot_ = false;
};

}  // namespace korvato
