/*
 * Turns the window's inputs into a job folder holding data files, a Lua script and a text status
 * file. Inputs, output name, data files, their fit in flash and the script are all settled in
 * memory first; only then is the folder created, each file staged, and the whole set committed in
 * one loop. The images array, indexed by row, carries bytes and output names through these steps,
 * while rowOfName decides which row writes a name that several rows share. Failures leave through
 * one helper that logs the message and returns it.
 */
#include "programmer/job_output.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <map>
#include <vector>

#include "base/atomic_file.h"
#include "base/cp936.h"
#include "base/numbers.h"
#include "programmer/data_file.h"
#include "programmer/flash_fit.h"
#include "programmer/programmer_texts.h"

namespace korvato {
namespace {

std::string Md5Hex(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5)
      .toHex()
      .toStdString();
}

// The name is joined straight onto the output folder, so separators and the two dot names are
// refused: they would lead to another folder.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string FileLine(const std::string& label, const std::string& name, const std::string& bytes) {
  return label + name + "  大小: " + std::to_string(bytes.size()) + "  MD5: " + Md5Hex(bytes);
}

// A refusal when the row's data leave its algorithm's memory; a note in the
// log when that could not be checked.
std::string CheckRowFits(const JobInputs& in, int i, uint64_t size, LineSink& log) {
  // An empty return means the row may go on, even when the check could not be made and only a log
  // line was added. Messages number rows from 1, the array from 0.
  const JobDataRow& row = in.rows[std::size_t(i)];
  const FlashFit fit = CheckFlashFit(in, row, size);
  switch (fit.kind) {
    case FlashFitKind::Fits:
      break;
    case FlashFitKind::OutOfRange:
      return ProgrammerTexts::DataOutsideFlash(i + 1, row.inputFile, size, ParseAddress(row.address).value_or(0),
                                               fit.image, fit.record.address, fit.record.size);
    case FlashFitKind::NoImage:
      log.AddLine(ProgrammerTexts::FlashNotChecked(i + 1, fit.image));
      break;
    case FlashFitKind::NoRecord:
      log.AddLine(ProgrammerTexts::FlashRecordMissing(i + 1, fit.image));
      break;
    case FlashFitKind::Unnamed:
      log.AddLine(ProgrammerTexts::AlgorithmUnnamed(i + 1, fit.image));
      break;
  }
  return {};
}

// The message is logged before it is moved into the outcome; the other way round the log would get
// a moved-from string. Fields already filled in, such as data file names, are returned along with
// the error.
JobOutcome Fail(JobOutcome outcome, LineSink& log, std::string message) {
  log.AddLine(message);
  outcome.error = std::move(message);
  return outcome;
}

}  // namespace

