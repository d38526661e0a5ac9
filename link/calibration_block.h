#pragma once
// The 232-register calibration block: decoding the read-back into the
// application copy and the report printed into the calibration log.
#include <string>
#include <vector>

#include "instrument_state.h"

namespace korvato {

// `data` holds the 464 data bytes of the read reply.
void DecodeCalibrationBlock(const uint8_t* data, CalibrationCopy& copy);

// The lines the calibration log shows after a successful read-back.
std::vector<std::string> CalibrationReport(const CalibrationCopy& copy);

}  // namespace korvato
