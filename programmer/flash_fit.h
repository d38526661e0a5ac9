#pragma once
// Does a data row fit the memory its algorithm programs? The row's algorithm
// names an image on the instrument; its copy in the application folder's
// Programmer/ tree tells the memory's address and size.
#include <cstdint>
#include <optional>
#include <string>

#include "programmer/flash_record.h"
#include "programmer/job_script.h"

namespace korvato {

enum class FlashFitKind {
  Fits,
  OutOfRange,  // the data leaves the image's memory
  NoImage,     // no copy of the image in the application folder: unchecked
  NoRecord,    // the copy holds no readable record: unchecked
  Unnamed,     // the device file gives the algorithm variable no path
};

struct FlashFit {
  FlashFitKind kind = FlashFitKind::Fits;
  std::string image;  // the instrument path of the image (or the variable when Unnamed)
  FlashRecord record;
};

// The instrument path the row's algorithm stands for: the device file's
// variable (`in.algorithmFiles`) or the path typed in quotes.
std::optional<std::string> AlgorithmImagePath(const JobInputs& in, const JobDataRow& row);

// `size` bytes at the row's address against the image's memory. Without a
// Programmer/ tree to look in (`in.programmerDir` empty) every row fits.
FlashFit CheckFlashFit(const JobInputs& in, const JobDataRow& row, uint64_t size);

}  // namespace korvato
