/*
 * Checks whether a data file of a given size fits the flash range that its row's algorithm image
 * describes. The row's text is turned into an image path, the local copy is found under
 * programmerDir and its record is compared with the row's address.
 */
#include "programmer/flash_fit.h"

#include "base/numbers.h"
#include "lua/confined_path.h"

namespace korvato {

std::optional<std::string> AlgorithmImagePath(const JobInputs& in, const JobDataRow& row) {
  const std::string_view text = Trimmed(row.algorithm);
  // The length test keeps a lone quote from serving as both ends.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    return std::string(text.substr(1, text.size() - 2));
  const auto it = in.algorithmFiles.find(std::string(text));
  if (it == in.algorithmFiles.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

FlashFit CheckFlashFit(const JobInputs& in, const JobDataRow& row, uint64_t size) {
  FlashFit fit;
  // Without a folder there is nothing to compare, and the default result is returned.
  if (in.programmerDir.empty()) return fit;
  const std::optional<std::string> image = AlgorithmImagePath(in, row);
  if (!image) {
    fit.kind = FlashFitKind::Unnamed;
    fit.image = std::string(Trimmed(row.algorithm));
    return fit;
  }
  fit.image = *image;
  const ConfinedPath copy = ResolveConfined(in.programmerDir, in.programmerDir, *image);
  if (copy.path.empty()) {
    fit.kind = FlashFitKind::NoImage;
    return fit;
  }
  const std::optional<FlashRecord> record = ReadFlashRecord(copy.path);
  if (!record) {
    fit.kind = FlashFitKind::NoRecord;
    return fit;
  }
  fit.record = *record;
  const uint64_t start = ParseAddress(row.address).value_or(0);
  const uint64_t first = record->address, end = first + record->size;
  // Testing start > end first keeps end - start from wrapping. For 0x10000 bytes at 0x08000000,
  // start 0x0800F000 leaves 0x1000.
  if (start < first || start > end || size > end - start) fit.kind = FlashFitKind::OutOfRange;
  return fit;
}

}  // namespace korvato
