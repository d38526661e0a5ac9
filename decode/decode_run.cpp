#include "decode/decode_run.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

namespace korvato::decode {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string RowOf(const std::string& cls) {
  for (const char* dir : {"-read", "-write"})
    if (EndsWith(cls, dir)) return cls.substr(0, cls.size() - std::char_traits<char>::length(dir));
  return cls;
}

std::string OptionOr(const StackedDecoder& d, const std::string& id, const std::string& fallback) {
  auto it = d.options.find(id);
  return it == d.options.end() ? fallback : it->second;
}

// How a decoder writes the values of its bytes, from its options.
struct ValueFormat {
  int base = 16;
  bool ascii = false;
  bool unshifted = false;  // an address with the read/write bit below it
};

ValueFormat FormatOf(const StackedDecoder& d) {
  const std::string format = OptionOr(d, "format", "hex");
  ValueFormat f;
  f.base = format == "dec" ? 10 : format == "oct" ? 8 : format == "bin" ? 2 : 16;
  f.ascii = format == "ascii";
  f.unshifted = OptionOr(d, "address_format", "shifted") == "unshifted";
  return f;
}

bool CarriesValue(const std::string& row) { return row == "data" || EndsWith(row, "-data") || row == "address"; }

// A whole text as a number of that base; strtoll's reading, without a copy
// on the heap.
std::optional<int64_t> Parse(std::string_view text, int base) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  char buf[17];
  text.copy(buf, text.size());
  buf[text.size()] = '\0';
  char* end = nullptr;
  const long long v = std::strtoll(buf, &end, base);
  if (*end != '\0' || v < 0) return std::nullopt;
  return v;
}

// Decoders give a byte's value only as text: "0xA5" within a text, else a
// text that is the bare number, in hex unless the decoder's format option
// says otherwise ("Address write: 50", "AW: 50", "50").
std::optional<int64_t> ValueOf(const ValueFormat& f, bool address, const std::vector<std::string>& texts) {
  std::optional<int64_t> v;
  for (const std::string& t : texts) {
    const size_t at = t.rfind("0x");
    if (at == std::string::npos) continue;
    const size_t end = t.find_first_not_of("0123456789abcdefABCDEF", at + 2);
    if ((v = Parse(std::string_view(t).substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2),
                   16)))
      break;
  }
  for (auto t = texts.rbegin(); !v && t != texts.rend(); ++t) {
    if (f.ascii && t->size() == 1)
      v = static_cast<unsigned char>((*t)[0]);
    else if (f.ascii && t->size() == 4 && t->front() == '[' && t->back() == ']')
      v = Parse(std::string_view(*t).substr(1, 2), 16);  // unprintable: [0D]
    else
      v = Parse(*t, f.base);
  }
  // The unshifted form carries the read/write bit below the address.
  if (v && address && f.unshifted) *v >>= 1;
  return v;
}

struct GVariantTable {
  GHashTable* table =
      g_hash_table_new_full(g_str_hash, g_str_equal, g_free, reinterpret_cast<GDestroyNotify>(g_variant_unref));
  ~GVariantTable() { g_hash_table_destroy(table); }
  void Put(const std::string& key, GVariant* v) {
    g_hash_table_insert(table, g_strdup(key.c_str()), g_variant_ref_sink(v));
  }
};

GVariant* OptionVariant(const DecoderInfo& info, const std::string& id, const std::string& value) {
  for (const auto& o : info.options) {
    if (o.id != id) continue;
    if (o.type == DecoderOption::Type::Integer) return g_variant_new_int64(std::strtoll(value.c_str(), nullptr, 0));
    if (o.type == DecoderOption::Type::Number) return g_variant_new_double(std::strtod(value.c_str(), nullptr));
  }
  return g_variant_new_string(value.c_str());
}

// What an annotation of one class of a decoder becomes, worked out once a
// run: the decoder calls back for every annotation.
struct ClassPlan {
  std::string row;
  int track = 0;  // before empty tracks are dropped
  bool valued = false;
  bool address = false;
};

struct LayerPlan {
  const std::string* decoder = nullptr;
  ValueFormat format;
  std::vector<ClassPlan> classes;  // by class index
};

struct Run {
  const DecodeSpec* spec = nullptr;
  double rateHz = 1;
  uint64_t count = 0;
  std::vector<srd_decoder_inst*> instances;  // by layer
  std::vector<LayerPlan> layers;
  DecodeOutcome out;
};

// A decoder stack's session, kept for its next run: building one makes each
// decoder's Python object and starts it, which a reset between runs spares.
// Reached only under the library's lock; annotations go to the run under way.
struct KeptSession {
  srd_session* session = nullptr;
  std::vector<srd_decoder_inst*> instances;  // by layer
  bool started = false;
  size_t lastAnnotations = 0;  // room made for the next run's
  Run* run = nullptr;

