#pragma once
// Every text a window shows or speaks (captions, items, tooltips, actions,
// accessible names, plot labels), each with where it was found, for the
// language tests.
#include <QSet>
#include <QString>
#include <vector>

class QWidget;

namespace korvato::testing {

struct WidgetText {
  QString where;  // objectName path and property, for the failure message
  QString text;
};

// The texts of `window` and everything in it, except in widgets (and their
// children) whose objectName is in `dataWidgets`: those show what the user or
// the instrument supplied. A name ending in '*' stands for every name it
// begins.
std::vector<WidgetText> WidgetTexts(QWidget* window, const QSet<QString>& dataWidgets = {});

bool HasCjk(const QString& text);

}  // namespace korvato::testing
