/*
 * Builds the Lua page, moves its texts to and from the settings, and carries command lines to the
 * instrument. A run button's click reaches RunCommandLine(), which encodes that row's text and
 * sends it over the link; printed lines and job reports come back through AddOutputLine().
 * SetLink() has to come first for this exchange, while loading and saving settings need no link.
 */
#include "lua_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "base/cp936.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"
#include "link/limits.h"

namespace korvato {
namespace {

QPlainTextEdit* Editor(QWidget* parent, const char* name) {
  auto* e = new QPlainTextEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  e->setFont(QFont(QStringLiteral("新宋体")));
  return e;
}

}  // namespace

LuaPage::LuaPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PageLua"));
  auto* columns = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  path_ = new QLineEdit(QStringLiteral("---"), this);
  path_->setObjectName(QStringLiteral("RichEditFileName"));
  left->addWidget(new QLabel(tr("Lua文件路径："), this));
  left->addWidget(path_);
  user1_ = Editor(this, "MemoLuaTemp1");
  user2_ = Editor(this, "MemoLuaTemp2");
  left->addWidget(user1_, 1);
  left->addWidget(user2_, 1);
  clearFirst_ = new QCheckBox(tr("执行前清屏"), this);
  clearFirst_->setObjectName(QStringLiteral("CheckBoxClearBeforeRun"));
  // Neither LoadSettings() nor SaveSettings() covers this box, so it starts checked each time the
  // page is built.
  clearFirst_->setChecked(true);
  left->addWidget(clearFirst_);
  left->addWidget(new QLabel(tr("目前Lua只能在以太网连接下运行"), this));
  columns->addLayout(left, 3);

  auto* rows = new QGridLayout;
  rows->setVerticalSpacing(1);
  rows->addWidget(new QLabel(tr("注释"), this), 0, 1);
  rows->addWidget(new QLabel(tr("Lua程序"), this), 0, 2);
  // The rows' "执行" buttons keep the names of the window design.
  static constexpr const char* kRunButtons[kRows] = {
      "Button8",  "ButtonDoLua2", "Button10", "Button11", "Button12", "Button13", "Button25", "Button26",
      "Button28", "Button33",     "Button35", "Button36", "Button38", "Button39", "Button40", "Button41"};
  // Grid row 0 holds the headings, so command i sits in grid row i + 1, labelled 01 to 16.
  for (int i = 0; i < kRows; ++i) {
    rows->addWidget(new QLabel(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), this), i + 1, 0);
    notes_[i] = new QLineEdit(this);
    notes_[i]->setObjectName(QStringLiteral("EditLuaNote%1").arg(i + 1));
    commands_[i] = new QLineEdit(this);
    commands_[i]->setObjectName(QStringLiteral("EditLua%1").arg(i + 1));
    auto* run = new QPushButton(tr("执行"), this);
    run->setObjectName(QString::fromLatin1(kRunButtons[i]));
    // RunCommandLine() is shared by the buttons and finds its row by this property; without it
    // toInt() would give 0, the first row.
    run->setProperty("row", i);
    connect(run, &QPushButton::clicked, this, &LuaPage::RunCommandLine);
    rows->addWidget(notes_[i], i + 1, 1);
    rows->addWidget(commands_[i], i + 1, 2);
    rows->addWidget(run, i + 1, 3);
  }
  columns->addLayout(rows, 3);

  auto* right = new QVBoxLayout;
  auto* clear = new QPushButton(tr("清屏"), this);
  clear->setObjectName(QStringLiteral("Button27"));
  wrap_ = new QCheckBox(tr("打印文本自动换行"), this);
  wrap_->setObjectName(QStringLiteral("CheckBoxLuaWordWrap"));
  wrap_->setChecked(true);
  out_ = new QPlainTextEdit(this);
  out_->setObjectName(QStringLiteral("MemoLuaOut"));
  out_->setReadOnly(true);
  out_->setFont(QFont(QStringLiteral("新宋体")));
  right->addWidget(clear);
  right->addWidget(wrap_);
  right->addWidget(out_, 1);
  columns->addLayout(right, 3);
  connect(clear, &QPushButton::clicked, this, &LuaPage::Button27Click);
  // Connected after setChecked(true) above, so the slot does not run for it; the output box's
  // default mode, WidgetWidth, already matches.
  connect(wrap_, &QCheckBox::toggled, this, &LuaPage::CheckBoxLuaWordWrapClick);
}

