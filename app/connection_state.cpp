/*
 * Turns the outcomes of link requests into one status text. Note keeps the latest state and the
 * time silence began; Text shows the first case that applies, a closed port before the boot loader
 * and that before answers or silence.
 */
#include "connection_state.h"

#include <QCoreApplication>

namespace korvato {

void ConnectionState::Note(Outcome outcome, int64_t nowMs) {
  switch (outcome) {
    case Outcome::Answered:
    case Outcome::Exception:
      heard_ = Heard::Answering;
      break;
    // Time-outs at 5000 and 8000 ms leave the start at 5000, so at 9500 the text shows 4 whole
    // seconds.
    case Outcome::TimedOut:
      // Silence counts from the first miss after an answer.
      if (heard_ != Heard::Silent) silentSinceMs_ = nowMs;
      heard_ = Heard::Silent;
      break;
    case Outcome::LinkDown:
      heard_ = Heard::Down;
      break;
    // The state stays as it was, and a running silence keeps its start.
    case Outcome::Replaced:
    case Outcome::Cancelled:
      break;
  }
}

QString ConnectionState::Text(const QString& where, bool portOpen, int64_t nowMs) const {
  QString state;
  if (!portOpen || heard_ == Heard::Down)
    state = QCoreApplication::translate("korvato::ConnectionState", "端口已关闭");
  else if (inBoot_)
    state = QCoreApplication::translate("korvato::ConnectionState", "仪器在Boot中，未读取");
  else if (heard_ == Heard::Answering)
    state = QCoreApplication::translate("korvato::ConnectionState", "仪器应答正常");
  else if (heard_ == Heard::Silent)
    state = QCoreApplication::translate("korvato::ConnectionState", "仪器无应答 %1 秒")
                .arg((nowMs - silentSinceMs_) / 1000);
  else
    state = QCoreApplication::translate("korvato::ConnectionState", "等待应答");
  return QCoreApplication::translate("korvato::ConnectionState", "联机状态：%1，%2").arg(where, state);
}

}  // namespace korvato
