#pragma once
// Every event of one type a link raised, in order: the typed stand-in for a
// QSignalSpy on the link's one event signal.
#include <QObject>
#include <vector>

#include "comm/instrument_link.h"

namespace korvato::test {

template <typename E>
class EventSpy {
 public:
  explicit EventSpy(const InstrumentLink* link) {
    Subscribe<E>(link, &context_, [this](const E& e) { seen.push_back(e); });
  }
  int count() const { return int(seen.size()); }
  const E& first() const { return seen.front(); }
  const E& last() const { return seen.back(); }
  std::vector<E> seen;

 private:
  QObject context_;
};

}  // namespace korvato::test
