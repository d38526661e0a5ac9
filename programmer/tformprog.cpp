/*
 * Builds the programmer window in code and carries its contents between settings, boxes and job.
 * The constructor makes the widgets; FormCreate fills them from the saved settings, and
 * LoadSavedDevice later loads the saved device behind a marker file that tells the next start
 * whether the load ended. ButtonGenerateClick checks the output folder, gathers the boxes into
 * JobInputs and hands them to GenerateJob, whose lines come back through LogSink. FormClose writes
 * the boxes back to the settings. The widgets hold most of the state, so what is saved or
 * generated is what they show at that moment.
 */
#include "tformprog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/app_settings.h"
#include "base/atomic_file.h"
#include "base/bounded_file.h"
#include "base/dialog_folder.h"
#include "base/numbers.h"
#include "clickable_label.h"
#include "data_rows.h"
#include "lua/desktop_lua.h"
#include "lua/line_sink.h"
#include "panels/data_label.h"
#include "panels/message_hook.h"
#include "panels/value_name.h"
#include "prog_transfer_panel.h"
#include "programmer/job_output.h"
#include "programmer/programmer_texts.h"

namespace korvato {
namespace {

// Where the job goes when no folder was saved: the instrument keeps user
// jobs under 0:/KORVATO/Programmer/User.
const char kDefaultOutputFolder[] = "Programmer/User";

// Lets code that knows only LineSink write into the window's log. It keeps a reference, so it must
// not outlive the window; ButtonGenerateClick makes one on the stack for a single job.
class LogSink : public LineSink {
 public:
  explicit LogSink(TFormProg& w) : window_(w) {}
  void AddLine(const std::string& utf8) override { window_.AppendLog(QString::fromStdString(utf8)); }

