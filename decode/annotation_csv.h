#pragma once
// The annotations of decoder runs as CSV: start_s, end_s, decoder, row,
// value, text; one line an annotation, in the order given.
#include <string>
#include <vector>

#include "decode/decode_run.h"

namespace korvato::decode {

std::string AnnotationsCsv(const std::vector<DecodeOutcome>& outcomes);

}  // namespace korvato::decode
