#pragma once
// The oscilloscope's keys while its page has the focus and no field is being
// edited: Space run/stop, S single, ←/→ the time base, ↑/↓ the chosen
// channel's range, 1/2 choose the channel. Their list for the help menu.
#include <QObject>

class QMenu;

namespace korvato {

class ScopeKeys : public QObject {
  Q_OBJECT
 public:
  // Watches the key presses meant for `page` or a widget on it.
  explicit ScopeKeys(QWidget* page);

  // A submenu of `help` that lists the keys.
  static QMenu* AddHelpMenu(QMenu* help);

 signals:
  void runStop();
  void single();
  void timeBase(int step);  // +1: a faster rate, a shorter span
  void range(int step);     // +1: the next more sensitive range
  void channel(int channel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* page_;
};

}  // namespace korvato
