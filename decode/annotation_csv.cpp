/*
 * Builds the whole CSV text in memory, a header and then a line for each annotation, escaping the
 * text columns only.
 */
#include "decode/annotation_csv.h"

#include <charconv>

namespace korvato::decode {
namespace {

void Number(std::string& out, double v) {
  // The shortest form that reads back as the same double; it fits in 32 characters and ignores the
  // locale, so no decimal comma can split a column.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Quoted when it holds a separator, a quote or a line break (RFC 4180).
void Field(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // Inner quotes are doubled: a "b" becomes "a ""b""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string AnnotationsCsv(const std::vector<DecodeOutcome>& outcomes) {
  std::string out = "start_s,end_s,decoder,row,value,text\n";
  for (const DecodeOutcome& o : outcomes) {
    for (const Annotation& a : o.annotations) {
      Number(out, a.startS);
      out += ',';
      Number(out, a.endS);
      out += ',';
      Field(out, a.decoder);
      out += ',';
      Field(out, a.row);
      out += ',';
      if (a.value) out += std::to_string(*a.value);
      out += ',';
      // Needs at least one text; OnAnnotation puts in the row's name when a decoder gives none.
      Field(out, a.texts.front());
      out += '\n';
    }
  }
  return out;
}

}  // namespace korvato::decode
