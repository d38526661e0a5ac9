// korvato-decode FILE RATE_INDEX SPEC: the protocol decoders of
// `korvato-cli capture --decode` over a saved capture, the annotations as
// JSON on stdout. The Python module runs it as a process of its own:
// libsigrokdecode starts an interpreter of its own, which cannot live in a
// Python process.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "cli/capture_decode.h"
#include "cli/errors.h"
#include "kept_report.h"
#include "panels/model/waveform_file.h"

using namespace korvato;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvato-decode FILE.sr RATE_INDEX SPEC\n");
    return cli::kExitUsage;
  }
  QString error;
  const auto w = LoadWaveform(QString::fromLocal8Bit(argv[1]), &error);
  if (!w) {
    std::fprintf(stderr, "%s\n", error.toStdString().c_str());
    return cli::kExitFailed;
  }
  cli::CaptureSetup s;
  s.acquisition.rateIndex = std::atoi(argv[2]);
  s.acquisition.ch1 = !w->ch1.empty();
  s.acquisition.ch2 = !w->ch2.empty();
  s.rows = uint32_t(w->samples());
  const Capture capture{uint32_t(w->samples()), w->ch1, w->ch2};
  python::Kept kept;
  python::KeptReport report(kept);
  nlohmann::json j = nlohmann::json::object();
  try {
    cli::ReportDecoded(cli::PrepareDecoders({argv[3]}, s), s, capture, j, report);
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return cli::kExitUsage;
  } catch (const cli::Failure& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return cli::kExitFailed;
  }
  std::puts(j.value("decoded", nlohmann::json::array()).dump().c_str());
  return cli::kExitOk;
}
