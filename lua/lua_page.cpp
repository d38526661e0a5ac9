/*
 * Builds the page that sends Lua programs to the instrument and shows what it prints. Whole files
 * and the two editors go out through PostImage as an image, the one-line commands through
 * RunCommand as a single request. Printed text comes back from the listener's datagrams and from
 * the link's print lines, and both pass through view_, which is built on out_. SetLink has to be
 * called before anything can be sent. The port in printPort_ is shared by the check box caption,
 * the listener and the settings, so LoadSettings closes the listener before changing it.
 */
#include "lua/lua_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "base/atomic_file.h"
#include "base/cp936.h"
#include "base/dialog_folder.h"
#include "comm/core_texts.h"
#include "comm/instrument_link.h"
#include "panels/job_routes.h"
#include "link/frame.h"
#include "link/limits.h"
#include "lua/console_font.h"
#include "lua/lua_file.h"
#include "lua/output_view.h"
#include "lua/page_texts.h"
#include "lua/shortcut_markers.h"
#include "panels/message_hook.h"

namespace korvato {
namespace {

// The object is owned by `parent` through Qt, as are the other widgets made here, so the raw
// pointers kept in members need no delete.
QPlainTextEdit* Editor(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* e = new QPlainTextEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAccessibleName(accessibleName);
  e->setLineWrapMode(QPlainTextEdit::NoWrap);  // scrolls both ways
  e->setFont(ConsoleFont());
  return e;
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(text);
  return b;
}

QCheckBox* CheckBox(QWidget* parent, const QString& text, const char* name, bool checked) {
  auto* b = new QCheckBox(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(text);
  b->setChecked(checked);
  return b;
}

// Counts from 1 and pads to two digits: row 0 gives "01", row 9 gives "10".
QString RowNumber(int row) { return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')); }

}  // namespace

LuaPage::LuaPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PageLua"));
  auto* columns = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* pathLabel = new QLabel(tr("Lua文件路径："), this);
  path_ = new QLineEdit(QStringLiteral("---"), this);
  path_->setObjectName(QStringLiteral("RichEditFileName"));
  path_->setAccessibleName(pathLabel->text());
  pathLabel->setBuddy(path_);
  left->addWidget(pathLabel);
  left->addWidget(path_);
  auto* fileButtons = new QHBoxLayout;
  auto* clock = Button(this, tr("同步时钟"), "ButtonSetClock2");
  auto* open = Button(this, tr("打开文件"), "Button32");
  auto* download = Button(this, tr("下载Lua程序"), "ButtonDownLuaFile");
  fileButtons->addWidget(clock);
  fileButtons->addWidget(open);
  fileButtons->addWidget(download);
  fileButtons->addStretch(1);
  left->addLayout(fileButtons);

  user1_ = Editor(this, "MemoLuaTemp1", tr("Lua程序 1"));
  auto* run1 = Button(this, tr("执行"), "Button37");
  left->addWidget(user1_, 1);
  left->addWidget(run1, 0, Qt::AlignRight);
  user2_ = Editor(this, "MemoLuaTemp2", tr("Lua程序 2"));
  auto* run2 = Button(this, tr("执行"), "Button63");
  clearFirst_ = CheckBox(this, tr("执行前清屏"), "CheckBoxClearBeforeRun", true);
  left->addWidget(user2_, 1);
  auto* run2Row = new QHBoxLayout;
  run2Row->addWidget(clearFirst_);
  run2Row->addStretch(1);
  run2Row->addWidget(run2);
  left->addLayout(run2Row);
  left->addWidget(new QLabel(tr("目前Lua只能在以太网连接下运行"), this));
  // Hidden and in no layout: it serves as a text buffer. The download reads its text back from
  // here to look for the shortcut markers.
  memoLua_ = new QPlainTextEdit(this);
  memoLua_->setObjectName(QStringLiteral("MemoLua"));
  memoLua_->setVisible(false);
  columns->addLayout(left, 3);

  auto* middle = new QVBoxLayout;
  auto* rows = new QGridLayout;
  rows->setVerticalSpacing(1);
  const QString noteCaption = tr("注释");
  const QString commandCaption = tr("Lua程序");
  rows->addWidget(new QLabel(noteCaption, this), 0, 1);
  rows->addWidget(new QLabel(commandCaption, this), 0, 2);
  // The rows' "执行" buttons and handlers keep the names of the window design.
  using Handler = void (LuaPage::*)();
  // The position in the table is the row: entry i becomes the button beside notes_[i] and
  // commands_[i], so entries must not be reordered. The array is sized by kRows; if that grew
  // without new entries, the added ones would hold null pointers.
  static constexpr struct {
    const char* button;
    Handler handler;
  } kRunButtons[kRows] = {{"Button8", &LuaPage::Button8Click},   {"ButtonDoLua2", &LuaPage::ButtonDoLua2Click},
                          {"Button10", &LuaPage::Button10Click}, {"Button11", &LuaPage::Button11Click},
                          {"Button12", &LuaPage::Button12Click}, {"Button13", &LuaPage::Button13Click},
                          {"Button25", &LuaPage::Button25Click}, {"Button26", &LuaPage::Button26Click},
                          {"Button28", &LuaPage::Button28Click}, {"Button33", &LuaPage::Button33Click},
                          {"Button35", &LuaPage::Button35Click}, {"Button36", &LuaPage::Button36Click},
                          {"Button38", &LuaPage::Button38Click}, {"Button39", &LuaPage::Button39Click},
                          {"Button40", &LuaPage::Button40Click}, {"Button41", &LuaPage::Button41Click}};
  // Grid row 0 holds the captions, so row i sits at i + 1. Object names count from 1 as well:
  // notes_[0] is EditLuaNote1.
  for (int i = 0; i < kRows; ++i) {
    const QString n = RowNumber(i);
    rows->addWidget(new QLabel(n, this), i + 1, 0);
    notes_[i] = new QLineEdit(this);
    notes_[i]->setObjectName(QStringLiteral("EditLuaNote%1").arg(i + 1));
    notes_[i]->setAccessibleName(noteCaption + QLatin1Char(' ') + n);
    commands_[i] = new QLineEdit(this);
    commands_[i]->setObjectName(QStringLiteral("EditLua%1").arg(i + 1));
    commands_[i]->setAccessibleName(commandCaption + QLatin1Char(' ') + n);
    auto* run = Button(this, tr("执行"), kRunButtons[i].button);
    // The run buttons all carry the same caption; the description tells a screen reader which
    // command line each one belongs to.
    run->setAccessibleDescription(commands_[i]->accessibleName());
    connect(run, &QPushButton::clicked, this, kRunButtons[i].handler);
    rows->addWidget(notes_[i], i + 1, 1);
    rows->addWidget(commands_[i], i + 1, 2);
    rows->addWidget(run, i + 1, 3);
  }
  rows->setColumnStretch(1, 2);
  rows->setColumnStretch(2, 3);
  middle->addLayout(rows);
  auto* programmer = Button(this, tr("脱机烧录器配置"), "Button64");
  middle->addWidget(programmer, 0, Qt::AlignLeft);
  middle->addStretch(1);
  columns->addLayout(middle, 4);

  auto* right = new QVBoxLayout;
  auto* clear = Button(this, tr("清屏"), "Button27");
  auto* save = Button(this, tr("保存输出"), "ButtonSaveLuaOut");
  udp_ = CheckBox(this, LuaPageText::ListenerCaption(printPort_), "CheckBoxUDP777", false);
  wrap_ = CheckBox(this, tr("打印文本自动换行"), "CheckBoxLuaWordWrap", true);
  auto* stamps = CheckBox(this, tr("显示时间"), "CheckBoxLuaTimeStamp", false);
  stamps->setToolTip(tr("每行前加上收到的时间（时:分:秒.毫秒）"));
  out_ = new QPlainTextEdit(this);
  out_->setObjectName(QStringLiteral("MemoLuaOut"));
  out_->setAccessibleName(tr("输出"));
  out_->setReadOnly(true);
  out_->setFont(ConsoleFont());
  // One tab stop of two dialog base units; four dialog units make one
  // average character width.
  const double base = out_->fontMetrics().averageCharWidth();
  // With an average width of 8 pixels this is 2 * 8 * 8 / 4 = 32 pixels, four characters. `base`
  // is a double so that odd widths keep their fraction: 7 gives 24.5.
  out_->setTabStopDistance(2 * base * base / 4);
  out_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Needs out_ to exist, and has to be made before any of the slots connected below can run, as
  // they use view_ without a check.
  view_ = std::make_unique<LuaOutputView>(out_);
  auto* outputButtons = new QHBoxLayout;
  outputButtons->addWidget(clear);
  outputButtons->addWidget(save);
  outputButtons->addStretch(1);
  right->addLayout(outputButtons);
  right->addWidget(udp_);
  auto* outputOptions = new QHBoxLayout;
  outputOptions->addWidget(wrap_);
  outputOptions->addWidget(stamps);
  outputOptions->addStretch(1);
  right->addLayout(outputOptions);
  right->addWidget(out_, 1);
  columns->addLayout(right, 4);

  connect(clock, &QPushButton::clicked, this, &LuaPage::ButtonSetClockClick);
  connect(open, &QPushButton::clicked, this, &LuaPage::Button32Click);
  connect(download, &QPushButton::clicked, this, &LuaPage::ButtonDownLuaFileClick);
  connect(run1, &QPushButton::clicked, this, &LuaPage::Button37Click);
  connect(run2, &QPushButton::clicked, this, &LuaPage::Button63Click);
  connect(programmer, &QPushButton::clicked, this, &LuaPage::Button64Click);
  connect(clear, &QPushButton::clicked, this, &LuaPage::Button27Click);
  connect(save, &QPushButton::clicked, this, &LuaPage::ButtonSaveLuaOutClick);
  // Clicked, not toggled: the page unchecks the box itself when a port
  // cannot be opened.
  connect(udp_, &QCheckBox::clicked, this, &LuaPage::CheckBoxUDP777Click);
  // Toggled here, since it also fires when LoadSettings changes the box from code.
  connect(wrap_, &QCheckBox::toggled, this, &LuaPage::CheckBoxLuaWordWrapClick);
  // Ticking the box hands the view a function that makes the stamp, so the time is taken when the
  // view calls it and not when the box is clicked. Clearing the box hands over an empty function.
  connect(stamps, &QCheckBox::toggled, this, [this](bool on) {
    view_->SetStamp(on ? [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")); }
                       : std::function<QString()>());
  });
  connect(&listener_, &PrintListener::printed, this, [this](const QByteArray& d) { view_->Receive(d); });
  connect(&listener_, &PrintListener::strangerDropped, this, &LuaPage::ShowStrangers);
  connect(&listener_, &PrintListener::lost, this,
          [this](quint64 count) { AddOutputLine(LuaPageText::DatagramsLost(count)); });
}

LuaPage::~LuaPage() = default;

void LuaPage::AddOutputLine(const QString& text) { view_->AddLine(text); }

void LuaPage::LoadSettings(const AppSettings& s) {
  path_->setText(s.fileName1);
  for (int i = 0; i < kRows; ++i) {
    commands_[i]->setText(s.luaCmd[i]);
    notes_[i]->setText(s.luaNote[i]);
  }
  user1_->setPlainText(s.luaUser1);
  user2_->setPlainText(s.luaUser2);
  wrap_->setChecked(s.wordwrap != 0);
  // setChecked emits toggled only when the state changes. The direct call applies the wrap mode
  // also when the stored value equals the present one.
  CheckBoxLuaWordWrapClick();
  // The order matters: CloseListener prints the port it closes, so it must run while printPort_
  // still holds the old number. The listener is not opened again on the new port; the user has to
  // tick the box once more.
  if (printPort_ != quint16(s.printPort)) {
    CloseListener();
    printPort_ = quint16(s.printPort);
    udp_->setText(LuaPageText::ListenerCaption(printPort_));
    udp_->setAccessibleName(udp_->text());
  }
}

// Writes the page's own fields and leaves the rest of `s` as it was. The clear-before-run and time
// stamp boxes are not stored, so a new page starts with them as the constructor sets them.
void LuaPage::SaveSettings(AppSettings& s) const {
  s.fileName1 = path_->text();
  for (int i = 0; i < kRows; ++i) {
    s.luaCmd[i] = commands_[i]->text();
    s.luaNote[i] = notes_[i]->text();
  }
  s.luaUser1 = user1_->toPlainText();
  s.luaUser2 = user2_->toPlainText();
  s.wordwrap = wrap_->isChecked() ? 1 : 0;
  s.printPort = printPort_;
}

// `link` must not be null, as it is connected to at once. Call this once per link: connections add
// up, and a second call with the same link would show its job lines twice.
void LuaPage::SetLink(InstrumentLink* link) {
  link_ = link;
  // The serial print path arrives line by line; it runs through the same
  // appender as the datagrams.
  Subscribe<PrintLine>(link_, this, [this](const PrintLine& line) {
    view_->Receive(QByteArray::fromStdString(line.cp936) + QByteArrayLiteral("\r\n"));
  });
  connect(link_, &InstrumentLink::linkEvent, this, &LuaPage::ShowJobEvent);
  connect(link_, &InstrumentLink::instrumentChosen, this, &LuaPage::InstrumentChosen);
}

// One event may yield several lines for different boxes; those not meant for the Lua output are
// skipped here. fileLog_ is a member, so the same object is passed with each event.
void LuaPage::ShowJobEvent(const LinkEvent& event) {
  for (const JobLine& line : RouteJobEvent(event, fileLog_))
    if (line.box == JobBox::LuaOutput) AddOutputLine(line.text);
}

// Returns nullopt only after the user has been told why, so callers just return. An empty file is
// a success and gives an empty array. `tooLarge` comes from the caller because the limits differ:
// opening takes 32768 bytes and refuses 32769, while a download takes up to 65536.
std::optional<QByteArray> LuaPage::ReadFile(const QString& path, std::size_t limit, const QString& tooLarge) {
  const LuaFile file = ReadLuaFile(QFile::encodeName(path).toStdString(), limit);
  switch (file.status) {
    case LuaFileStatus::Ok:
      return QByteArray(file.bytes.data(), qsizetype(file.bytes.size()));
    case LuaFileStatus::OpenFailed:
      ShowMessage(this, tr("文件打开失败"));
      break;
    case LuaFileStatus::TooLarge:
      ShowMessage(this, tooLarge);
      break;
  }
  return std::nullopt;
}

void LuaPage::Button32Click() {
  const QString start = DialogFolder(path_->text());
  const QString path = openDialog_ ? openDialog_(this)
                                   : QFileDialog::getOpenFileName(this, tr("打开文件"), start, QStringLiteral("*.lua"));
  if (path.isEmpty()) return;
  // A file that cannot be read says so: the user chose it.
  const auto bytes = ReadFile(path, kLuaOpenLimit, tr("文件过大(>32K)"));
  if (!bytes) return;
  // Set only after the read has succeeded, so a failed choice leaves the earlier path in place.
  // Opening only shows the file's path and loads the buffer; nothing is sent and the shortcut rows
  // stay as they are.
  path_->setText(path);
  memoLua_->setPlainText(FromUtf8OrCp936(*bytes));
}

// Reads the file anew from the path in the edit line, so a path typed by hand works and changes
// made on disk since it was opened are included.
void LuaPage::ButtonDownLuaFileClick() {
  const auto image = ReadFile(path_->text().trimmed(), kLuaDownloadLimit, tr("文件过大(>64K)"));
  if (!image) return;
  // The markers are looked for in the text as the memo holds it, in the
  // instrument's code page: a file saved as UTF-8 gives the same rows.
  memoLua_->setPlainText(FromUtf8OrCp936(*image));
  FillRows(ToCp936(memoLua_->toPlainText()));
  // Sends the bytes as read from disk, not the memo's converted text. The rows are already filled
  // by now, so they change even when there is no link to send to.
  PostImage(*image, kBlockStoreLua);
}

// Overwrites each row, including text the user typed there. The parser takes code page 936 bytes,
// but its notes and commands are read here as UTF-8.
void LuaPage::FillRows(const QByteArray& cp936) {
  const auto rows = ParseShortcutMarkers(std::string_view(cp936.constData(), std::size_t(cp936.size())));
  for (int i = 0; i < kRows; ++i) {
    notes_[i]->setText(QString::fromStdString(rows[std::size_t(i)].note));
    commands_[i]->setText(QString::fromStdString(rows[std::size_t(i)].command));
  }
}

void LuaPage::Button37Click() { RunText(user1_); }

void LuaPage::Button63Click() { RunText(user2_); }

void LuaPage::RunText(const QPlainTextEdit* editor) {
  // Cleared before posting, so that lines from this run are not wiped with the old ones.
  if (clearFirst_->isChecked()) view_->Clear();
  PostImage(ToCp936(editor->toPlainText()), kBlockRunLua);
}

// `kind` tells the two uses apart: kBlockStoreLua for a downloaded file, kBlockRunLua for the text
// of an editor. Without a link nothing is sent and no line is printed.
void LuaPage::PostImage(const QByteArray& image, uint16_t kind) {
  if (!link_) return;
  // How it went comes with jobFinished; a job that never started has only
  // its completion to say so.
  link_->PostLuaImage(image, kind, InstrumentLink::Guarded(this, [this](const Completion& c) {
                        if (c.outcome == Outcome::Replaced) AddOutputLine(LuaPageText::ImageNotSent());
                      }));
}

// `row` counts from 0. The output is cleared before the length check, so that a message about a
// command that is too long stays visible.
void LuaPage::RunCommand(int row) {
  if (row < 0 || row >= kRows) return;
  if (clearFirst_->isChecked()) view_->Clear();
  const QByteArray text = ToCp936(commands_[row]->text());
  // Measured after conversion, since the limit is in bytes: ten Chinese characters take 20 bytes
  // in code page 936. A command of exactly kMaxBlockData bytes is still sent.
  if (size_t(text.size()) > kMaxBlockData) {
    AddOutputLine(LuaPageText::CommandTooLong(text.size(), kMaxBlockData));
    return;
  }
  if (!link_) return;
  // A view into `text`, valid only until this method returns.
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
  link_->Submit(Request::LuaText(bytes), Lane::InOrder, InstrumentLink::Guarded(this, [this](const Completion& c) {
                  // An answer prints nothing. The other outcomes separate a command that got no
                  // reply from one that was not sent. There is no default case, so compilers that
                  // check enum switches can point out a newly added outcome.
                  switch (c.outcome) {
                    case Outcome::Answered:
                      break;
                    case Outcome::Exception:
                      AddOutputLine(CoreTexts::Exception(c.function));
                      break;
                    case Outcome::TimedOut:
                    case Outcome::LinkDown:
                      AddOutputLine(LuaPageText::CommandUnanswered());
                      break;
                    case Outcome::Replaced:
                    case Outcome::Cancelled:
                      AddOutputLine(LuaPageText::CommandNotSent());
                      break;
                  }
                }));
}

void LuaPage::Button27Click() { view_->Clear(); }

void LuaPage::ButtonSaveLuaOutClick() {
  // Proposes a name beside the Lua file, stamped to the second so that repeated saves do not
  // propose the same one.
  const QString start =
      QDir(DialogFolder(path_->text()))
          .filePath(QStringLiteral("lua_output_%1.txt")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
  const QString path = saveDialog_ ? saveDialog_(this)
                                   : QFileDialog::getSaveFileName(this, tr("保存输出"), start, tr("文本文件 (*.txt)"));
  if (path.isEmpty()) return;
  // toPlainText puts no line end after the last line, so one is added.
  if (const WriteResult written = WriteFileAtomic(path, (out_->toPlainText() + QLatin1Char('\n')).toUtf8()); !written)
    ShowMessage(this, tr("无法写入文件 %1：\n%2").arg(QDir::toNativeSeparators(path), written.reason),
                MessageLevel::Critical);
}

void LuaPage::CheckBoxLuaWordWrapClick() {
  out_->setLineWrapMode(wrap_->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Qt changes the box before it emits clicked, so isChecked already gives the state the user wants.
void LuaPage::CheckBoxUDP777Click() {
  if (udp_->isChecked())
    OpenListener();
  else
    CloseListener();
}

void LuaPage::OpenListener() {
  const QHostAddress instrument(link_ ? link_->chosenInstrument() : QString());
  if (!listener_.Listen(instrument, printPort_)) {
    ListenerFailed();
    return;
  }
  // Changes nothing after a click, as the box is then already ticked. setChecked does not emit
  // clicked, so the handler is not entered again.
  udp_->setChecked(true);
  AddOutputLine(LuaPageText::ListenerOpened(printPort_));
}

void LuaPage::CloseListener() {
  // Lets LoadSettings call this without asking first: with no open listener, no closing line is
  // printed.
  if (!listener_.IsListening()) return;
  listener_.Close();
  udp_->setChecked(false);
  AddOutputLine(LuaPageText::ListenerClosed(printPort_));
}

void LuaPage::ListenerFailed() {
  bool needsPrivilege = false;
#ifdef Q_OS_LINUX
  // Linux by default reserves ports below 1024 for privileged processes. An access error on port
  // 777 therefore sets the flag, while the same error on port 5000 does not; on other systems it
  // stays false.
  needsPrivilege = printPort_ < 1024 && listener_.Error() == QAbstractSocket::SocketAccessError;
#endif
  const QStringList lines =
      LuaPageText::ListenerFailed(printPort_, listener_.ErrorString(), needsPrivilege, PrintRelay::EnableCommand());
  for (const QString& line : lines) AddOutputLine(line);
  // Shows the box as off again after a failed start, and also when a change of instrument fails
  // later on.
  udp_->setChecked(false);
}

void LuaPage::InstrumentChosen(const QString& address) {
  // With the listener closed there is nothing to update: OpenListener asks the link for the chosen
  // instrument when it starts.
  if (!listener_.IsListening()) return;
  if (!listener_.SetInstrument(QHostAddress(address))) ListenerFailed();
}

void LuaPage::ShowStrangers(quint64 count, const QHostAddress& sender) {
  // Goes to the tooltip and not to the output, where repeated notices would mix with the printed
  // lines; each call replaces the one before.
  udp_->setToolTip(LuaPageText::StrangersDropped(count, sender.toString()));
}

}  // namespace korvato
