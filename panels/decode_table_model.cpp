/*
 * Maps one flat row number onto annotations that stay in a list of decoder outcomes. Show()
 * borrows the list and builds an index of first rows; cell reads go through At(), which searches
 * that index. The list must therefore outlive its display and keep its annotation counts until the
 * next Show().
 */
#include "decode_table_model.h"

#include <algorithm>

namespace korvato {

void DecodeTableModel::Show(const std::vector<decode::DecodeOutcome>* outcomes) {
  beginResetModel();
  outcomes_ = outcomes;
  firstRow_.clear();
  rows_ = 0;
  for (const auto& o : *outcomes_) {
    // Running total before this outcome: sizes 3, 0 and 2 give 0, 3, 3 and five rows.
    firstRow_.push_back(rows_);
    rows_ += int(o.annotations.size());
  }
  endResetModel();
}

int DecodeTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DecodeTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

const decode::Annotation* DecodeTableModel::At(int row) const {
  if (!outcomes_ || row < 0 || row >= rows_) return nullptr;
  // The last outcome starting at or before the row owns it. With starts 0, 3, 3, row 3 yields
  // index 2, so the empty outcome 1 is passed over.
  const size_t o = size_t(std::upper_bound(firstRow_.begin(), firstRow_.end(), row) - firstRow_.begin()) - 1;
  return &(*outcomes_)[o].annotations[size_t(row - firstRow_[o])];
}

QVariant DecodeTableModel::data(const QModelIndex& index, int role) const {
  const decode::Annotation* a = At(index.row());
  if (!a || role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return QString::number(a->startS, 'g', 9);
    case 1:
      return QString::number(a->endS, 'g', 9);
    case 2:
      return QString::fromStdString(a->decoder);
    case 3:
      return QString::fromStdString(a->row);
    case 4:
      // toUpper() also raises the prefix, hence the replace: 0xab goes through 0XAB to 0xAB, and 5
      // shows as 0x05.
      return a->value ? QStringLiteral("0x%1")
                            .arg(qulonglong(*a->value), 2, 16, QLatin1Char('0'))
                            .toUpper()
                            .replace(QLatin1String("0X"), QLatin1String("0x"))
                      : QString();
    default:
      return QString::fromStdString(a->texts.front());
  }
}

QVariant DecodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case 0:
      return tr("开始 (s)");
    case 1:
      return tr("结束 (s)");
    case 2:
      return tr("解码器");
    case 3:
      return tr("行");
    case 4:
      return tr("值");
    default:
      return tr("内容");
  }
}

}  // namespace korvato
