/*
 * Converts a Waveform to the bytes of a sigrok session file and reads such a file back, both
 * through libsigrok. Writing feeds a user-made device's samples to the srzip output as a driver
 * would: header, sample rate, sample packets, end. Reading loads the file as a session, assigns
 * its analog channels to CH1 and CH2, then runs it so that OnPacket collects the samples. Both
 * public functions hold one mutex for their whole run, because the context, the devices and the
 * kept log messages are shared.
 */
#include "panels/model/session_file.h"

#include <glib.h>
#include <libsigrok/libsigrok.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "base/library_log.h"

namespace korvato {
namespace {

constexpr const char* kChannelNames[2] = {"CH1", "CH2"};
constexpr uint32_t kChunk = 4096;  // samples a packet, as a driver sends them

// libsigrok keeps one log callback for the process: its messages go to the
// call that runs under the lock, so an error can say what libsigrok said.
std::mutex gMutex;
// Filled by KeepMessage and read by Reason, both within a call that holds gMutex.
LibraryLog gLog;

int KeepMessage(void*, int level, const char* format, va_list args) {
  // Lower levels are more severe in libsigrok, so this keeps errors and warnings.
  if (level <= SR_LOG_WARN) gLog.Keep(format, args);
  return SR_OK;
}

// One library context and one device a channel choice for the whole run:
// libsigrok offers no call that frees a device made by its user.
sr_context* Context(QString* error) {
  // Runs once for the process; a failed start is remembered as null and not tried again. The
  // callback is set before sr_init so that its messages are kept too.
  static sr_context* context = [] {
    sr_log_callback_set(KeepMessage, nullptr);
    sr_log_loglevel_set(SR_LOG_WARN);
    sr_context* c = nullptr;
    return sr_init(&c) == SR_OK ? c : nullptr;
  }();
  if (!context && error) *error = QStringLiteral("libsigrok cannot start");
  return context;
}

sr_dev_inst* Device(bool has1, bool has2) {
  static std::array<sr_dev_inst*, 4> devices{};
  // Bit 0 stands for CH1 and bit 1 for CH2, so CH2 alone uses slot 2.
  sr_dev_inst*& d = devices[size_t(has1) | size_t(has2) << 1];
  if (!d) {
    d = sr_dev_inst_user_new("KORVATO", "KORVATO", nullptr);
    // Counts only the channels added, so CH2 alone gets index 0.
    int index = 0;
    for (int ch = 0; ch < 2; ++ch)
      if (ch == 0 ? has1 : has2) sr_dev_inst_channel_add(d, index++, SR_CHANNEL_ANALOG, kChannelNames[ch]);
  }
  return d;
}

QString Reason(const char* what, int code) {
  QString text = QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sr_strerror(code));
  if (const std::string said = gLog.Last(); !said.empty())
    text += QStringLiteral(" (") + QString::fromStdString(said) + QLatin1Char(')');
  return text;
}

int Send(const sr_output* out, int type, const void* payload) {
  sr_datafeed_packet packet{uint16_t(type), payload};
  GString* text = nullptr;
  const int r = sr_output_send(out, &packet, &text);
  // Text an output module returns belongs to the caller; it is not needed here, as the result goes
  // to the named file.
  if (text) g_string_free(text, TRUE);
  return r;
}

int SendSamples(const sr_output* out, sr_channel* channel, const float* samples, uint32_t n) {
  sr_analog_encoding encoding{};
  encoding.unitsize = sizeof(float);
  encoding.is_signed = TRUE;
  encoding.is_float = TRUE;
  encoding.digits = 7;
  encoding.is_digits_decimal = TRUE;
  // A scale of 1/1 and an offset of 0/1 leave the floats as they are.
  encoding.scale = {1, 1};
  encoding.offset = {0, 1};
  // A one-node list on the stack; like the other structs here, it only has to last until Send
  // returns.
  GSList channels{channel, nullptr};
  sr_analog_meaning meaning{SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, &channels};
  sr_analog_spec spec{7};
  sr_datafeed_analog analog{const_cast<float*>(samples), n, &encoding, &meaning, &spec};
  return Send(out, SR_DF_ANALOG, &analog);
}

int WriteSession(const Waveform& w, const QString& path) {
  const bool has1 = !w.ch1.empty(), has2 = !w.ch2.empty();
  sr_dev_inst* device = Device(has1, has2);
  const sr_output* out = sr_output_new(sr_output_find(const_cast<char*>("srzip")), nullptr, device,
                                       QFile::encodeName(path).constData());
  if (!out) return SR_ERR;
  sr_datafeed_header header{1, {}};
  int r = Send(out, SR_DF_HEADER, &header);
  // The rate is stored in whole hertz, so a fraction is cut off; SessionFileBytes has already
  // refused rates below 1.
  sr_config rate{SR_CONF_SAMPLERATE, g_variant_new_uint64(uint64_t(w.rateHz))};
  // A new GVariant has a floating reference; taking it over here makes the unref after the send
  // release it exactly once.
  g_variant_ref_sink(rate.data);
  GSList config{&rate, nullptr};
  sr_datafeed_meta meta{&config};
  if (r == SR_OK) r = Send(out, SR_DF_META, &meta);
  g_variant_unref(rate.data);
  const size_t n = w.samples();
  GSList* channels = sr_dev_inst_channels_get(device);
  // 10000 samples go out as packets of 4096, 4096 and 1808 for each channel, the channels taking
  // turns.
  for (size_t at = 0; r == SR_OK && at < n; at += kChunk) {
    const uint32_t count = uint32_t(std::min<size_t>(kChunk, n - at));
    // The device lists only the channels that have samples, in CH1, CH2 order, so c moves on only
    // when a channel was sent.
    GSList* c = channels;
    for (int ch = 0; ch < 2 && r == SR_OK; ++ch) {
      if (w.channel(ch).empty()) continue;
      r = SendSamples(out, static_cast<sr_channel*>(c->data), w.channel(ch).data() + at, count);
      c = c->next;
    }
  }
  if (r == SR_OK) r = Send(out, SR_DF_END, nullptr);
  // The output is freed after a failed send as well, but its own result counts only when every
  // send succeeded.
  const int freed = sr_output_free(out);
  return r == SR_OK ? freed : r;
}

// What OnPacket fills while the session runs. It lives on ReadSessionFile's stack, which destroys
// the session before leaving.
struct Reading {
  Waveform wave;
  sr_session* session = nullptr;
  std::array<sr_channel*, 2> analog{};  // the file's channels for CH1 and CH2
  bool tooLong = false;
};

void OnPacket(const sr_dev_inst*, const sr_datafeed_packet* packet, void* data) {
  auto& r = *static_cast<Reading*>(data);
  if (packet->type == SR_DF_META) {
    const auto* meta = static_cast<const sr_datafeed_meta*>(packet->payload);
    for (GSList* l = meta->config; l; l = l->next) {
      const auto* c = static_cast<const sr_config*>(l->data);
      // A rate sent with the data replaces the one read from the device before the run.
      if (c->key == SR_CONF_SAMPLERATE) r.wave.rateHz = double(g_variant_get_uint64(c->data));
    }
    return;
  }
  // Packets can still arrive after the stop was requested; they are dropped.
  if (packet->type != SR_DF_ANALOG || r.tooLong) return;
  const auto* analog = static_cast<const sr_datafeed_analog*>(packet->payload);
  if (!analog->meaning || !analog->meaning->channels || analog->num_samples == 0) return;
  const auto* channel = static_cast<sr_channel*>(analog->meaning->channels->data);
  int ch = -1;
  for (int i = 0; i < 2; ++i)
    if (r.analog[size_t(i)] == channel) ch = i;
  // A channel that got neither slot is ignored.
  if (ch < 0) return;
  std::vector<float>& samples = r.wave.channel(ch);
  // Checked before the buffer grows, so an overlong file cannot take memory past the limit.
  if (samples.size() + analog->num_samples > kMaxFileSamples) {
    r.tooLong = true;
    sr_session_stop(r.session);
    return;
  }
  const size_t at = samples.size();
  samples.resize(at + analog->num_samples);
  // Takes the new space back when the conversion fails, so no made-up zeros stay among the
  // samples.
  if (sr_analog_to_float(analog, samples.data() + at) != SR_OK) samples.resize(at);
}

}  // namespace

