/*
 * Turns the state of a page's named controls into texts and back, choosing the format by the
 * control's class. SaveControls and LoadControls test the classes in the same order, so a text is
 * read back by the branch that wrote it. Both find a control by its object name at any depth of
 * the page.
 */
#include "control_settings.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace korvato {
namespace {

// Only direct children count, so the buttons of a nested group box don't shift the positions. A
// button's place here is what gets stored, so save and load must see the same order.
QList<QRadioButton*> Radios(const QWidget* box) {
  return box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// The whole text must be a number: "12" gives 12, while "" and "1x" give nothing.
std::optional<int> Index(const std::string& text) {
  bool ok = false;
  const int v = QString::fromStdString(text).toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

// A name with no control, or with one of another class, is skipped, and an entry already in `out`
// stays.
void SaveControls(const QWidget* page, const QStringList& names, ControlTexts& out) {
  for (const QString& name : names) {
    const QWidget* w = page->findChild<QWidget*>(name);
    QString text;
    if (auto* c = qobject_cast<const QComboBox*>(w))
      // An item is kept by its place, so that it comes back in the other
      // language too; a typed text as it is.
      text = !c->isEditable() || c->findText(c->currentText()) >= 0
                 ? QStringLiteral("#%1").arg(c->findText(c->currentText()) >= 0 ? c->findText(c->currentText())
                                                                                : c->currentIndex())
                 : c->currentText();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
      text = e->text();
    else if (auto* b = qobject_cast<const QCheckBox*>(w))
      text = QString::number(b->isChecked() ? 1 : 0);
    else if (auto* s = qobject_cast<const QAbstractSlider*>(w))
      text = QString::number(s->value());
    else if (qobject_cast<const QGroupBox*>(w)) {
      // With no button checked the text stays empty, which Index refuses on loading, so the choice
      // is left alone.
      const QList<QRadioButton*> radios = Radios(w);
      for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) text = QString::number(i);
    } else
      continue;
    out[name.toStdString()] = text.toStdString();
  }
}

void LoadControls(QWidget* page, const QStringList& names, const ControlTexts& in) {
  for (const QString& name : names) {
    const auto it = in.find(name.toStdString());
    QWidget* w = page->findChild<QWidget*>(name);
    if (it == in.end() || !w) continue;
    const QString text = QString::fromStdString(it->second);
    const auto index = Index(it->second);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      // "#3" gives item 3; "#-1", saved when nothing was selected, fails the range test below.
      const auto item = text.startsWith(QLatin1Char('#')) ? Index(it->second.substr(1)) : std::nullopt;
      if (item && *item >= 0 && *item < c->count())
        c->setCurrentIndex(*item);
      else if (c->isEditable() && !text.startsWith(QLatin1Char('#')))
        c->setCurrentText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(text);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      // A click emits clicked() as a user's would, which setChecked() does not, and is made only
      // if the state differs.
      if (index && b->isChecked() != (*index != 0)) b->click();
    } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
      if (index && *index >= s->minimum() && *index <= s->maximum()) s->setValue(*index);
    } else if (qobject_cast<QGroupBox*>(w)) {
      const QList<QRadioButton*> radios = Radios(w);
      if (index && *index >= 0 && *index < radios.size() && !radios[*index]->isChecked()) radios[*index]->click();
    }
  }
}

}  // namespace korvato
