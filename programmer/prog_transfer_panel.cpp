/*
 * Builds the panel that sends a job to the instrument, stops a transfer and reads memory back to a
 * file, and shows how these go. Clicks become requests on the link object; results return as link
 * events, which RouteJobEvent splits into lines for the label, the log and the progress bar.
 * SetLink has to come first, because the button handlers return at once while there is no link.
 * Folder and job name are fetched through callbacks at each send, so the panel keeps no copy that
 * could go stale.
 */
#include "prog_transfer_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/core_texts.h"
#include "comm/link_events.h"
#include "comm/link_requests.h"
#include "panels/job_routes.h"
#include "panels/message_hook.h"
#include "panels/number_messages.h"
#include "programmer/readback_inputs.h"
#include "programmer/transfer_list.h"

namespace korvato {
namespace {

// The object name is a fixed identifier, kept apart from the translated caption, which also serves
// as the accessible name. The parent widget owns the button.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(text);
  return b;
}

// An edit box has no caption of its own, so the text of the label beside it is passed in as the
// accessible name.
QLineEdit* Edit(const QString& text, const char* name, const QString& caption, QWidget* parent) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAccessibleName(caption);
  return e;
}

}  // namespace

ProgTransferPanel::ProgTransferPanel(const QString& appDir, std::function<QString()> outputFolder,
                                     std::function<QString()> jobName, QWidget* parent)
    : QWidget(parent), appDir_(appDir), outputFolder_(std::move(outputFolder)), jobName_(std::move(jobName)) {
  setObjectName(QStringLiteral("ProgTransferPanel"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);

  auto* send = Button(tr("传送到KORVATO"), "ButtonSendToKorvato", this);
  auto* stop = Button(tr("终止传输"), "ButtonStopTransfer", this);
  fileLog_ = new QCheckBox(tr("显示传输日志"), this);
  fileLog_->setObjectName(QStringLiteral("CheckBoxDispFileLog"));
  fileLog_->setAccessibleName(fileLog_->text());
  // Set before the toggled signal is connected at the end of the constructor, so this initial
  // state does not reach FileLogChanged.
  fileLog_->setChecked(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(send);
  buttons->addWidget(stop);
  buttons->addWidget(fileLog_);
  buttons->addStretch(1);
  v->addLayout(buttons);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  // The range matches the percent values that ShowJobEvent passes on unchanged.
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setAccessibleName(tr("传输进度"));
  v->addWidget(bar_);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("LabelTransFile"));
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label_->setMinimumWidth(200);
  label_->setMinimumHeight(label_->fontMetrics().height());  // the layout stays put when it fills
  v->addWidget(label_);

  auto* readBox = new QGroupBox(tr("读回数据"), this);
  auto* grid = new QGridLayout(readBox);
  const QString addrCaption = tr("起始地址："), offsetCaption = tr("偏移："), sizeCaption = tr("大小(KB)：");
  // The three boxes are parsed only when the read button is clicked; until then they may hold any
  // text.
  readAddr_ = Edit(QStringLiteral("0x08000000"), "EditReadAddr", addrCaption, readBox);
  readOffset_ = Edit(QStringLiteral("0"), "EditReadOffset", offsetCaption, readBox);
  readSize_ = Edit(QStringLiteral("64"), "EditReadFlashSize", sizeCaption, readBox);
  grid->addWidget(new QLabel(addrCaption, readBox), 0, 0);
  grid->addWidget(readAddr_, 0, 1);
  grid->addWidget(new QLabel(offsetCaption, readBox), 0, 2);
  grid->addWidget(readOffset_, 0, 3);
  grid->addWidget(new QLabel(sizeCaption, readBox), 0, 4);
  grid->addWidget(readSize_, 0, 5);
  auto* read = Button(tr("读数据到文件"), "ButtonReadToFile", readBox);
  grid->addWidget(read, 0, 6);
  v->addWidget(readBox);

  connect(send, &QPushButton::clicked, this, &ProgTransferPanel::ButtonSendToKorvatoClick);
  connect(stop, &QPushButton::clicked, this, &ProgTransferPanel::ButtonStopTransferClick);
  connect(read, &QPushButton::clicked, this, &ProgTransferPanel::ButtonReadToFileClick);
  connect(fileLog_, &QCheckBox::toggled, this, &ProgTransferPanel::FileLogChanged);
}

// Each call adds a connection: calling it twice with the same events object would show every event
// twice.
void ProgTransferPanel::SetLink(const LinkEvents* events, LinkRequests* requests) {
  link_ = requests;
  connect(events, &LinkEvents::linkEvent, this, &ProgTransferPanel::ShowJobEvent);
}

bool ProgTransferPanel::FileLog() const { return fileLog_->isChecked(); }

void ProgTransferPanel::SetReadAddress(const QString& text) { readAddr_->setText(text); }

// Maps a list error to the message for the user. An empty string means there is nothing to refuse,
// which is how the send handler decides to go on.
QString ProgTransferPanel::Refusal(const TransferList& list) {
  const QString folder = QDir::toNativeSeparators(QString::fromStdString(list.folder));
  const QString file = QString::fromStdString(list.file);
  switch (list.error) {
    case TransferListError::None:
      break;
    case TransferListError::OutsideAppDir:
      return tr("输出文件夹须在程序目录内：\n%1").arg(folder);
    case TransferListError::AppDirItself:
      return tr("输出文件夹不能是程序目录本身（其中有设置和读回文件）：\n%1\n请填写其下的文件夹，例如 Programmer/User")
          .arg(folder);
    case TransferListError::Missing:
      return tr("输出文件夹不存在：\n%1").arg(folder);
    case TransferListError::NoJob:
      return tr("输出文件夹中没有任务 %1，请先“生成配置文件”：\n%2").arg(file, folder);
    case TransferListError::JobChanged:
      return tr("%1 与生成时不同或已不存在，请重新“生成配置文件”：\n%2").arg(file, folder);
  }
  return {};
}

void ProgTransferPanel::ButtonSendToKorvatoClick() {
  if (!link_) return;
  // The list is built afresh from the folder and job name at every click, so changes since the
  // last send are taken in.
  const TransferList list =
      BuildJobTransferList(appDir_.toStdString(), outputFolder_().toStdString(), jobName_().toStdString());
  if (const QString refusal = Refusal(list); !refusal.isEmpty()) {
    ShowMessage(this, refusal, MessageLevel::Warning);
    return;
  }
  // These lines and the ones after them only inform; the transfer goes ahead. One kind names files
  // that are left behind, the other files the job loads that must already be on the instrument.
  for (const std::string& f : list.notSent) emit LogLine(tr("不属于此任务，不传送：%1").arg(QString::fromStdString(f)));
  for (const std::string& f : list.loads)
    emit LogLine(tr("任务加载 %1：不在传送之列，KORVATO上须已有此文件").arg(QString::fromStdString(f)));
  // The last transfer's progress is cleared before the request is posted, so the reset cannot wipe
  // out what the new transfer reports.
  bar_->setValue(0);
  label_->clear();
  link_->PostFileTransfer(list.entries, appDir_);
}

void ProgTransferPanel::ButtonStopTransferClick() {
  if (!link_) return;
  // The stop notice is shown right after the request, without waiting for a link event. It goes to
  // the label and out through both signals.
  link_->StopTransfer();
  const QString text = CoreTexts::TransferStopped();
  label_->setText(text);
  emit OutputLine(text);
  emit LogLine(text);
}

void ProgTransferPanel::ButtonReadToFileClick() {
  if (!link_) return;
  // All three texts go in raw and one refusal comes back; its text field is what the not-a-number
  // message quotes.
  const ReadbackRequest r = ParseReadbackRequest(readAddr_->text().toStdString(), readOffset_->text().toStdString(),
                                            readSize_->text().toStdString());
  switch (r.refusal) {
    case ReadbackRefusal::NotANumber:
      ShowMessage(this, NotAnIntegerMessage(QString::fromStdString(r.text)));
      return;
    case ReadbackRefusal::SizeRange:
      ShowMessage(this, CoreTexts::ReadbackSizeRefused());
      return;
    // Guards the 32-bit address space: a start of 0xFFFF8000 with offset 0 and 64 KB would run
    // past 0xFFFFFFFF.
    case ReadbackRefusal::PastTheEnd:
      ShowMessage(this, tr("读回范围超出0xFFFFFFFF：起始地址加偏移加大小"), MessageLevel::Warning);
      return;
    case ReadbackRefusal::None:
      break;
  }
  bar_->setValue(0);
  label_->clear();
  // Only reached with no refusal, so base and total come from accepted input. The display is reset
  // first, as for sending.
  link_->PostReadback(r.base, r.total, appDir_);
}

void ProgTransferPanel::ShowJobEvent(const LinkEvent& event) {
  // One event may yield several lines for different boxes. The checkbox is read for each event, so
  // toggling it during a transfer takes effect from the next event on.
  for (const JobLine& line : RouteJobEvent(event, FileLog())) {
    if (line.box == JobBox::TransferLabel) label_->setText(line.text);
    if (line.box == JobBox::TransferLog) emit LogLine(line.text);
    if (line.box == JobBox::TransferBar) bar_->setValue(line.percent);
  }
}

}  // namespace korvato
