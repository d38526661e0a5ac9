#pragma once
// A page's set-up as texts for app.ini: each named control's state, so that
// it comes back at the next start. A combo box keeps its item's index
// ("#3"), or a typed text as it is; a check box its state; a slider its
// value; a group box the index of its checked radio button.
#include <QStringList>
#include <map>
#include <string>

class QWidget;

namespace korvato {

using ControlTexts = std::map<std::string, std::string>;

void SaveControls(const QWidget* page, const QStringList& names, ControlTexts& out);
// A text that does not fit its control (an index past the items, a value
// outside the slider) leaves the control as it is. Signals are not blocked:
// the page reacts as to a user's change.
void LoadControls(QWidget* page, const QStringList& names, const ControlTexts& in);

}  // namespace korvato
