#pragma once
// The Lua page's own words: the print listener's state, refused commands and
// images, the hint for a print port the user may not bind. Named once, with
// their arguments, so the catalogue translates them whole.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace korvato {

class LuaPageText {
  Q_DECLARE_TR_FUNCTIONS(LuaPageText)

 public:
  // The listener's check box, and its lines in the output box.
  static QString ListenerCaption(quint16 port);
  static QString ListenerOpened(quint16 port);
  static QString ListenerClosed(quint16 port);
  // The port could not be bound: why, and for a port that needs a privilege
  // the one command that gives it to the print relay.
  static QStringList ListenerFailed(quint16 port, const QString& reason, bool needsPrivilege, const QString& command);
  // The check box's tooltip once datagrams from other senders were dropped.
  static QString StrangersDropped(quint64 count, const QString& lastSender);
  // Prints the computer dropped before the page could read them.
  static QString DatagramsLost(quint64 count);
  // A print longer than the receive buffer: the bytes past it.
  static QString BytesLost(qsizetype bytes, qsizetype buffer);
  // The box's first line once its oldest lines went to keep it within `cap`.
  static QString LinesTrimmed(int lines, int cap);

  static QString CommandTooLong(qsizetype bytes, qsizetype limit);
  static QString CommandUnanswered();
  static QString CommandNotSent();
  // A download or run that another request took the place of.
  static QString ImageNotSent();
};

}  // namespace korvato
