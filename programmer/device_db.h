#pragma once
// device.csv: the device database of the programmer. One row a line, CR LF
// line ends, "," between fields, code page 936; the first row is a header.
// Columns: manufacturer, series, device, device Lua file name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvato {

inline constexpr std::size_t kDeviceFieldChars = 47;
inline constexpr std::size_t kDeviceDbMaxRows = 10000;      // header included
inline constexpr std::size_t kDeviceDbMaxBytes = 33554432;  // this size or more: not read

struct DeviceRow {
  std::string manufacturer;  // UTF-8, as listed (remarks included)
  std::string series;
  std::string device;
  std::string luaFile;
};

struct DeviceEntry {
  std::string device;
  std::size_t row;  // index into rows(): the first row that listed it
};

class DeviceDatabase {
 public:
  // A missing, unreadable or too large file gives an empty database.
  static DeviceDatabase Load(const std::string& path);
  static DeviceDatabase Parse(std::string_view cp936);

  const std::vector<DeviceRow>& Rows() const { return rows_; }

  // Distinct values in file order, exact comparison.
  std::vector<std::string> Manufacturers() const;
  std::vector<std::string> Series(std::string_view manufacturer) const;
  std::vector<DeviceEntry> Devices(std::string_view manufacturer, std::string_view series) const;

 private:
  std::vector<DeviceRow> rows_;
};

// The three lists of the window with their selections, built from saved
// indices (the [Programmer] keys). An index beyond its list selects the
// first entry; an empty list selects -1.
struct DeviceLists {
  std::vector<std::string> manufacturers;
  std::vector<std::string> series;
  std::vector<DeviceEntry> devices;
  int manufacturer = -1;
  int serial = -1;
  int device = -1;
  // The database row of the selected device, or null.
  const DeviceRow* Row(const DeviceDatabase& db) const;
};
DeviceLists BuildDeviceLists(const DeviceDatabase& db, int64_t manufacturer, int64_t serial, int64_t device);

// The manufacturer without its remarks: every "(" … ")" dropped, then the
// spaces around what is left.
std::string ManufacturerFolder(std::string_view manufacturer);

// appDir/Programmer/Device/<manufacturer folder>/<series>/<Lua file>.
std::string DeviceLuaPath(const std::string& appDir, const DeviceRow& row);

struct DeviceFile {
  std::string path;   // canonical, when it may be read
  std::string error;  // else a line naming the row's device and why (UTF-8)
};
// The row's device file, which must be a regular file inside
// appDir/Programmer/Device/ once ".." and links are resolved (the rule
// dofile follows): the columns come from a file made elsewhere.
DeviceFile ConfinedDeviceLuaPath(const std::string& appDir, const DeviceRow& row);

}  // namespace korvato
