#pragma once
// A push button as narrow as its text: the style's minimum width would
// widen the oscilloscope's columns past the window's default size.
#include <QString>

class QPushButton;
class QWidget;

namespace korvato {

QPushButton* NarrowButton(QWidget* parent, const char* objectName, const QString& text);

}  // namespace korvato
