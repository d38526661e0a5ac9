#pragma once
// For start-up measurements: leaves the event loop right after the window's
// first paint, without the close path (nothing is written).
#include <functional>

class QWidget;

namespace korvato {

void QuitAfterFirstPaint(QWidget* window);
// Runs `then` once, right after the window's first paint has finished.
void AfterFirstPaint(QWidget* window, std::function<void()> then);

}  // namespace korvato