void LuaPage::AddOutputLine(const QString& text) { out_->appendPlainText(text); }

void LuaPage::LoadSettings(const AppSettings& s) {
  path_->setText(s.fileName1);
  for (int i = 0; i < kRows; ++i) {
    commands_[i]->setText(s.luaCmd[i]);
    notes_[i]->setText(s.luaNote[i]);
  }
  user1_->setPlainText(s.luaUser1);
  user2_->setPlainText(s.luaUser2);
  // If this changes the box, its toggled signal sets the output's wrap mode. Any nonzero setting
  // counts as on and is saved back as 1.
  wrap_->setChecked(s.wordwrap != 0);
}

void LuaPage::SaveSettings(AppSettings& s) const {
  s.fileName1 = path_->text();
  for (int i = 0; i < kRows; ++i) {
    s.luaCmd[i] = commands_[i]->text();
    s.luaNote[i] = notes_[i]->text();
  }
  s.luaUser1 = user1_->toPlainText();
  s.luaUser2 = user2_->toPlainText();
  s.wordwrap = wrap_->isChecked() ? 1 : 0;
}

// The link must not be null. Call this once: a second call with the same link would connect again
// and print each line twice.
void LuaPage::SetLink(InstrumentLink* tcp) {
  tcp_ = tcp;
  connect(tcp_, &InstrumentLink::printLine, this, &LuaPage::AddOutputLine);
  connect(tcp_, &InstrumentLink::jobStage, this, &LuaPage::ShowJobStage);
  connect(tcp_, &InstrumentLink::jobFinished, this, &LuaPage::ShowJobFinished);
}

// Upgrade jobs are left out here. The test on each text is the one AddLuaOutput() in
// job_routes.cpp uses, so a change to one belongs in both.
void LuaPage::ShowJobStage(const JobStage& stage) {
  if (stage.kind == JobKind::Upgrade) return;
  for (const ShownText& t : CoreTexts::Show(stage))
    if (t.log || (t.detail && fileLog_)) AddOutputLine(t.text);
}

void LuaPage::ShowJobFinished(const JobFinished& finished) {
  if (finished.kind == JobKind::Upgrade) return;
  for (const ShownText& t : CoreTexts::Show(finished))
    if (t.log || (t.detail && fileLog_)) AddOutputLine(t.text);
}

void LuaPage::Button27Click() { out_->clear(); }

void LuaPage::CheckBoxLuaWordWrapClick() {
  out_->setLineWrapMode(wrap_->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void LuaPage::RunCommandLine() {
  // sender() is null when the slot is called directly rather than by a signal; -1 then ends the
  // call.
  const int row = sender() ? sender()->property("row").toInt() : -1;
  if (row < 0 || row >= kRows || !tcp_) return;
  if (clearFirst_->isChecked()) out_->clear();
  const QByteArray text = ToCp936(commands_[row]->text());
  // The limit counts encoded bytes, not characters: a Chinese character takes two in code page
  // 936. Longer text is not sent.
  if (size_t(text.size()) > kMaxBlockData) return;
  // The lambda owns a copy of the bytes, so the pointer it passes on is valid even if it runs
  // after this method has returned.
  tcp_->SendNow([text](RequestSender& s) {
    s.SendLuaCommand(reinterpret_cast<const uint8_t*>(text.constData()), uint32_t(text.size()));
  });
}

}  // namespace korvato
