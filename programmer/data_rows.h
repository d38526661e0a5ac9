#pragma once
// The ten data-file rows of the programmer window: enable box, data file
// (chosen with a file dialog; the box shows its name, the row keeps the full
// path), target address, algorithm box (its items come from the device
// file; a quoted instrument path may be typed instead) and whole-chip erase.
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "base/programmer_settings.h"
#include "programmer/job_script.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvato {

class DataRows : public QWidget {
  Q_OBJECT
 public:
  explicit DataRows(QWidget* parent = nullptr);

  // Rows count from 0 here; their controls are numbered from 1.
  JobDataRow Row(int row) const;
  QString InputFile(int row) const { return paths_[std::size_t(row)]; }
  void SetInputFile(int row, const QString& path);
  QString AddressText(int row) const;
  void SetAddress(int row, const QString& text);
  void SetEnabled(int row, bool on);
  void SetEraseChip(int row, bool on);
  // All ten boxes get the same items and select the first.
  void SetAlgorithms(const std::vector<std::string>& names);

 public slots:
  // The "..." button of a row: the file dialog for .bin and .hex files.
  void ButtonDataFileClick();

 private:
  struct Controls {
    QCheckBox* enable = nullptr;
    QLineEdit* file = nullptr;
    QPushButton* browse = nullptr;
    QLineEdit* address = nullptr;
    QComboBox* algorithm = nullptr;
    QCheckBox* erase = nullptr;
  };
  std::array<Controls, kDataRows> rows_;
  std::array<QString, kDataRows> paths_;
};

}  // namespace korvato