QByteArray SessionFileBytes(const Waveform& w, QString* error) {
  std::lock_guard lock(gMutex);
  gLog.Take();
  if (!Context(error)) return {};
  if (w.rateHz < 1 || w.samples() == 0) {
    if (error) *error = QStringLiteral("no samples to write");
    return {};
  }
  // The output module writes a named file; it is made in a folder of our
  // own and handed back as bytes, so the caller replaces the target whole.
  QTemporaryDir dir;
  // The folder is deleted when dir goes out of scope, after readAll has copied the file's bytes.
  const QString path = dir.filePath(QStringLiteral("capture.sr"));
  const int r = WriteSession(w, path);
  QFile f(path);
  if (r != SR_OK || !f.open(QIODevice::ReadOnly)) {
    // If libsigrok reported success but the file cannot be opened, the general SR_ERR stands in as
    // the code.
    if (error) *error = Reason("libsigrok could not write the session", r == SR_OK ? SR_ERR : r);
    return {};
  }
  return f.readAll();
}

std::optional<Waveform> ReadSessionFile(const QString& path, QString* error) {
  std::lock_guard lock(gMutex);
  gLog.Take();
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!Context(error)) return std::nullopt;
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("no such file"));
  Reading r;
  int code = sr_session_load(Context(error), QFile::encodeName(path).constData(), &r.session);
  if (code != SR_OK) return fail(Reason("not a sigrok session file", code));
  GSList* devices = nullptr;
  sr_session_dev_list(r.session, &devices);
  if (devices) {
    // Only the first device of the session is read.
    auto* device = static_cast<sr_dev_inst*>(devices->data);
    // Ours by name; those of another tool in their order.
    std::vector<sr_channel*> others;
    for (GSList* l = sr_dev_inst_channels_get(device); l; l = l->next) {
      auto* c = static_cast<sr_channel*>(l->data);
      if (c->type != SR_CHANNEL_ANALOG) continue;
      const std::string name = c->name ? c->name : "";
      // A second channel of the same name joins the others and may fill the free slot.
      if (name == kChannelNames[0] && !r.analog[0])
        r.analog[0] = c;
      else if (name == kChannelNames[1] && !r.analog[1])
        r.analog[1] = c;
      else
        others.push_back(c);
    }
    // Each takes the first free slot: A0, A1, A2 become CH1, CH2 and left out, while A0 next to a
    // real CH1 becomes CH2.
    for (sr_channel* c : others)
      for (auto& slot : r.analog)
        if (!slot) {
          slot = c;
          break;
        }
    GVariant* rate = nullptr;
    // A device without a readable rate is no error yet; the data may still bring one.
    if (sr_config_get(sr_dev_inst_driver_get(device), device, nullptr, SR_CONF_SAMPLERATE, &rate) == SR_OK) {
      r.wave.rateHz = double(g_variant_get_uint64(rate));
      g_variant_unref(rate);
    }
  }
  // Frees only the list; the devices in it belong to the session.
  g_slist_free(devices);
  if (!r.analog[0] && !r.analog[1]) {
    sr_session_destroy(r.session);
    return fail(QStringLiteral("the session holds no analog channel"));
  }
  // The session runs its own main loop; on a context of its own it cannot
  // run the window's events in between.
  GMainContext* loop = g_main_context_new();
  // Must come before the session starts, because libsigrok attaches its event sources to the
  // thread's default context of that moment. The pop must follow on the same thread, before the
  // unref.
  g_main_context_push_thread_default(loop);
  sr_session_datafeed_callback_add(r.session, OnPacket, &r);
  code = sr_session_start(r.session);
  if (code == SR_OK) code = sr_session_run(r.session);
  // The channel pointers in r.analog are dead from here on; only r.wave and r.tooLong are used
  // below.
  sr_session_destroy(r.session);
  g_main_context_pop_thread_default(loop);
  g_main_context_unref(loop);
  // Asked before the code, since the run was stopped on purpose and its code would not name the
  // reason.
  if (r.tooLong) return fail(QStringLiteral("more than %1 samples a channel").arg(kMaxFileSamples));
  if (code != SR_OK) return fail(Reason("libsigrok could not read the session", code));
  if (r.wave.rateHz < 1) return fail(QStringLiteral("the session gives no sample rate"));
  if (r.wave.samples() == 0) return fail(QStringLiteral("the session holds no samples"));
  // A channel without samples in the file stays out, as one not captured.
  if (!r.wave.ch1.empty() && !r.wave.ch2.empty() && r.wave.ch1.size() != r.wave.ch2.size()) {
    const size_t n = r.wave.samples();
    r.wave.ch1.resize(n);
    r.wave.ch2.resize(n);
  }
  // A member is not moved implicitly on return; without std::move the sample vectors would be
  // copied.
  return std::move(r.wave);
}

}  // namespace korvato
