#pragma once
// The decoders' annotations as a table: start, end, decoder, row, value,
// text; read straight from the runs, so a capture's thousands of
// annotations cost no items.
#include <QAbstractTableModel>
#include <vector>

#include "decode/decode_run.h"

namespace korvato {

class DecodeTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void Show(const std::vector<decode::DecodeOutcome>* outcomes);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const decode::Annotation* At(int row) const;
  const std::vector<decode::DecodeOutcome>* outcomes_ = nullptr;
  std::vector<int> firstRow_;  // of each outcome
  int rows_ = 0;
};

}  // namespace korvato
