#pragma once
// A label that shows a value tells a screen reader both: its accessible name
// is the caption followed by the text it shows now ("CH1 最小值 -2.100"),
// read from the label each time, so it is never stale. The caption alone
// would hide the value; the value alone would not say what it is.
#include <QString>

class QLabel;

namespace korvato {

// `caption` may end in a colon; it is left out of the name.
void NameByValue(QLabel* label, const QString& caption);

}  // namespace korvato
