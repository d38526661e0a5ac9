/*
 * Lays out the data-file rows as a grid and turns each into a JobDataRow on request. The widgets
 * hold the state of a row, except for its full path, which lives in paths_ because the file box
 * shows only a name. Paths therefore enter through SetInputFile, which keeps both in step, whether
 * set by code or picked in the dialog. No signal reports an edit; callers read the rows when they
 * need them.
 */
#include "data_rows.h"
#include "base/dialog_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvato {

DataRows::DataRows(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DataRows"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  // The empty heading belongs to the browse buttons; its cell is left free so that the later
  // headings stay over their columns.
  const QString heads[] = {tr("启用"), tr("数据文件"), QString(), tr("地址"), tr("算法文件"), tr("整片擦除")};
  for (int c = 0; c < 6; ++c)
    if (!heads[c].isEmpty()) grid->addWidget(new QLabel(heads[c], this), 0, c);

  for (int i = 0; i < kDataRows; ++i) {
    // Grid row 0 holds the headings, so row index 0 is shown as "1" and sits in grid row 1. Object
    // names carry the same number.
    const QString n = QString::number(i + 1);
    Controls& r = rows_[std::size_t(i)];
    r.enable = new QCheckBox(n, this);
    r.enable->setObjectName(QStringLiteral("CheckBoxDataEnable") + n);
    r.enable->setAccessibleName(tr("启用 %1").arg(n));
    r.file = new QLineEdit(this);
    r.file->setObjectName(QStringLiteral("EditDataFile") + n);
    r.file->setReadOnly(true);
    r.file->setAccessibleName(tr("数据文件 %1").arg(n));
    r.browse = new QPushButton(QStringLiteral("..."), this);
    r.browse->setObjectName(QStringLiteral("ButtonDataFile") + n);
    r.browse->setAccessibleName(tr("选择数据文件 %1").arg(n));
    r.browse->setToolTip(r.browse->accessibleName());
    r.browse->setFixedWidth(28);
    // All browse buttons share one slot, which reads this index to learn its row.
    r.browse->setProperty("row", i);
    r.address = new QLineEdit(this);
    r.address->setObjectName(QStringLiteral("EditDataAddress") + n);
    r.address->setAccessibleName(tr("地址 %1").arg(n));
    r.address->setMaximumWidth(100);
    r.algorithm = new QComboBox(this);
    r.algorithm->setObjectName(QStringLiteral("ComboBoxDataAlgo") + n);
    r.algorithm->setEditable(true);
    // Typed text stays as typed: no completion from the items.
    r.algorithm->setCompleter(nullptr);
    // Without this, pressing Enter on typed text would add it to the items of this box.
    r.algorithm->setInsertPolicy(QComboBox::NoInsert);
    r.algorithm->setMinimumContentsLength(16);
    r.algorithm->setAccessibleName(tr("算法 %1").arg(n));
    r.erase = new QCheckBox(this);
    r.erase->setObjectName(QStringLiteral("CheckBoxEraseChip_") + n);
    r.erase->setAccessibleName(tr("整片擦除 %1").arg(n));
    grid->addWidget(r.enable, i + 1, 0);
    grid->addWidget(r.file, i + 1, 1);
    grid->addWidget(r.browse, i + 1, 2);
    grid->addWidget(r.address, i + 1, 3);
    grid->addWidget(r.algorithm, i + 1, 4);
    grid->addWidget(r.erase, i + 1, 5, Qt::AlignCenter);
    connect(r.browse, &QPushButton::clicked, this, &DataRows::ButtonDataFileClick);
  }
  grid->setColumnStretch(1, 1);
}

// `row` must be from 0 to kDataRows - 1; neither this nor the setters check it.
JobDataRow DataRows::Row(int row) const {
  const Controls& r = rows_[std::size_t(row)];
  JobDataRow d;
  d.enabled = r.enable->isChecked();
  // The path comes from paths_, as the box has lost the folder.
  d.inputFile = paths_[std::size_t(row)].toStdString();
  d.address = r.address->text().toStdString();
  // currentText gives the chosen item or whatever was typed over it.
  d.algorithm = r.algorithm->currentText().toStdString();
  d.eraseChip = r.erase->isChecked();
  return d;
}

// An empty path clears name and tooltip but leaves the enable box as it is.
void DataRows::SetInputFile(int row, const QString& path) {
  paths_[std::size_t(row)] = path;
  QLineEdit* box = rows_[std::size_t(row)].file;
  box->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
  box->setToolTip(path);
}

QString DataRows::AddressText(int row) const { return rows_[std::size_t(row)].address->text(); }
void DataRows::SetAddress(int row, const QString& text) { rows_[std::size_t(row)].address->setText(text); }
void DataRows::SetEnabled(int row, bool on) { rows_[std::size_t(row)].enable->setChecked(on); }
void DataRows::SetEraseChip(int row, bool on) { rows_[std::size_t(row)].erase->setChecked(on); }

void DataRows::SetAlgorithms(const std::vector<std::string>& names) {
  QStringList items;
  for (const std::string& name : names) items << QString::fromStdString(name);
  for (Controls& r : rows_) {
    // Clearing also drops typed text, so a path entered by hand does not survive a new item list.
    r.algorithm->clear();
    r.algorithm->addItems(items);
    r.algorithm->setCurrentIndex(items.isEmpty() ? -1 : 0);
  }
}

void DataRows::ButtonDataFileClick() {
  // sender() is null when the slot is called directly; the -1 then ends it at the range check.
  const int row = sender() ? sender()->property("row").toInt() : -1;
  if (row < 0 || row >= kDataRows) return;
  // Start where this row's file is, else where another row's file is.
  QString start = paths_[std::size_t(row)];
  // The first other row with a file wins: once `start` is filled, the remaining passes change
  // nothing.
  for (const QString& other : paths_)
    if (start.isEmpty() && !other.isEmpty()) start = QFileInfo(other).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, tr("打开数据文件"), DialogFolder(start),
                                                    tr("数据文件 (*.bin *.hex);;所有文件 (*)"));
  // A cancelled dialog returns an empty path, and the row keeps its file.
  if (path.isEmpty()) return;
  SetInputFile(row, path);
  // Choosing a file also enables its row.
  rows_[std::size_t(row)].enable->setChecked(true);
}

}  // namespace korvato
