#include "decode/decoder_library.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "base/library_log.h"
#include "decode/embedded_python.h"

namespace korvato::decode {
namespace {

std::string VariantText(GVariant* v) {
  if (!v) return {};
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) return g_variant_get_string(v, nullptr);
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return std::to_string(g_variant_get_int64(v));
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", g_variant_get_double(v));
    return buf;
  }
  return {};
}

// Not a member: the library logs while it starts, inside Get()'s first call.
LibraryLog gLog;

int LogToLibrary(void*, int level, const char* format, va_list args) {
  if (level <= SRD_LOG_ERR) gLog.Keep(format, args);
  return SRD_OK;
}

std::unique_ptr<DecoderInfo> Describe(const srd_decoder& d) {
  auto info = std::make_unique<DecoderInfo>();
  info->id = d.id;
  info->name = d.name ? d.name : d.id;
  info->longName = d.longname ? d.longname : info->name;
  for (const GSList* l = d.inputs; l; l = l->next) info->inputs.emplace_back(static_cast<const char*>(l->data));
  for (bool required : {true, false}) {
    for (const GSList* l = required ? d.channels : d.opt_channels; l; l = l->next) {
      const auto* c = static_cast<const srd_channel*>(l->data);
      info->channels.push_back({c->id, c->name ? c->name : c->id, required});
    }
  }
  for (const GSList* l = d.options; l; l = l->next) {
    const auto* o = static_cast<const srd_decoder_option*>(l->data);
    DecoderOption opt;
    opt.id = o->id;
    opt.desc = o->desc ? o->desc : "";
    if (o->def && g_variant_is_of_type(o->def, G_VARIANT_TYPE_INT64)) opt.type = DecoderOption::Type::Integer;
    if (o->def && g_variant_is_of_type(o->def, G_VARIANT_TYPE_DOUBLE)) opt.type = DecoderOption::Type::Number;
    opt.defaultText = VariantText(o->def);
    for (const GSList* v = o->values; v; v = v->next)
      opt.values.push_back(VariantText(static_cast<GVariant*>(v->data)));
    info->options.push_back(std::move(opt));
  }
  // Each class is an array of its id and description.
  for (const GSList* l = d.annotations; l; l = l->next) info->classes.emplace_back(static_cast<char**>(l->data)[0]);
  for (const GSList* l = d.annotation_rows; l; l = l->next) {
    const auto* r = static_cast<const srd_decoder_annotation_row*>(l->data);
    AnnotationRow row{r->id, r->desc ? r->desc : r->id, {}};
    for (const GSList* c = r->ann_classes; c; c = c->next) row.classes.push_back(GPOINTER_TO_INT(c->data));
    info->rows.push_back(std::move(row));
  }
  return info;
}

}  // namespace

bool DecoderInfo::TakesSamples() const { return std::find(inputs.begin(), inputs.end(), "logic") != inputs.end(); }

DecoderLibrary& DecoderLibrary::Get() {
  static DecoderLibrary library;
  return library;
}

DecoderLibrary::DecoderLibrary() {
  // Messages come to us, so a decoder's complaint reaches the user as the
  // reason of a failed decode instead of a line on stderr.
  srd_log_callback_set(LogToLibrary, nullptr);
  srd_log_loglevel_set(SRD_LOG_ERR);
  if (const int rc = srd_init(nullptr); rc != SRD_OK)
    error_ = std::string("the protocol decoders cannot start: ") + srd_strerror(rc);
  else
    RepairHasChannel();
}

const DecoderInfo* DecoderLibrary::Find(const std::string& id) {
  auto lock = Lock();
  if (!ok() || id.empty()) return nullptr;
  for (const auto& d : loaded_)
    if (d->id == id) return d.get();
  // Ids are folder names: a path could load a module from elsewhere.
  if (id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) return nullptr;
  const srd_decoder* d = srd_decoder_get_by_id(id.c_str());
  if (!d && srd_decoder_load(id.c_str()) == SRD_OK) d = srd_decoder_get_by_id(id.c_str());
  TakeLoggedError();  // an id that is no decoder logs why; the caller says so itself
  if (!d) return nullptr;
  loaded_.push_back(Describe(*d));
  return loaded_.back().get();
}

std::string DecoderLibrary::TakeLoggedError() { return gLog.Take(); }

}  // namespace korvato::decode
