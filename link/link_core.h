#pragma once
// The protocol core assembled: one instance lives on the link thread and
// owns the record, the decoded state, the receive path and the worker.
#include "decoder.h"
#include "instrument_state.h"
#include "mailbox.h"
#include "outstanding.h"
#include "receive_path.h"
#include "sender.h"
#include "worker.h"

namespace korvato {

struct LinkCore {
  LinkCore(Transport& transport, Clock& clock, LinkSink& sink, Mailbox& mailbox, WorkerSettings& settings)
      : sender(record, transport),
        decoder(record, state, sink),
        receive(decoder, record, sink),
        worker(sender, state, mailbox, clock, sink, settings) {}

  OutstandingRequest record;
  InstrumentState state;
  RequestSender sender;
  Decoder decoder;
  ReceivePath receive;
  Worker worker;
};

}  // namespace korvato
