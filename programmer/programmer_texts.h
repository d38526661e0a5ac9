#pragma once
// The programmer core's words for the user (the checks of a job's inputs,
// the generation's log lines, the device file's script errors), each with
// its arguments, in one place; the windows' catalogue translates them
// (base/ui_text.h). The generated Lua and the status file are no window
// text: they keep the instrument's language.
#include <cstdint>
#include <string>

namespace korvato {

struct ProgrammerTexts {
  // The device file `file` left the global `name` unset or of another type
  // than the window needs (a number or a text).
  static std::string ScriptError(const std::string& name, const std::string& file, bool number);
  // A device.csv row whose device file may not be read: its device and why.
  static std::string DeviceRowRefused(const std::string& device, const std::string& why);
  // The saved device was not loaded at start: its last load did not end.
  static std::string DeviceNotAutoLoaded(const std::string& file);
  static std::string UnsupportedChipType(const std::string& type);
  // The window's caption of a number box, without its colon, so that a
  // refusal names the field the user sees.
  enum class Field {
    PowerOffTime1,
    PowerOffTime2,
    PowerOffTime3,
    Tvcc,
    ResetDelay,
    SwdDelay,
    SwdDelayMulti,
    ObAddress
  };
  static std::string FieldName(Field field);
  static std::string BadNumber(const std::string& name, const std::string& text);
  static std::string WholeNumberRange(const std::string& name, const std::string& text, int lo, int hi);
  static std::string NotHex(const std::string& name, const std::string& text);
  static std::string TvccOutOfRange(const std::string& text);
  // Data rows are numbered from 1.
  static std::string NoDataFile(int row);
  static std::string BadAddress(int row, const std::string& text);
  static std::string BadAlgorithm(int row, const std::string& text);
  static std::string DataFileReadFailed(int row, const std::string& file);
  static std::string DataFileTooLarge(int row, const std::string& file, uint64_t limit);
  static std::string DataFileUnknownFormat(int row, const std::string& file);
  // The data leave the memory the row's algorithm image programs.
  static std::string DataOutsideFlash(int row, const std::string& file, uint64_t size, uint32_t start,
                                      const std::string& image, uint32_t flashStart, uint64_t flashSize);
  // The row's data could not be checked against its algorithm's memory:
  // the image is not in the application folder, holds no readable record,
  // or the device file gives the variable no path.
  static std::string FlashNotChecked(int row, const std::string& image);
  static std::string FlashRecordMissing(int row, const std::string& image);
  static std::string AlgorithmUnnamed(int row, const std::string& variable);
  static std::string AddressNote(int row, uint32_t fileBase, uint32_t target);
  static std::string SaveFailed();
  // A file of the job that could not be written, and why.
  static std::string SaveFailed(const std::string& path, const std::string& reason);
  static std::string Generated();
  static std::string OutputFolder(const std::string& folder);
  static std::string Succeeded();
  static std::string CopyToInstrument();
};

}  // namespace korvato
