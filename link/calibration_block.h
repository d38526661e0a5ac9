#pragma once
// The 232-register calibration block: decoding the read-back into the
// application copy.
#include "instrument_state.h"

namespace korvato {

// `data` holds the 464 data bytes of the read reply.
void DecodeCalibrationBlock(const uint8_t* data, CalibrationCopy& copy);

}  // namespace korvato