  void Drop() {
    if (session) srd_session_destroy(session);
    *this = KeptSession{};
  }
};

// By stack (StackKey), so the decoder choices of a page that runs several each keep
// theirs; a few are plenty, more start over.
constexpr size_t kMaxKeptSessions = 8;

std::map<std::string, KeptSession>& Kept() {
  static std::map<std::string, KeptSession> kept;
  return kept;
}

// Decoders, their options and channels: what makes two stacks the same.
std::string StackKey(const DecodeSpec& spec) {
  std::string key;
  for (const StackedDecoder& d : spec.stack) {
    key += d.info->id + '\x1f';
    for (const auto& [id, value] : d.options) key += id + '=' + value + '\x1f';
    key += '\x1e';
  }
  for (const auto& [id, ch] : spec.channels) key += id + '=' + std::to_string(ch) + '\x1f';
  return key;
}

void OnAnnotation(srd_proto_data* p, void* context) {
  auto* kept = static_cast<KeptSession*>(context);
  if (!kept->run) return;
  auto& run = *kept->run;
  if (run.out.annotations.size() >= kMaxAnnotations) {
    run.out.truncated = true;
    return;
  }
  const auto layer = size_t(std::find(run.instances.begin(), run.instances.end(), p->pdo->di) - run.instances.begin());
  if (layer >= run.instances.size()) return;
  const auto* a = static_cast<const srd_proto_data_annotation*>(p->data);
  const LayerPlan& plan = run.layers[layer];
  if (a->ann_class < 0 || size_t(a->ann_class) >= plan.classes.size()) return;
  const ClassPlan& cls = plan.classes[size_t(a->ann_class)];
  Annotation& ann = run.out.annotations.emplace_back();
  ann.decoder = *plan.decoder;
  ann.row = cls.row;
  ann.track = cls.track;
  // A decoder may reach a bit's width past the last sample.
  ann.startSample = std::min(p->start_sample, run.count);
  ann.endSample = std::clamp(p->end_sample, ann.startSample, run.count);
  ann.startS = double(ann.startSample) / run.rateHz;
  ann.endS = double(ann.endSample) / run.rateHz;
  size_t texts = 0;
  while (a->ann_text && a->ann_text[texts]) ++texts;
  ann.texts.reserve(std::max<size_t>(texts, 1));
  for (size_t t = 0; t < texts; ++t) ann.texts.emplace_back(a->ann_text[t]);
  if (ann.texts.empty()) ann.texts.push_back(ann.row);
  if (cls.valued) ann.value = ValueOf(plan.format, cls.address, ann.texts);
}

// Tracks for every row of every decoder; a class in no row gets one of its own.
void PlanTracks(Run& run) {
  for (const StackedDecoder& d : run.spec->stack) {
    std::vector<int> classTrack(d.info->classes.size(), -1);
    for (const auto& row : d.info->rows) {
      for (int c : row.classes)
        if (c >= 0 && size_t(c) < classTrack.size()) classTrack[size_t(c)] = int(run.out.tracks.size());
      run.out.tracks.push_back({d.info->id, row.id, row.title});
    }
    LayerPlan layer;
    layer.decoder = &d.info->id;
    layer.format = FormatOf(d);
    for (size_t c = 0; c < classTrack.size(); ++c) {
      if (classTrack[c] < 0) {
        classTrack[c] = int(run.out.tracks.size());
        run.out.tracks.push_back({d.info->id, d.info->classes[c], d.info->classes[c]});
      }
      ClassPlan cls{RowOf(d.info->classes[c]), classTrack[c]};
      cls.valued = CarriesValue(cls.row);
      cls.address = cls.row == "address";
      layer.classes.push_back(std::move(cls));
    }
    run.layers.push_back(std::move(layer));
  }
}

// Decoders emit as they finish an item, an outer one after its parts: in
// order of their first samples, those of one sample in the order they came.
void SortByStart(std::vector<Annotation>& annotations) {
  std::vector<uint32_t> order(annotations.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return annotations[a].startSample < annotations[b].startSample;
  });
  std::vector<Annotation> sorted;
  sorted.reserve(annotations.size());
  for (uint32_t i : order) sorted.push_back(std::move(annotations[i]));
  annotations = std::move(sorted);
}

void DropEmptyTracks(DecodeOutcome& out) {
  std::vector<int> used(out.tracks.size(), 0);
  for (const auto& a : out.annotations) used[size_t(a.track)] = 1;
  std::vector<int> renumber(out.tracks.size(), -1);
  std::vector<Track> kept;
  for (size_t t = 0; t < out.tracks.size(); ++t) {
    if (!used[t]) continue;
    renumber[t] = int(kept.size());
    kept.push_back(out.tracks[t]);
  }
  out.tracks = std::move(kept);
  for (auto& a : out.annotations) a.track = renumber[size_t(a.track)];
}

