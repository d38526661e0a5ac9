#pragma once
// The calibration block korvato-sim starts with, typed in from its defaults,
// and the report of it written by hand (sim_default_report.txt).
#include <QFile>
#include <QString>
#include <QStringList>

#include "link/instrument_state.h"

namespace korvato::testing {

inline CalibrationCopy SimDefaultBlock() {
  CalibrationCopy c;
  const float halfSpan[8] = {14.0f, 6.4f, 3.2f, 1.6f, 0.8f, 0.4f, 0.2f, 0.1f};
  for (int r = 0; r < 8; ++r) c.ch1[r] = c.ch2[r] = {32768.0f, 0.0f, 65535.0f, halfSpan[r] * 32767.0f / 32768.0f};
  c.loadVolt = {0, 0, 4095, 36.3f};
  c.loadCurr1 = {{{0, 0, 2048, 60}, {2048, 60, 4095, 120}}};
  c.loadCurr2 = {{{0, 0, 2048, 600}, {2048, 600, 4095, 1200}}};
  c.tvccVolt = {0, 0, 4095, 6.6f};
  c.tvccCurr = {{{0, 0, 2048, 250}, {2048, 250, 4095, 500}}};
  c.tvccSet = {400, 1, 3600, 5};
  c.dac10V = {0, -10000, 1024, -5000, 3072, 5000, 4095, 10000};
  c.dac20mA = {0, 0, 1024, 5000, 2048, 10000, 4095, 20000};
  c.ntcRes = {{{1000, 1, 30000, 100}, {30000, 100, 60000, 200}}};
  return c;
}

inline QString GoldenReport() {
  QFile f(QStringLiteral(KORVATO_CALIB_GOLDEN));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(golden report missing)");
  return QString::fromUtf8(f.readAll());
}

// The report's lines: the text ends with a line break after the last one.
inline QStringList GoldenLines() {
  QStringList lines = GoldenReport().split(QLatin1Char('\n'));
  lines.removeLast();
  return lines;
}

}  // namespace korvato::testing
