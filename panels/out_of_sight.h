#pragma once
// Whether a page's drawing can wait: its window is on screen but the page
// is not (another tab is in front of it). What it would draw is done when
// it is shown again. A widget on its own, or in a window not shown yet,
// draws as things come.
#include <QWidget>

namespace korvato {

inline bool OutOfSight(const QWidget* w) { return !w->isVisible() && w->window()->isVisible(); }

}  // namespace korvato
