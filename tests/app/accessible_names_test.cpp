// Every control of every window carries a name a screen reader can say: its
// own text where Qt exposes that as the accessible name (buttons), else the
// accessible name set on it. A caption merely placed next to a field does not
// count unless it was given to the field as its accessible name.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

#include "app_harness.h"

namespace korvato::testing {
namespace {

QString AccessibleName(QObject* o) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString Describe(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty()) path.prepend(p->objectName());
  return QStringLiteral("%1 %2 (%3)")
      .arg(w->window()->objectName(), path.join(QLatin1Char('/')), QString::fromLatin1(w->metaObject()->className()));
}

// Parts Qt builds inside another control (a spin box's editor, a scroll
// area's bars, a tab bar's arrows) are named through their owner.
bool PartOfAnotherControl(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QTabBar*>(p))
      return true;
    if (qobject_cast<const QAbstractScrollArea*>(p) && qobject_cast<const QScrollBar*>(w)) return true;
    if (p->isWindow()) break;
  }
  return false;
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// A button says its text (Qt exposes it as the name); every other control
// needs the name set on it.
bool Named(QWidget* w) {
  if (!w->accessibleName().trimmed().isEmpty()) return true;
  auto* button = qobject_cast<QAbstractButton*>(w);
  return button && !button->text().trimmed().isEmpty() && !AccessibleName(w).isEmpty();
}

QString ActionText(const QAction* a) { return QString(a->text()).remove(QLatin1Char('&')).trimmed(); }

QStringList Unnamed(QWidget* window, int& controls) {
  QStringList missing;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || w->isHidden() || PartOfAnotherControl(w)) continue;
    if (auto* bar = qobject_cast<QTabBar*>(w)) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
      for (int i = 0; i < bar->count(); ++i) {
        QAccessibleInterface* tab = iface ? iface->child(i) : nullptr;
        if (!tab || tab->text(QAccessible::Name).trimmed().isEmpty())
          missing << Describe(bar) + QStringLiteral(" tab %1").arg(i);
      }
      continue;
    }
    if (!IsControl(w)) continue;
    ++controls;
    if (!Named(w)) missing << Describe(w);
  }
  // The menu bar's titles, then every action of every menu (those of the bar
  // and the context menus alike).
  for (QMenuBar* bar : window->findChildren<QMenuBar*>())
    for (QAction* a : bar->actions())
      if (ActionText(a).isEmpty()) missing << Describe(bar) + QStringLiteral(" title ") + a->objectName();
  for (QMenu* menu : window->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && ActionText(a).isEmpty())
        missing << Describe(menu) + QStringLiteral(" action ") + a->objectName();
  return missing;
}

class AccessibleNamesTest : public AppHarness {};

TEST_F(AccessibleNamesTest, EveryControlOfEveryWindowIsNamed) {
  WriteLoopbackIni();
  StartApp();
  for (QWidget* window : std::initializer_list<QWidget*>{&app_->form1, &app_->prog, &app_->calib}) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
    int controls = 0;
    const QStringList missing = Unnamed(window, controls);
    EXPECT_GE(controls, 10) << window->objectName().toStdString();  // the walk did reach the window's controls
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " controls without an accessible name:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    window->hide();
  }
}

}  // namespace
}  // namespace korvato::testing
