#pragma once
// A label's caption as the accessible name of the field it labels: the
// caption without its trailing colon.
#include <QString>

namespace korvato {

QString CaptionName(const QString& caption);

}  // namespace korvato
