/*
 * Gathers the texts of a window into a flat list, each with the place it was found. WidgetTexts
 * walks the window and its descendant widgets, then the actions, skips what InData finds under a
 * data-list name and passes the rest to one Collector. The Collector asks each object by its Qt
 * type for its texts and funnels them through Add, which drops blank ones and appends to the
 * caller's vector, so results come in walk order. HasCjk stands apart and judges a single string.
 */
#include "widget_texts.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace korvato::testing {
namespace {

// Climbs the parents and prepends, so the path reads from the root down; an unnamed object gives
// its class name, as in "QWidget/Panel/QLabel".
QString PathOf(const QObject* o) {
  QStringList parts;
  for (; o; o = o->parent())
    parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
  return parts.join(QLatin1Char('/'));
}

// Scans the set instead of looking the name up, because an entry may be a prefix: "LabelCH*" takes
// "LabelCH1_Volt" and also "LabelCH" itself.
bool Named(const QString& name, const QSet<QString>& names) {
  // Without this, an entry "*" has an empty prefix and would take unnamed objects too.
  if (name.isEmpty()) return false;
  for (const QString& n : names)
    if (n.endsWith(QLatin1Char('*')) ? name.startsWith(n.chopped(1)) : name == n) return true;
  return false;
}

// Starts at the object itself and goes up past the window, so one listed name excludes the whole
// subtree below it.
bool InData(const QObject* o, const QSet<QString>& data) {
  for (; o; o = o->parent())
    if (Named(o->objectName(), data)) return true;
  return false;
}

class Collector {
 public:
  explicit Collector(std::vector<WidgetText>& out) : out_(out) {}
  // Trimming decides only whether the text is blank; what is stored keeps its spaces.
  void Add(const QObject* o, const char* what, const QString& text) {
    if (!text.trimmed().isEmpty()) out_.push_back({PathOf(o) + QStringLiteral(" ") + QLatin1String(what), text});
  }

  // Headers and row headers are read for each model, cells only when items is set. Qt's default
  // header data is the section number, so unlabelled sections can show up as "1", "2".
  void Model(const QObject* o, const QAbstractItemModel* m, bool items) {
    if (!m) return;
    for (int c = 0; c < m->columnCount(); ++c) Add(o, "header", m->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < m->rowCount(); ++r) {
      Add(o, "row header", m->headerData(r, Qt::Vertical).toString());
      if (!items) continue;
      for (int c = 0; c < m->columnCount(); ++c) {
        const QModelIndex i = m->index(r, c);
        Add(o, "item", m->data(i).toString());
        Add(o, "item tooltip", m->data(i, Qt::ToolTipRole).toString());
      }
    }
  }

  void Widget(QWidget* w) {
    // A title set on a child widget is not a window caption; the empty string given instead is
    // dropped by Add.
    Add(w, "windowTitle", w->isWindow() ? w->windowTitle() : QString());
    Add(w, "toolTip", w->toolTip());
    Add(w, "statusTip", w->statusTip());
    Add(w, "whatsThis", w->whatsThis());
    Add(w, "accessibleName", w->accessibleName());
    Add(w, "accessibleDescription", w->accessibleDescription());
    // The casts are independent, not a chain: a QSpinBox gives its prefix and suffix here and its
    // specialValueText further down.
    if (auto* l = qobject_cast<QLabel*>(w)) Add(w, "text", l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) Add(w, "text", b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) Add(w, "title", g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) Add(w, "placeholder", e->placeholderText());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
      Add(w, "placeholder", e->placeholderText());
      Add(w, "text", e->toPlainText());
    }
    // QTextEdit and QPlainTextEdit are unrelated classes in Qt, so neither cast covers the other.
    if (auto* e = qobject_cast<QTextEdit*>(w)) {
      Add(w, "placeholder", e->placeholderText());
      Add(w, "text", e->toPlainText());
    }
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) Add(w, "item", c->itemText(i));
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
      Add(w, "prefix", s->prefix());
      Add(w, "suffix", s->suffix());
    }
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
      Add(w, "prefix", s->prefix());
      Add(w, "suffix", s->suffix());
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) Add(w, "specialValueText", s->specialValueText());
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) {
        Add(w, "tab", t->tabText(i));
        Add(w, "tab tooltip", t->tabToolTip(i));
      }
    // A QTabWidget's own bar is a child widget and is visited as well; the parent check keeps its
    // tabs from being listed twice.
    if (auto* t = qobject_cast<QTabBar*>(w); t && !qobject_cast<QTabWidget*>(w->parent()))
      for (int i = 0; i < t->count(); ++i) Add(w, "tab", t->tabText(i));
    // Views: headers always; the items of the widget-based views, which the
    // window fills itself (a model of data belongs on the data list).
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QHeaderView*>(w))
      Model(w, v->model(),
            qobject_cast<QTableWidget*>(w) || qobject_cast<QTreeWidget*>(w) || qobject_cast<QListWidget*>(w));
    if (auto* m = qobject_cast<QMenu*>(w)) Add(w, "title", m->title());
    if (auto* p = qobject_cast<QCustomPlot*>(w)) {
      // A plot may have no axis rect; the empty list then leaves nothing to loop over.
      for (QCPAxis* a : p->axisRect() ? p->axisRect()->axes() : QList<QCPAxis*>()) Add(w, "axis label", a->label());
      for (int i = 0; i < p->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(p->item(i))) Add(w, "plot text", t->text());
      // Plottable names are read only with a visible legend, since that is where they are drawn.
      for (int i = 0; i < p->plottableCount(); ++i)
        if (p->legend && p->legend->visible()) Add(w, "legend", p->plottable(i)->name());
    }
  }

  void Action(QAction* a) {
    if (a->isSeparator()) return;
    Add(a, "text", a->text());
    // When unset, iconText and toolTip fall back to the text without ampersand and dots:
    // "&Open..." also yields "Open" for both.
    Add(a, "iconText", a->iconText());
    Add(a, "toolTip", a->toolTip());
    Add(a, "statusTip", a->statusTip());
  }

 private:
  std::vector<WidgetText>& out_;
};

}  // namespace

std::vector<WidgetText> WidgetTexts(QWidget* window, const QSet<QString>& dataWidgets) {
  std::vector<WidgetText> out;
  Collector c(out);
  // findChildren searches the whole tree but leaves out the window itself, hence the prepend.
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets)
    if (!InData(w, dataWidgets)) c.Widget(w);
  // Actions are found by ownership, so one shown in several menus is listed once.
  for (QAction* a : window->findChildren<QAction*>())
    if (!InData(a, dataWidgets)) c.Action(a);
  return out;
}

// One matching character is enough, so "Lua小程序" counts. The pattern is built on the first call and
// reused.
bool HasCjk(const QString& text) {
  // CJK punctuation, kana, the unified ideographs and their extension A,
  // compatibility ideographs and the full-width forms.
  static const QRegularExpression cjk(
      QStringLiteral("[\\x{3000}-\\x{303f}\\x{3040}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}"
                     "\\x{f900}-\\x{faff}\\x{ff00}-\\x{ffef}]"));
  return cjk.match(text).hasMatch();
}

}  // namespace korvato::testing
