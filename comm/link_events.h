#pragma once
// What the link tells: its decoded values, captures and job reports (one
// LinkEvent signal; Subscribe<T> takes one type of them), its faults, every
// completion, and how the connection and the work stand. Qt lets one object
// carry the signals, so the signals of every concern of the link are here,
// and a page connects to this object whatever it listens to; a page that
// only shows events takes nothing else, and its test emits them on a bare
// LinkEvents.
#include <QObject>
#include <QString>

#include "link/events.h"
#include "link/instrument_state.h"
#include "link/request.h"
#include "serial_format.h"

namespace korvato {

class LinkEvents : public QObject {
  Q_OBJECT
 public:
  explicit LinkEvents(QObject* parent = nullptr);
  ~LinkEvents() override;

 signals:
  // A decoded value, a capture, a job's stage, progress or end: take the
  // ones a page shows with Subscribe<T> below.
  void linkEvent(const korvato::LinkEvent& event);
  void linkFault(korvato::LinkFault fault);
  // Every completion, after its Done ran.
  void completed(const korvato::Completion& c);
  void activityChanged(korvato::LinkActivity activity);
  void serialStateChanged(bool open);
  void instrumentChosen(const QString& address);
  // Opening or closing the port failed; comes before the serialStateChanged
  // of the same attempt.
  void serialFailed(const korvato::SerialFailure& failure);
};

// Runs `take` with each event of type E while `context` lives, on the link
// object's thread:
//   Subscribe<Measurements>(link, this, [this](const Measurements& m) { … });
template <typename E, typename F>
QMetaObject::Connection Subscribe(const LinkEvents* link, const QObject* context, F&& take) {
  return QObject::connect(link, &LinkEvents::linkEvent, context,
                          [take = std::forward<F>(take)](const LinkEvent& event) {
                            if (const E* e = std::get_if<E>(&event)) take(*e);
                          });
}
// The same with a member function of the context: Subscribe(link, this, &Page::Show).
template <typename E, typename C>
QMetaObject::Connection Subscribe(const LinkEvents* link, C* context, void (C::*take)(const E&)) {
  return Subscribe<E>(link, context, [context, take](const E& e) { (context->*take)(e); });
}

}  // namespace korvato

Q_DECLARE_METATYPE(korvato::LinkEvent)
Q_DECLARE_METATYPE(korvato::LinkFault)
Q_DECLARE_METATYPE(korvato::Completion)
Q_DECLARE_METATYPE(korvato::LinkActivity)