std::string Failed(DecoderLibrary& lib, const std::string& what, int rc) {
  const std::string logged = lib.TakeLoggedError();
  return what + ": " + (logged.empty() ? srd_strerror(rc) : logged);
}

// The session of the chosen decoder stack with its channels, into `kept`; the reason
// when it cannot be built.
std::string BuildSession(DecoderLibrary& lib, const DecodeSpec& spec, KeptSession& kept) {
  if (int rc = srd_session_new(&kept.session); rc != SRD_OK) {
    kept.session = nullptr;
    return Failed(lib, "decoder session", rc);
  }
  for (const StackedDecoder& d : spec.stack) {
    GVariantTable options;
    for (const auto& [id, value] : d.options) options.Put(id, OptionVariant(*d.info, id, value));
    srd_decoder_inst* di = srd_inst_new(kept.session, d.info->id.c_str(), options.table);
    if (!di) return Failed(lib, d.info->id, SRD_ERR_ARG);
    if (!kept.instances.empty() && srd_inst_stack(kept.session, kept.instances.back(), di) != SRD_OK)
      return Failed(lib, d.info->id, SRD_ERR_ARG);
    kept.instances.push_back(di);
  }
  GVariantTable channels;
  for (const auto& [id, ch] : spec.channels) channels.Put(id, g_variant_new_int32(ch));
  if (int rc = srd_inst_channel_set_all(kept.instances.front(), channels.table); rc != SRD_OK)
    return Failed(lib, "channels", rc);
  srd_pd_output_callback_add(kept.session, SRD_OUTPUT_ANN, OnAnnotation, &kept);
  return {};
}

}  // namespace

DecodeOutcome Decode(const DecodeSpec& spec, const LogicSamples& logic) {
  DecoderLibrary& lib = DecoderLibrary::Get();
  Run run;
  run.spec = &spec;
  run.rateHz = logic.rateHz > 0 ? logic.rateHz : 1;
  run.count = logic.count;
  if (!lib.ok()) {
    run.out.error = lib.error();
    return run.out;
  }
  if (spec.stack.empty() || logic.count == 0) return run.out;
  for (const auto& [id, ch] : spec.channels) {
    if (ch < 0 || ch >= logic.channels) {
      run.out.error = "channel " + std::to_string(ch + 1) + " for " + id + " is not in the capture";
      return run.out;
    }
  }
  PlanTracks(run);
  auto lock = lib.Lock();
  lib.TakeLoggedError();
  auto& all = Kept();
  auto it = all.find(StackKey(spec));
  if (it == all.end()) {
    if (all.size() >= kMaxKeptSessions) {
      for (auto& [key, s] : all) s.Drop();
      all.clear();
    }
    it = all.emplace(StackKey(spec), KeptSession{}).first;
    run.out.error = BuildSession(lib, spec, it->second);
    if (!run.out.error.empty()) {
      it->second.Drop();
      all.erase(it);
      return run.out;
    }
  }
  KeptSession& kept = it->second;
  run.instances = kept.instances;
  run.out.annotations.reserve(std::min(kept.lastAnnotations + kept.lastAnnotations / 8, kMaxAnnotations));
  kept.run = &run;
  // Each run from sample 0: the reset after the last one set the decoders
  // back, their sample rate included.
  srd_session_metadata_set(kept.session, SRD_CONF_SAMPLERATE, g_variant_new_uint64(uint64_t(run.rateHz)));
  int rc = SRD_OK;
  if (!kept.started && (rc = srd_session_start(kept.session)) == SRD_OK) kept.started = true;
  if (rc == SRD_OK)
    rc = srd_session_send(kept.session, 0, logic.count, logic.units.data(), logic.units.size(),
                          uint64_t(logic.unitSize));
  if (rc != SRD_OK) run.out.error = Failed(lib, spec.stack.front().info->id, rc);
  kept.run = nullptr;
  kept.lastAnnotations = run.out.annotations.size();
  // A decoder that failed may be left in any state: the next run builds anew.
  if (rc != SRD_OK || srd_session_terminate_reset(kept.session) != SRD_OK) {
    kept.Drop();
    all.erase(it);
  }
  SortByStart(run.out.annotations);
  DropEmptyTracks(run.out);
  return std::move(run.out);
}

DecodeOutcome DecodeAnalog(const DecodeSpec& spec, const std::vector<std::span<const float>>& analog, double rateHz) {
  return Decode(spec, ToLogic(analog, rateHz, spec.thresholdV));
}

}  // namespace korvato::decode