JobOutcome GenerateJob(const JobInputs& in, const std::string& outputDir, const std::string& outputName, LineSink& log,
                       const std::string& timestamp) {
  JobOutcome outcome;
  if (std::string error = CheckJobInputs(in); !error.empty()) return Fail(std::move(outcome), log, std::move(error));
  // Checked before any data file is loaded, because the name becomes part of both the .lua and the
  // .txt path.
  if (!IsPlainFileName(outputName)) return Fail(std::move(outcome), log, ProgrammerTexts::SaveFailed());

  // Read and convert every data file before anything is written.
  std::array<DataImage, kDataRows> images;
  std::map<std::string, int> rowOfName;  // output name → the row that owns it
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    const std::string n = std::to_string(i + 1);
    DataImage& image = images[std::size_t(i)];
    image = LoadDataFile(row.inputFile);
    switch (image.status) {
      case DataFileStatus::ReadFailed:
        return Fail(std::move(outcome), log, ProgrammerTexts::DataFileReadFailed(i + 1, row.inputFile));
      case DataFileStatus::TooLarge:
        return Fail(std::move(outcome), log, ProgrammerTexts::DataFileTooLarge(i + 1, row.inputFile, kDataFileLimit));
      case DataFileStatus::UnknownFormat:
        return Fail(std::move(outcome), log, ProgrammerTexts::DataFileUnknownFormat(i + 1, row.inputFile));
      case DataFileStatus::Ok:
        break;
    }
    // The size compared is that of the loaded image, which is what gets written, not that of the
    // source file on disk.
    if (std::string refusal = CheckRowFits(in, i, image.bytes.size(), log); !refusal.empty())
      return Fail(std::move(outcome), log, std::move(refusal));
    // Two different files of the same name would overwrite each other.
    auto [it, inserted] = rowOfName.emplace(image.outputName, i);
    // emplace keeps an existing entry, so the iterator points at the first row with this name.
    // Equal bytes let both rows share one file; different bytes force a rename.
    if (!inserted && images[std::size_t(it->second)].bytes != image.bytes) {
      const auto dot = image.outputName.rfind('.');
      // The row number goes before the last dot: if row 2 brings a different app.bin, it becomes
      // app_2.bin. The new name is then registered with this row as owner, or the write loop below
      // would skip it.
      image.outputName = image.outputName.substr(0, dot) + "_" + n + image.outputName.substr(dot);
      rowOfName.emplace(image.outputName, i);
    }
    outcome.outputDataFiles[std::size_t(i)] = image.outputName;
    // The script programs at the row's address, so a different base address in the hex file only
    // earns a note. Dereferencing the parsed address is sound because CheckJobInputs has already
    // refused enabled rows whose address does not parse.
    if (image.fromHex && image.baseAddress != ParseAddress(row.address)) {
      log.AddLine(
          ProgrammerTexts::AddressNote(i + 1, uint32_t(image.baseAddress), uint32_t(*ParseAddress(row.address))));
    }
  }

  // This must follow the loop above, since the task list needs the data file names after any
  // renaming.
  const JobScript script = BuildJobScript(in, outcome.outputDataFiles);
  if (!script.error.empty()) return Fail(std::move(outcome), log, script.error);

  const QString dirPath = QString::fromStdString(outputDir);
  // The folder is created only here, so a refused input leaves no empty folder behind.
  if (outputDir.empty() || !QDir().mkpath(dirPath)) return Fail(std::move(outcome), log, ProgrammerTexts::SaveFailed());
  const std::string dir = QDir(dirPath).absolutePath().toStdString() + "/";

  // Every file is written and synced before any is renamed into place: a
  // disk that fills up half-way keeps the folder's older job whole.
  std::vector<StagedFile> staged;
  const auto stage = [&staged](const std::string& path, const std::string& bytes) {
    // Staged files stay in this list until the commit loop; a failed write returns before any of
    // them is committed.
    staged.emplace_back(QString::fromStdString(path));
    return staged.back().Write(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  };
  const auto writeFailed = [&](const std::string& path, const WriteResult& r) {
    return Fail(std::move(outcome), log, ProgrammerTexts::SaveFailed(path, r.reason.toStdString()));
  };
  for (int i = 0; i < kDataRows; ++i) {
    const DataImage& image = images[std::size_t(i)];
    // Testing enabled first keeps the map lookup from adding an empty name for disabled rows. When
    // rows 1 and 3 share identical data, only row 1 writes the file.
    if (!in.rows[std::size_t(i)].enabled || rowOfName[image.outputName] != i) continue;
    if (const WriteResult r = stage(dir + image.outputName, image.bytes); !r) return writeFailed(dir + image.outputName, r);
  }
  outcome.scriptPath = dir + outputName + ".lua";
  if (const WriteResult r = stage(outcome.scriptPath, script.bytes); !r) return writeFailed(outcome.scriptPath, r);

  // What a production line keeps of what it loaded.
  const std::string when =
      timestamp.empty() ? QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString() : timestamp;
  std::string status;
  // Text is built in UTF-8 and converted line by line to code page 936, the encoding the script
  // uses as well.
  auto line = [&](const std::string& text) { status += Utf8ToCp936(text) + "\r\n"; };
  line("器件: " + in.manufacturer + " / " + in.series + " / " + in.device);
  line("接口: " + in.chipType);
  line("时间: " + when);
  // Sizes and checksums come from the bytes in memory that were staged, not from reading the files
  // back.
  line(FileLine("脚本: ", outputName + ".lua", script.bytes));
  for (int i = 0; i < kDataRows; ++i) {
    if (!in.rows[std::size_t(i)].enabled) continue;
    const DataImage& image = images[std::size_t(i)];
    line(FileLine("数据文件 #" + std::to_string(i + 1) + ": ", image.outputName, image.bytes));
  }
  // The images the job loads on the instrument, which the transfer does not send.
  for (int i = 0; i < kDataRows; ++i) {
    const JobDataRow& row = in.rows[std::size_t(i)];
    if (!row.enabled) continue;
    if (const auto path = AlgorithmImagePath(in, row)) line("算法文件 #" + std::to_string(i + 1) + ": " + *path);
  }
  outcome.statusPath = dir + outputName + ".txt";
  if (const WriteResult r = stage(outcome.statusPath, status); !r) return writeFailed(outcome.statusPath, r);
  // Commits follow the staging order of data files, script and status, so a new script does not
  // appear before the data files it names.
  for (StagedFile& f : staged)
    if (const WriteResult r = f.Commit(); !r) return writeFailed(f.Path().toStdString(), r);

  log.AddLine(ProgrammerTexts::Generated());
  log.AddLine(ProgrammerTexts::OutputFolder(outputDir));
  log.AddLine(ProgrammerTexts::Succeeded());
  log.AddLine(ProgrammerTexts::CopyToInstrument());
  // This is the only place that sets ok; every earlier return leaves it false.
  outcome.ok = true;
  return outcome;
}

}  // namespace korvato
