#pragma once
// Requests to the instrument, each ending in exactly one completion: single
// requests on their lanes, the search, and the jobs. A page that only sends
// takes this, and its test a fake that only answers.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "link/request.h"
#include "transfer/payloads.h"

namespace korvato {

class LinkRequests {
 public:
  // Runs on the thread of the link object (the GUI thread) with the outcome.
  using Done = std::function<void(const Completion&)>;

  virtual ~LinkRequests() = default;

  // `done` runs only while `context` lives: a page passes itself.
  static Done Guarded(const QObject* context, Done done);

  // A single request on its lane (link/request.h): Mailbox, the single slot
  // a later post takes over (the earlier one completes as Replaced), or
  // InOrder, each going once the one before it has completed. Its reply
  // time-out, when it names none, is the lane's own: the mailbox's second,
  // the in-order lane's 100 ms (or the host's configured one).
  virtual RequestId Submit(Request request, Lane lane, Done done = {}) = 0;
  // The search broadcast; the table starts afresh. Completes after the reply
  // window with the number of instruments listed.
  virtual RequestId PostSearch(Done done = {}) = 0;

  // Jobs; each completes when it ends (see Completion::job) and reports its
  // stages, progress and end as events. Lua image: kind 0 stores, 1 runs.
  virtual RequestId PostLuaImage(const QByteArray& image, uint16_t kind, Done done = {}) = 0;
  virtual RequestId PostFileTransfer(std::vector<FileEntry> entries, const QString& appDir, Done done = {}) = 0;
  // A size of 0 or over 16 MB is refused at once (JobResult::Refused).
  virtual RequestId PostReadback(uint32_t base, uint32_t total, const QString& appDir, Done done = {}) = 0;
  // "3.开始下载": the image (up to 2 MB) and its file name.
  virtual RequestId StartUpgrade(const QByteArray& image, const QString& fileName, Done done = {}) = 0;
  // "终止传输" (also clears the mailbox) and "终止升级".
  virtual void StopTransfer() = 0;
  virtual void StopUpgrade() = 0;
  // The upgrade starts by itself once the instrument is in its boot loader.
  virtual void SetAutoUpgrade(bool on) = 0;
};

}  // namespace korvato
