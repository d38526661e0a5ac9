#pragma once
// For start-up measurements: leaves the event loop right after the window's
// first paint, without the close path (nothing is written).
class QWidget;

namespace korvato {

void QuitAfterFirstPaint(QWidget* window);

}  // namespace korvato
