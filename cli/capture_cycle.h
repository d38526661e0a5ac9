#pragma once
// One capture on the instrument: the acquisition block written, one
// automatic cycle of page reads, the samples whole. Shared by the capture
// subcommand and the Python module.
#include <memory>

#include "capture_setup.h"
#include "link/events.h"
#include "output.h"
#include "session.h"

namespace korvato::cli {

// The samples of one cycle; progress goes to `out`. Failure when the start
// is not acknowledged, the cycle does not complete or the wait is
// interrupted.
CapturePtr RunCaptureCycle(Session& session, const CaptureSetup& s, Report& out);

}  // namespace korvato::cli
