// No caption is cut: at the windows' default size every label, button and
// box title of each page has the room its text needs, in both languages.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

#include "app_harness.h"
#include "l10n_findings.h"
#include "translations/ui_language.h"

namespace korvato::testing {
namespace {

QString Shown(QString text) {
  // Removes each ampersand that no other follows: "&Open" becomes "Open", and "A && B" becomes "A
  // & B", as on screen.
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));  // mnemonics
  return text;
}

// A caption with line breaks needs only the width of its longest line.
int Widest(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// The room the style leaves a button's text, and what the text needs.
std::optional<std::pair<int, int>> ButtonFit(QAbstractButton* b) {
  const QString text = Shown(b->text());
  if (text.isEmpty()) return std::nullopt;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = text;
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  // An icon takes its own width plus a gap of 4 px, so a 16 px icon adds 20 to the need.
  int need = Widest(b->fontMetrics(), text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
  if (auto* t = qobject_cast<QToolButton*>(b)) {
    // Such a button shows only its icon, so its text cannot be cut.
    if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) return std::nullopt;
    // Tool buttons leave here, before the choice below, which would measure them as push buttons.
    // Their room is the width less the style's button margin.
    return std::pair{b->width() - b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b), need};
  }
  // Check boxes and radio buttons lose part of their width to the indicator, so each kind asks the
  // style for its own contents rectangle.
  const QStyle::SubElement element = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                                     : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                      : QStyle::SE_PushButtonContents;
  return std::pair{b->style()->subElementRect(element, &opt, b).width(), need};
}

std::optional<std::pair<int, int>> LabelFit(QLabel* l) {
  // Wrapped text continues on the next line, and rich text would be measured with its tags, so
  // neither can be judged by a plain text width.
  if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text())) return std::nullopt;
  // The margin applies on both sides and the indent on one: margin 2 and indent 5 take 9 px. A
  // negative indent means unset and is not subtracted.
  const int margin = 2 * l->margin() + (l->indent() > 0 ? l->indent() : 0);
  return std::pair{l->contentsRect().width() - margin, Widest(l->fontMetrics(), Shown(l->text()))};
}

std::optional<std::pair<int, int>> GroupFit(QGroupBox* g) {
  if (g->title().isEmpty()) return std::nullopt;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = Shown(g->title());
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  // The check box pushes the title to the right, which leaves less room for it.
  if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  opt.textAlignment = g->alignment();
  opt.lineWidth = 1;
  const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  // The title may run from where the style starts it to the right edge of the box.
  return std::pair{g->width() - label.left(), label.width()};
}

// Every visible caption of `root` whose text needs more room than it has.
void CheckCaptions(QWidget* root, const QString& page, L10nFindings& findings) {
  auto report = [&](QWidget* w, const QString& text, std::pair<int, int> fit) {
    // An exact fit passes: a need of 80 px with 80 px of room is no finding.
    if (fit.second > fit.first)
      findings.Add(QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5")
                       .arg(page,
                            w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName(),
                            text)
                       .arg(fit.second)
                       .arg(fit.first));
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // isVisibleTo() leaves out what sits on tab pages that are not current. Checking the whole
    // main window therefore covers its bars and the current page only, and the other pages need
    // their own turn.
    if (!w->isVisibleTo(root->window()) || w->width() <= 0) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (auto fit = LabelFit(l)) report(w, l->text(), *fit);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QTabBar*>(w->parent())) {
      if (auto fit = ButtonFit(b)) report(w, b->text(), *fit);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (auto fit = GroupFit(g)) report(w, g->title(), *fit);
    } else if (auto* t = qobject_cast<QTabBar*>(w); t && t->count()) {
      // All tabs in view, none elided.
      const int right = t->tabRect(t->count() - 1).right();
      // right() is the last pixel inside the tab, so a tab bar 100 px wide holds a last tab ending
      // at 99. One ending at 100 needs 101.
      if (right >= t->width()) report(w, t->tabText(t->count() - 1), {t->width(), right + 1});
    }
  }
}

class TextFitTest : public AppHarness, public ::testing::WithParamInterface<UiLanguage> {
 protected:
  // The windows go first, so that none of them outlives the translation it was built with.
  void TearDown() override {
    app_.reset();
    translation_.reset();
  }
  // Each page of the main window in turn, then the other windows, each at
  // its default size.
  void CheckAllPages() {
    L10nFindings findings("cut text");
    // Showing a widget posts layout requests, and handling them may post more events. The size is
    // final only after the requests are flushed and the events run once more.
    auto settle = [](QWidget* w) {
      w->show();
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
    };
    auto* pages = app_->form1.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    // A layout that needs more than the default size widens the window
    // rather than cut a text: that counts as a text that does not fit.
    auto checkSize = [&](QWidget* w, QSize planned) {
      if (w->width() > planned.width() || w->height() > planned.height())
        findings.Add(QStringLiteral("%1 needs %2x%3, its default size is %4x%5")
                         .arg(w->windowTitle())
                         .arg(w->width())
                         .arg(w->height())
                         .arg(planned.width())
                         .arg(planned.height()));
    };
    // Taken before the window is shown, because the layout may enlarge it from then on.
    const QSize planned = app_->form1.size();
    settle(&app_->form1);
    checkSize(&app_->form1, planned);
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      settle(&app_->form1);
      // The first page with the menu, tool and status bars around it.
      CheckCaptions(i == 0 ? &app_->form1 : pages->widget(i), pages->tabText(i), findings);
    }
    for (QWidget* w : {static_cast<QWidget*>(&app_->prog), static_cast<QWidget*>(&app_->calib)}) {
      const QSize plannedSize = w->size();
      settle(w);
      checkSize(w, plannedSize);
      CheckCaptions(w, w->windowTitle(), findings);
      w->hide();
    }
  }
  std::optional<Translation> translation_;
};

TEST_P(TextFitTest, NoCaptionIsCut) {
  // The language has to be in place before StartApp() builds the windows with their captions.
  translation_.emplace(GetParam());
  ASSERT_TRUE(translation_->ok());
  WriteLoopbackIni();
  StartApp();
  CheckAllPages();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TextFitTest, ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so the language is spelled out.
                           return std::string(info.param == UiLanguage::Chinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace korvato::testing
