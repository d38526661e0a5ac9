/*
 * Reads the device list, narrows it to the window's three selections and derives the path of a
 * device's Lua file. Load passes the bytes to Parse, which converts them to UTF-8 and fills rows_
 * in file order. BuildDeviceLists then works downwards, since the chosen manufacturer decides the
 * series and both decide the devices. A DeviceEntry carries an index into rows_, so lists must be
 * used with the database they were built from.
 */
#include "programmer/device_db.h"

#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "base/bounded_file.h"
#include "base/cp936.h"
#include "lua/confined_path.h"
#include "programmer/programmer_texts.h"

namespace korvato {
namespace {

// The first `maxChars` characters of UTF-8 text.
std::string_view FirstChars(std::string_view s, std::size_t maxChars) {
  // Characters are counted at their lead bytes, so a cut never splits one. With maxChars 2, "a最b"
  // counts "a" and "最", skips two continuation bytes and stops at "b", returning the first four
  // bytes.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == maxChars) return s.substr(0, i);
    ++chars;
  }
  return s;
}

// Missing columns stay empty and columns after the fourth are ignored. Quotes have no special
// meaning: a comma always separates.
DeviceRow SplitRow(std::string_view line) {
  DeviceRow row;
  std::string* fields[] = {&row.manufacturer, &row.series, &row.device, &row.luaFile};
  std::size_t start = 0;
  for (std::string* field : fields) {
    if (start > line.size()) break;
    const std::size_t comma = line.find(',', start);
    const std::string_view value =
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    *field = std::string(FirstChars(value, kDeviceFieldChars));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return row;
}

}  // namespace

DeviceDatabase DeviceDatabase::Load(const std::string& path) {
  // Parse refuses kDeviceDbMaxBytes itself, so the largest size to read is one byte less.
  const BoundedFile file = ReadBoundedFile(path, kDeviceDbMaxBytes - 1);
  if (file.status != FileRead::Ok) return {};
  return Parse(file.bytes);
}

DeviceDatabase DeviceDatabase::Parse(std::string_view cp936) {
  DeviceDatabase db;
  if (cp936.size() >= kDeviceDbMaxBytes) return db;
  // CR, LF and "," never occur inside a GBK character, so the whole file can
  // be converted first and split afterwards.
  const std::string text = Cp936ToUtf8(cp936);
  std::string_view rest(text);
  std::size_t lineNo = 0;
  for (;;) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) break;  // text after the last CR LF is no row
    // Header and blank lines count too, so a full file yields at most kDeviceDbMaxRows - 1 rows.
    if (++lineNo > kDeviceDbMaxRows) break;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    if (lineNo == 1 || line.empty()) continue;  // header; blank lines list nothing
    db.rows_.push_back(SplitRow(line));
  }
  return db;
}

std::vector<std::string> DeviceDatabase::Manufacturers() const {
  std::vector<std::string> out;
  // The views point into rows_, which does not change here; views into `out` could dangle when it
  // grows.
  std::unordered_set<std::string_view> seen;
  for (const DeviceRow& r : rows_)
    if (seen.insert(r.manufacturer).second) out.push_back(r.manufacturer);
  return out;
}

std::vector<std::string> DeviceDatabase::Series(std::string_view manufacturer) const {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> seen;
  for (const DeviceRow& r : rows_)
    if (r.manufacturer == manufacturer && seen.insert(r.series).second) out.push_back(r.series);
  return out;
}

std::vector<DeviceEntry> DeviceDatabase::Devices(std::string_view manufacturer, std::string_view series) const {
  std::vector<DeviceEntry> out;
  std::unordered_set<std::string_view> seen;
  // The index is kept because a device name alone need not identify a row: it may recur under
  // another manufacturer or series.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const DeviceRow& r = rows_[i];
    if (r.manufacturer == manufacturer && r.series == series && seen.insert(r.device).second)
      out.push_back({r.device, i});
  }
  return out;
}

namespace {
// For a list of three, a saved 2 stays 2, while 3 or -1 becomes 0. The sign is tested before the
// cast, which would turn a negative number into a huge one.
int Pick(int64_t saved, std::size_t size) {
  if (size == 0) return -1;
  return saved >= 0 && uint64_t(saved) < size ? int(saved) : 0;
}
}  // namespace

DeviceLists BuildDeviceLists(const DeviceDatabase& db, int64_t manufacturer, int64_t serial, int64_t device) {
  DeviceLists lists;
  lists.manufacturers = db.Manufacturers();
  lists.manufacturer = Pick(manufacturer, lists.manufacturers.size());
  // With nothing selected here the lower lists stay empty and their selections stay -1.
  if (lists.manufacturer < 0) return lists;
  const std::string& maker = lists.manufacturers[std::size_t(lists.manufacturer)];
  lists.series = db.Series(maker);
  lists.serial = Pick(serial, lists.series.size());
  if (lists.serial < 0) return lists;
  lists.devices = db.Devices(maker, lists.series[std::size_t(lists.serial)]);
  lists.device = Pick(device, lists.devices.size());
  return lists;
}

// The pointer leads into the rows of `db` and is good only while that database lives unchanged.
const DeviceRow* DeviceLists::Row(const DeviceDatabase& db) const {
  if (device < 0) return nullptr;
  return &db.Rows()[devices[std::size_t(device)].row];
}

// "ST (x) " first becomes "ST" with two spaces and is then trimmed to "ST". The first ")" ends a
// remark, and an unclosed "(" drops the rest. Comparing bytes is enough, since UTF-8 never uses
// ASCII values inside a longer character.
std::string ManufacturerFolder(std::string_view manufacturer) {
  std::string out;
  bool inRemark = false;
  for (const char c : manufacturer) {
    if (!inRemark && c == '(')
      inRemark = true;
    else if (inRemark && c == ')')
      inRemark = false;
    else if (!inRemark)
      out += c;
  }
  const auto first = out.find_first_not_of(' ');
  // Only spaces or nothing left: the result is empty.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

DeviceFile ConfinedDeviceLuaPath(const std::string& appDir, const DeviceRow& row) {
  const std::string root = appDir + "/Programmer/Device";
  const ConfinedPath where =
      ResolveConfined(root, root, ManufacturerFolder(row.manufacturer) + "/" + row.series + "/" + row.luaFile);
  // Exactly one of path and error is filled for the caller to tell the outcomes apart.
  if (!where.error.empty()) return {{}, ProgrammerTexts::DeviceRowRefused(row.device, where.error)};
  return {where.path, {}};
}

// Joins the text only, without looking at the disk; ConfinedDeviceLuaPath is the one that resolves
// the path.
std::string DeviceLuaPath(const std::string& appDir, const DeviceRow& row) {
  return appDir + "/Programmer/Device/" + ManufacturerFolder(row.manufacturer) + "/" + row.series + "/" + row.luaFile;
}

}  // namespace korvato