 private:
  TFormProg& window_;
};

// The caption goes in as the accessible name because the QLabel beside the box is a separate
// widget and is not tied to it as a buddy. The parent owns the box.
QLineEdit* Edit(const char* name, const QString& caption, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAccessibleName(caption);
  return e;
}

QComboBox* Combo(const char* name, const QString& caption, const QStringList& items, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setAccessibleName(caption);
  c->addItems(items);
  return c;
}

QCheckBox* Check(const char* name, const QString& text, QWidget* parent) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setAccessibleName(text);
  return c;
}

DataLabel* Shown(const char* name, const QString& caption, QWidget* parent) {
  auto* l = new DataLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  NameByValue(l, caption);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

}  // namespace

// Qt::Window keeps this a window of its own even with a parent. configDir_ is made absolute and
// clean here, which the prefix test in SetOutputFolder relies on.
TFormProg::TFormProg(const QString& configDir, QWidget* parent)
    : QWidget(parent, Qt::Window), configDir_(QDir::cleanPath(QDir(configDir).absolutePath())) {
  setObjectName(QStringLiteral("FormProg"));
  setWindowTitle(tr("烧录器配置"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(9);
  setFont(font);

  // Both functions read the boxes when they are called, so the panel sees the current folder and
  // name. The boxes themselves are made further down by BuildOutputBox, so the panel must not call
  // either function while it is being constructed.
  transfer_ = new ProgTransferPanel(
      configDir_, [this] { return OutputDir(); }, [this] { return outputName_->text().trimmed(); }, this);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("MemoLog"));
  log_->setReadOnly(true);
  log_->setAccessibleName(tr("日志"));
  // Device files write here: the newest lines only.
  log_->setMaximumBlockCount(kOutputBoxLines);
  log_->setUndoRedoEnabled(false);

  auto* left = new QVBoxLayout;
  left->addWidget(BuildChipBox());
  left->addWidget(BuildOptionsBox());
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  auto* dataBox = new QGroupBox(tr("数据文件"), this);
  rows_ = new DataRows(dataBox);
  (new QVBoxLayout(dataBox))->addWidget(rows_);
  right->addWidget(dataBox);
  right->addWidget(BuildOutputBox());
  right->addWidget(transfer_);
  right->addWidget(log_, 1);
  auto* columns = new QHBoxLayout(this);
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);

  // The panel does not know this window: its file-log state and Lua output lines are passed on as
  // the window's own signals, while its log lines end in the log box here.
  connect(transfer_, &ProgTransferPanel::FileLogChanged, this, &TFormProg::FileLogChanged);
  connect(transfer_, &ProgTransferPanel::OutputLine, this, &TFormProg::OutputLine);
  connect(transfer_, &ProgTransferPanel::LogLine, this, &TFormProg::AppendLog);
  resize(1060, 720);
}

// The three lists start empty; FormCreate has BuildLists fill them from the saved indexes. The
// label of the first one doubles as a button that reads the device library again.
QWidget* TFormProg::BuildChipBox() {
  auto* box = new QGroupBox(tr("芯片"), this);
  auto* grid = new QGridLayout(box);
  auto* manufacturerLabel = new ClickableLabel(tr("厂商："), box);
  manufacturerLabel->setObjectName(QStringLiteral("LabelManufacturer"));
  manufacturerLabel->setToolTip(tr("单击重新读取器件库"));
  connect(manufacturerLabel, &ClickableLabel::clicked, this, &TFormProg::LabelManufacturerClick);
  const QString seriesCaption = tr("系列："), deviceCaption = tr("型号：");
  manufacturer_ = Combo("ComboBoxManufacturer", manufacturerLabel->text(), {}, box);
  serial_ = Combo("ComboBoxSerial", seriesCaption, {}, box);
  device_ = Combo("ComboBoxDevice", deviceCaption, {}, box);
  const QString luaCaption = tr("Lua文件："), typeCaption = tr("接口类型："), noteCaption = tr("说明：");
  luaFileName_ = Shown("LabelDeviceLuaFileName", luaCaption, box);
  deviceType_ = Shown("LabelDeviceType", typeCaption, box);
  pcNote_ = Shown("LabelPCNote", noteCaption, box);
  pcNote_->setMaxLines(2);
  pcNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The position in this array is the grid row, so a new line takes its place by where it is
  // inserted.
  const std::pair<QWidget*, QWidget*> lines[] = {
      {manufacturerLabel, manufacturer_},          {new QLabel(seriesCaption, box), serial_},
      {new QLabel(deviceCaption, box), device_},   {new QLabel(luaCaption, box), luaFileName_},
      {new QLabel(typeCaption, box), deviceType_}, {new QLabel(noteCaption, box), pcNote_},
  };
  for (int i = 0; i < int(std::size(lines)); ++i) {
    grid->addWidget(lines[i].first, i, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lines[i].second, i, 1);
  }
  grid->setColumnStretch(1, 1);
  // Connected after the widgets these slots may touch exist. currentIndexChanged also fires when
  // code changes the selection, so filling or clearing a list can run the slots just as a user's
  // choice does.
  connect(manufacturer_, &QComboBox::currentIndexChanged, this, &TFormProg::ComboBoxManufacturerChange);
  connect(serial_, &QComboBox::currentIndexChanged, this, &TFormProg::ComboBoxSerialChange);
  connect(device_, &QComboBox::currentIndexChanged, this, &TFormProg::ComboBoxDeviceChange);
  return box;
}

QWidget* TFormProg::BuildOptionsBox() {
  auto* box = new QGroupBox(tr("烧录参数"), this);
  auto* grid = new QGridLayout(box);
  // Nineteen lines: with the style's spacing they would not fit the window's
  // height in a CJK font.
  grid->setVerticalSpacing(2);
  // The next free grid row, shared by both helpers below. Their calls must therefore stand in the
  // order the lines are to appear.
  int line = 0;
  auto add = [&](const QString& caption, QWidget* w) {
    grid->addWidget(new QLabel(caption, box), line, 0);
    grid->addWidget(w, line++, 1);
  };
  // For a check box, which carries its own text: it spans both columns and gets no label.
  auto addWide = [&](QWidget* w) { grid->addWidget(w, line++, 0, 1, 2); };

  const QString noteCaption = tr("程序说明："), tvccCaption = tr("TVCC电压(V)：");
  note_ = Edit("EditNote1", noteCaption, box);
  add(noteCaption, note_);
  tvcc_ = Edit("EditTVCC", tvccCaption, box);
  tvcc_->setText(QStringLiteral("3.3"));
  tvcc_->setToolTip(tr("1.2 … 5.0 V"));
  add(tvccCaption, tvcc_);
  const QString verifyCaption = tr("校验模式：");
  // The job receives the index of the chosen entry, not its text, so the entries must stay in the
  // order of their leading digits. The same holds for the Option Bytes and reset lists below.
  verifyMode_ =
      Combo("ComboBoxVerifyMode", verifyCaption,
            {tr("0:自动(FLM提供校验函数或读回)"), tr("1:读回"), tr("2:软件CRC32"), tr("3:STM32硬件CRC32")}, box);
  add(verifyCaption, verifyMode_);
  removeProtect_ = Check("CheckBoxRemoveProtect", tr("自动解除读保护和写保护"), box);
  addWide(removeProtect_);
  resetAfter_ = Check("CheckBoxAtfterAuotReset", tr("编程结束后硬件复位"), box);
  addWide(resetAfter_);

  const QString obCaption = tr("Option Bytes："), obAddrCaption = tr("OB地址："), offCaption = tr("不加密值："),
                onCaption = tr("加密值：");
  obMode_ = Combo("ComboBoxOB", obCaption, {tr("0:编程完毕后不写"), tr("1:写入不加密值"), tr("2:写入加密值")}, box);
  add(obCaption, obMode_);
  obAddr_ = Edit("EditOBAddr", obAddrCaption, box);
  add(obAddrCaption, obAddr_);
  secureOff_ = Edit("EditSecureOff", offCaption, box);
  add(offCaption, secureOff_);
  secureOn_ = Edit("EditSecureOn", onCaption, box);
  add(onCaption, secureOn_);

  const QString resetCaption = tr("复位模式：");
  resetMode_ =
      Combo("ComboBoxResetMode", resetCaption, {tr("0:自动模式"), tr("1:软件模式"), tr("2:硬件UnderReset")}, box);
  add(resetCaption, resetMode_);
  // ProgrammerTexts::FieldName looks these captions up by the same source text to name a box in a
  // refusal. A caption changed here must be changed there too, or the message and the window will
  // differ.
  const QString d0 = tr("SWD时钟延迟(单路)："), d1 = tr("SWD时钟延迟(1拖4)："), rd = tr("复位后延迟(ms)：");
  delay0_ = Edit("EditDelay0", d0, box);
  add(d0, delay0_);
  delay1_ = Edit("EditDelay1", d1, box);
  add(d1, delay1_);
  swdResetDelay_ = Edit("EditSwdResetDelay", rd, box);
  add(rd, swdResetDelay_);

  rdpPowerOff_ = Check("CheckBoxRdpPowerOff", tr("解除读保护后断电"), box);
  addWide(rdpPowerOff_);
  // Captions, object names and powerOffTime_ run in step. CollectInputs passes the entries 0, 1
  // and 2 on as powerOffTime1 to powerOffTime3, so reordering one array alone would put a value
  // under the wrong caption.
  const QString times[] = {tr("写完OB延迟(ms)："), tr("断电时间(ms)："), tr("上电后等待(ms)：")};
  const char* timeNames[] = {"EditPowerOffTime1", "EditPowerOffTime2", "EditPowerOffTime3"};
  for (int i = 0; i < 3; ++i) {
    powerOffTime_[std::size_t(i)] = Edit(timeNames[i], times[i], box);
    add(times[i], powerOffTime_[std::size_t(i)]);
  }
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* TFormProg::BuildOutputBox() {
  auto* box = new QGroupBox(tr("输出"), this);
  auto* grid = new QGridLayout(box);
  const QString folderCaption = tr("输出文件夹："), nameCaption = tr("文件名：");
  outputFolder_ = Edit("MemoOutputDir", folderCaption, box);
  outputFolder_->setToolTip(tr("程序目录下的文件夹"));
  auto* browse = new QPushButton(QStringLiteral("..."), box);
  browse->setObjectName(QStringLiteral("ButtonOutputDir"));
  // The button shows just three dots, so its purpose is given as accessible name and tooltip.
  browse->setAccessibleName(tr("选择输出文件夹"));
  browse->setToolTip(browse->accessibleName());
  browse->setFixedWidth(28);
  outputName_ = Edit("EditOutFileName", nameCaption, box);
  // Stands until LoadSettings finds a saved name; an empty saved name leaves it in place.
  outputName_->setText(QStringLiteral("demo"));
  auto* generate = new QPushButton(tr("生成配置文件"), box);
  generate->setObjectName(QStringLiteral("ButtonGenerate"));
  generate->setAccessibleName(generate->text());
  grid->addWidget(new QLabel(folderCaption, box), 0, 0);
  grid->addWidget(outputFolder_, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(new QLabel(nameCaption, box), 1, 0);
  grid->addWidget(outputName_, 1, 1);
  // Shows that the ending is not part of the name to type.
  grid->addWidget(new QLabel(QStringLiteral(".lua"), box), 1, 2);
  grid->addWidget(generate, 1, 3);
  grid->setColumnStretch(1, 1);
  connect(browse, &QPushButton::clicked, this, &TFormProg::ButtonOutputDirClick);
  connect(generate, &QPushButton::clicked, this, &TFormProg::ButtonGenerateClick);
  return box;
}

// The window keeps neither pointer; link use is left to the transfer panel.
void TFormProg::SetLink(const LinkEvents* events, LinkRequests* requests) {
  transfer_->SetLink(events, requests);
}

bool TFormProg::FileLog() const { return transfer_->FileLog(); }

void TFormProg::AppendLog(const QString& text) { log_->appendPlainText(ShownOutputLine(text)); }

// The boxes are filled and both flags set before BuildLists runs, because building the lists can
// change the selected device. keepOutputName_ is true when the settings held a file name.
// deferLoad_ leaves one load open for LoadSavedDevice, which must be called afterwards.
void TFormProg::FormCreate(const AppSettings& s) {
  LoadSettings(s);
  keepOutputName_ = !QString::fromStdString(s.programmer.outputFileName).isEmpty();
  deferLoad_ = true;
  BuildLists(s.programmer.manufacturer, s.programmer.serial, s.programmer.device);
}

QString TFormProg::LoadMarkerPath() const { return QDir(configDir_).filePath(QStringLiteral(".device-loading")); }

// Does its work once after FormCreate; further calls return at the first line. Each way out after
// that clears keepOutputName_, so the saved output name is held through this first load and no
// longer.
void TFormProg::LoadSavedDevice() {
  if (!deferLoad_) return;
  deferLoad_ = false;
  // The marker names the device while its file runs at start; it is still
  // there at the next start when that run did not end well.
  const QString marker = LoadMarkerPath();
  const BoundedFile last = ReadBoundedFile(QFile::encodeName(marker).toStdString(), 4096);
  // A missing marker is the one sign that the last load ended. A marker that exists but is empty
  // or cannot be read still counts as a load that did not end.
  if (last.status != FileRead::Missing) {
    // Removed before the return, so the device is passed over for this start alone: the next start
    // finds no marker and tries the load again.
    QFile::remove(marker);
    const QString file = QString::fromUtf8(last.bytes.data(), qsizetype(last.bytes.size())).trimmed();
    // In both logs when the state is there: the Lua page is where a user looks first.
    const std::string line = ProgrammerTexts::DeviceNotAutoLoaded(file.toStdString());
    if (lua_)
      lua_->Output().AddLine(line);
    else
      AppendLog(QString::fromStdString(line));
    keepOutputName_ = false;
    return;
  }
  // Without a selected row there is no path to write into a marker, and without lua_ there is no
  // script state, so the defaults are loaded with no marker around them.
  const DeviceRow* row = lists_.Row(db_);
  if (!row || !lua_) {
    LoadDeviceDefaults();
    keepOutputName_ = false;
    return;
  }
  // Only a hint for the next start: a marker that cannot be written costs that hint, not the load.
  (void)WriteFileAtomic(marker, QString::fromStdString(DeviceLuaPath(configDir_.toStdString(), *row)).toUtf8());
  // The marker goes away when the load reports success. After a false return, or when the program
  // ends inside the load, it stays and makes the next start skip the device.
  if (LoadDeviceDefaults()) QFile::remove(marker);
  keepOutputName_ = false;
}

// Addresses go into the boxes as decimal text: a stored 0x08000000 shows as 134217728. An empty
// folder becomes the default one.
void TFormProg::LoadSettings(const AppSettings& s) {
  const ProgrammerSettings& p = s.programmer;
  for (int i = 0; i < kDataRows; ++i) {
    rows_->SetInputFile(i, QString::fromStdString(p.inputDataFile[std::size_t(i)]));
    rows_->SetAddress(i, QString::number(p.dataAddress[std::size_t(i)]));
  }
  // These names have no box of their own. They are carried from the settings and written back
  // unchanged unless a job succeeds in between.
  outputDataFiles_ = p.outputDataFile;
  SetOutputFolder(p.outputFolder.empty() ? QString::fromLatin1(kDefaultOutputFolder)
                                         : QString::fromStdString(p.outputFolder));
  if (!p.outputFileName.empty()) outputName_->setText(QString::fromStdString(p.outputFileName));
}

void TFormProg::SaveSettings(AppSettings& s) const {
  ProgrammerSettings& p = s.programmer;
  // A list without a selection has the index -1, which is stored as 0, the first entry.
  p.manufacturer = std::max(0, manufacturer_->currentIndex());
  p.serial = std::max(0, serial_->currentIndex());
  p.device = std::max(0, device_->currentIndex());
  for (int i = 0; i < kDataRows; ++i) {
    p.inputDataFile[std::size_t(i)] = rows_->InputFile(i).toStdString();
    p.outputDataFile[std::size_t(i)] = outputDataFiles_[std::size_t(i)];
    // An address text that does not parse is stored as 0, so the typed text itself is lost at the
    // next start.
    p.dataAddress[std::size_t(i)] = ParseAddress(rows_->AddressText(i).toStdString()).value_or(0);
  }
  p.outputFolder = outputFolder_->text().trimmed().toStdString();
  p.outputFileName = outputName_->text().trimmed().toStdString();
}

// The settings are taken before close, while the boxes still hold what the user left in them.
void TFormProg::FormClose(AppSettings& s) {
  SaveSettings(s);
  close();
}

// A relative folder is resolved against the application folder and an absolute one is kept: with
// configDir_ C:/app, "Programmer/User" gives C:/app/Programmer/User and D:/jobs stays D:/jobs.
QString TFormProg::OutputDir() const {
  return QDir::cleanPath(QDir(configDir_).absoluteFilePath(outputFolder_->text().trimmed()));
}

// Inside the application folder the box keeps the folder relative to it, so
// that the settings move with the folder.
void TFormProg::SetOutputFolder(const QString& folder) {
  const QString absolute = QDir::cleanPath(QDir(configDir_).absoluteFilePath(folder));
  // The slash keeps a neighbour with a longer name out: with configDir_ C:/app, the folder
  // C:/app2/jobs is not inside. The application folder itself does not count as inside either and
  // is shown as it was given.
  const bool inside = absolute.startsWith(configDir_ + QLatin1Char('/'));
  outputFolder_->setText(inside ? QDir(configDir_).relativeFilePath(absolute) : folder);
}

void TFormProg::ButtonOutputDirClick() {
  const QString dir = QFileDialog::getExistingDirectory(this, tr("选择输出文件夹"), DialogFolder(OutputDir()));
  // The dialog returns an empty text when cancelled, and the box then keeps its folder.
  if (!dir.isEmpty()) SetOutputFolder(dir);
}

// Takes a snapshot of the window for one job. Number boxes go in as the text typed, neither
// trimmed nor parsed here, and the mode lists as their indexes.
JobInputs TFormProg::CollectInputs() const {
  JobInputs in;
  auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
  in.manufacturer = manufacturer_->currentText().toStdString();
  in.series = serial_->currentText().toStdString();
  in.device = device_->currentText().toStdString();
  in.deviceLuaFile = luaFileName_->dataText().toStdString();
  in.chipType = deviceType_->dataText().toStdString();
  for (int i = 0; i < kDataRows; ++i) in.rows[std::size_t(i)] = rows_->Row(i);
  in.note = text(note_);
  in.tvcc = text(tvcc_);
  in.verifyMode = verifyMode_->currentIndex();
  in.removeProtect = removeProtect_->isChecked();
  in.resetAfterComplete = resetAfter_->isChecked();
  in.obMode = obMode_->currentIndex();
  in.obAddress = text(obAddr_);
  in.obSecureOff = text(secureOff_);
  in.obSecureOn = text(secureOn_);
  in.resetMode = resetMode_->currentIndex();
  in.delay0 = text(delay0_);
  in.delay1 = text(delay1_);
  in.resetDelay = text(swdResetDelay_);
  in.rdpPowerOff = rdpPowerOff_->isChecked();
  in.powerOffTime1 = text(powerOffTime_[0]);
  in.powerOffTime2 = text(powerOffTime_[1]);
  in.powerOffTime3 = text(powerOffTime_[2]);
  // Not read from a widget: this member has to match the device whose Lua file name is shown, or
  // the job would pair one device with another's algorithms.
  in.algorithmFiles = algorithmFiles_;
  in.programmerDir = QDir(configDir_).filePath(QStringLiteral("Programmer")).toStdString();
  return in;
}

void TFormProg::ButtonGenerateClick() {
  // The folder is checked before anything is written into it; a folder not
  // there yet is made.
  const TransferList folder = CheckOutputFolder(configDir_.toStdString(), OutputDir().toStdString());
  // Missing is let through because the folder can still be made. Other refusals stop here, before
  // GenerateJob runs, and are shown both in the log and in a message box.
  if (folder.error != TransferListError::Missing) {
    if (const QString refusal = ProgTransferPanel::Refusal(folder); !refusal.isEmpty()) {
      AppendLog(refusal);
      ShowMessage(this, refusal, MessageLevel::Warning);
      return;
    }
  }
  LogSink log(*this);
  const JobOutcome outcome =
      GenerateJob(CollectInputs(), OutputDir().toStdString(), outputName_->text().trimmed().toStdString(), log);
  // On success the new data file names replace the old ones and reach the settings at the next
  // SaveSettings. A failed job leaves the earlier names in place and shows its error.
  if (outcome.ok)
    outputDataFiles_ = outcome.outputDataFiles;
  else
    ShowMessage(this, QString::fromStdString(outcome.error), MessageLevel::Warning);
}

}  // namespace korvato
