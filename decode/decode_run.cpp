#include "decode/decode_run.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <cstdlib>
#include <map>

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

// Decoders give a byte's value only as text: "0xA5" within a text, else a
// text that is the bare number, in hex unless the decoder's format option
// says otherwise ("Address write: 50", "AW: 50", "50").
std::optional<int64_t> ValueOf(const StackedDecoder& d, const std::string& row, const std::vector<std::string>& texts) {
  if (row != "data" && !EndsWith(row, "-data") && row != "address") return std::nullopt;
  const auto parse = [](std::string text, int base) -> std::optional<int64_t> {
    if (text.empty() || text.size() > 16) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, base);
    if (*end != '\0' || v < 0) return std::nullopt;
    return v;
  };
  std::optional<int64_t> v;
  for (const std::string& t : texts) {
    const size_t at = t.rfind("0x");
    if (at == std::string::npos) continue;
    const size_t end = t.find_first_not_of("0123456789abcdefABCDEF", at + 2);
    if ((v = parse(t.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2), 16))) break;
  }
  const std::string format = OptionOr(d, "format", "hex");
  const int base = format == "dec" ? 10 : format == "oct" ? 8 : format == "bin" ? 2 : 16;
  for (auto t = texts.rbegin(); !v && t != texts.rend(); ++t) {
    if (format == "ascii" && t->size() == 1)
      v = static_cast<unsigned char>((*t)[0]);
    else if (format == "ascii" && t->size() == 4 && t->front() == '[' && t->back() == ']')
      v = parse(t->substr(1, 2), 16);  // unprintable: [0D]
    else
      v = parse(*t, base);
  }
  // The unshifted form carries the read/write bit below the address.
  if (v && row == "address" && OptionOr(d, "address_format", "shifted") == "unshifted") *v >>= 1;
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

struct Run {
  const DecodeSpec* spec = nullptr;
  double rateHz = 1;
  uint64_t count = 0;
  std::vector<srd_decoder_inst*> instances;  // by layer
  // Per layer: class index -> track index (before empty tracks are dropped).
  std::vector<std::vector<int>> classTrack;
  DecodeOutcome out;
};

void OnAnnotation(srd_proto_data* p, void* context) {
  auto& run = *static_cast<Run*>(context);
  if (run.out.annotations.size() >= kMaxAnnotations) {
    run.out.truncated = true;
    return;
  }
  const auto layer = size_t(std::find(run.instances.begin(), run.instances.end(), p->pdo->di) - run.instances.begin());
  if (layer >= run.instances.size()) return;
  const auto* a = static_cast<const srd_proto_data_annotation*>(p->data);
  const StackedDecoder& d = run.spec->stack[layer];
  if (a->ann_class < 0 || size_t(a->ann_class) >= d.info->classes.size()) return;
  Annotation ann;
  ann.decoder = d.info->id;
  ann.row = RowOf(d.info->classes[size_t(a->ann_class)]);
  ann.track = run.classTrack[layer][size_t(a->ann_class)];
  // A decoder may reach a bit's width past the last sample.
  ann.startSample = std::min(p->start_sample, run.count);
  ann.endSample = std::clamp(p->end_sample, ann.startSample, run.count);
  ann.startS = double(ann.startSample) / run.rateHz;
  ann.endS = double(ann.endSample) / run.rateHz;
  for (char** t = a->ann_text; t && *t; ++t) ann.texts.emplace_back(*t);
  if (ann.texts.empty()) ann.texts.push_back(ann.row);
  ann.value = ValueOf(d, ann.row, ann.texts);
  run.out.annotations.push_back(std::move(ann));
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
    for (size_t c = 0; c < classTrack.size(); ++c) {
      if (classTrack[c] >= 0) continue;
      classTrack[c] = int(run.out.tracks.size());
      run.out.tracks.push_back({d.info->id, d.info->classes[c], d.info->classes[c]});
    }
    run.classTrack.push_back(std::move(classTrack));
  }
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
  srd_session* session = nullptr;
  if (int rc = srd_session_new(&session); rc != SRD_OK) {
    run.out.error = Failed(lib, "decoder session", rc);
    return run.out;
  }
  for (const StackedDecoder& d : spec.stack) {
    GVariantTable options;
    for (const auto& [id, value] : d.options) options.Put(id, OptionVariant(*d.info, id, value));
    srd_decoder_inst* di = srd_inst_new(session, d.info->id.c_str(), options.table);
    if (!di) {
      run.out.error = Failed(lib, d.info->id, SRD_ERR_ARG);
      break;
    }
    if (!run.instances.empty() && srd_inst_stack(session, run.instances.back(), di) != SRD_OK) {
      run.out.error = Failed(lib, d.info->id, SRD_ERR_ARG);
      break;
    }
    run.instances.push_back(di);
  }
  if (run.out.error.empty()) {
    GVariantTable channels;
    for (const auto& [id, ch] : spec.channels) channels.Put(id, g_variant_new_int32(ch));
    if (int rc = srd_inst_channel_set_all(run.instances.front(), channels.table); rc != SRD_OK)
      run.out.error = Failed(lib, "channels", rc);
  }
  if (run.out.error.empty()) {
    // Reaches only the instances there are.
    srd_session_metadata_set(session, SRD_CONF_SAMPLERATE, g_variant_new_uint64(uint64_t(run.rateHz)));
    srd_pd_output_callback_add(session, SRD_OUTPUT_ANN, OnAnnotation, &run);
    if (int rc = srd_session_start(session); rc != SRD_OK) {
      run.out.error = Failed(lib, spec.stack.front().info->id, rc);
    } else if (rc = srd_session_send(session, 0, logic.count, logic.units.data(), logic.units.size(),
                                     uint64_t(logic.unitSize));
               rc != SRD_OK) {
      run.out.error = Failed(lib, spec.stack.front().info->id, rc);
    }
  }
  srd_session_destroy(session);
  // Decoders emit as they finish an item, an outer one after its parts.
  std::stable_sort(run.out.annotations.begin(), run.out.annotations.end(),
                   [](const Annotation& a, const Annotation& b) { return a.startSample < b.startSample; });
  DropEmptyTracks(run.out);
  return run.out;
}

DecodeOutcome DecodeAnalog(const DecodeSpec& spec, const std::vector<std::span<const float>>& analog, double rateHz) {
  return Decode(spec, ToLogic(analog, rateHz, spec.thresholdV));
}

}  // namespace korvato::decode
