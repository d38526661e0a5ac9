// The algorithm image reader over arbitrary bytes: a record comes back only
// when the bytes hold one, and never reads past them.
#include <string_view>

#include "fuzz_support.h"
#include "programmer/flash_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view elf(reinterpret_cast<const char*>(data), size);
  const auto record = korvato::ParseFlashRecord(elf);
  if (record) {
    FUZZ_CHECK(size >= 52 && elf.substr(0, 4) == "\x7F" "ELF");
    FUZZ_CHECK(record->name.size() <= 128 && record->name.find('\0') == std::string::npos);
    FUZZ_CHECK(record->size <= 0xFFFFFFFFu);
  }
  return 0;
}
