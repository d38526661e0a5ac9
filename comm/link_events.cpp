/*
 * Registers the types the signals carry with Qt's meta-type system, since a queued connection
 * between threads must copy its arguments.
 */
#include "link_events.h"

namespace korvato {

LinkEvents::LinkEvents(QObject* parent) : QObject(parent) {
  qRegisterMetaType<korvato::LinkEvent>();
  qRegisterMetaType<korvato::LinkFault>();
  qRegisterMetaType<korvato::Completion>();
  qRegisterMetaType<korvato::SerialFailure>();
  qRegisterMetaType<korvato::LinkActivity>();
}

LinkEvents::~LinkEvents() = default;

}  // namespace korvato
