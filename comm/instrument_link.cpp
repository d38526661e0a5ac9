#include "instrument_link.h"

namespace korvato {

InstrumentLink::InstrumentLink(QObject* parent) : QObject(parent) {
  qRegisterMetaType<korvato::Measurements>();
  qRegisterMetaType<korvato::RawAdc>();
  qRegisterMetaType<std::shared_ptr<const korvato::Capture>>();
  qRegisterMetaType<korvato::FoundDevice>();
  qRegisterMetaType<korvato::CalibrationCopy>();
  qRegisterMetaType<korvato::JobProgress>();
  qRegisterMetaType<korvato::JobStage>();
  qRegisterMetaType<korvato::JobFinished>();
  qRegisterMetaType<korvato::LinkFault>();
  qRegisterMetaType<korvato::Completion>();
  qRegisterMetaType<korvato::SerialFailure>();
  qRegisterMetaType<korvato::LinkActivity>();
}

InstrumentLink::~InstrumentLink() = default;

InstrumentLink::Done InstrumentLink::Guarded(const QObject* context, Done done) {
  return [guard = QPointer<const QObject>(context), done = std::move(done)](const Completion& c) {
    if (guard && done) done(c);
  };
}

RequestId InstrumentLink::NextId() { return ++lastId_; }

void InstrumentLink::Track(RequestId id, Done done) {
  if (done) pending_[id] = std::move(done);
}

void InstrumentLink::Deliver(const Completion& c) {
  if (c.id != 0) {
    const auto it = pending_.find(c.id);
    if (it != pending_.end()) {
      Done done = std::move(it->second);
      pending_.erase(it);
      done(c);
    }
  }
  emit completed(c);
}

void InstrumentLink::NoteInstrument(const QString& address) {
  if (address == chosenInstrument_) return;
  chosenInstrument_ = address;
  emit instrumentChosen(address);
}

}  // namespace korvato
