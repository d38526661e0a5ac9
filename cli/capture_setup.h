#pragma once
// The capture's settings from the command line, turned into the 16 words of
// the acquisition block the oscilloscope page writes at a capture start.
#include <array>
#include <cstdint>
#include <string>

#include "link/instrument_blocks.h"

namespace korvato::cli {

struct CaptureSetup {
  AcquisitionSetup acquisition;
  uint32_t rows = 0;  // samples a channel to keep (0: the whole depth)

  double RateHz() const;
  uint32_t Depth() const;
  uint32_t Samples() const { return rows ? rows : Depth(); }
  std::array<uint16_t, 16> AcquisitionBlock() const;
};

// Each throws UsageError naming what it accepts.
int ParseRate(const std::string& text);                        // "100" … "5M"
int ParseDepth(const std::string& text);                       // "1K" … "128K"
int ParseRange(const std::string& text);                       // "13.8V" … "100mV" or 0 … 7
void ParseChannels(const std::string& text, CaptureSetup& s);  // "1", "2", "1,2"
// The smallest depth that holds that many samples a channel, which are then
// the ones kept: a count ("3000", "2K") or a time at the chosen rate ("2ms",
// "500us", "1.5s").
void ParseSamples(const std::string& text, CaptureSetup& s);
void ParseTime(const std::string& text, CaptureSetup& s);
// "ch2,rising,normal,level=30000,pos=20": any of these, in any order.
void ParseTrigger(const std::string& text, CaptureSetup& s);

}  // namespace korvato::cli
