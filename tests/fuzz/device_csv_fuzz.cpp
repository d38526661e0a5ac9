// The device database reader over arbitrary device.csv bytes, and the three
// lists built from it with saved indices.
//
// Input: manufacturer, series and device index (one signed byte each), then
// the file's bytes.
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "programmer/device_db.h"

namespace {

using namespace korvato;
using korvato::fuzz::ValidUtf8;

FUZZ_UNTRACED size_t Chars(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Rows the file lists, counted on its raw bytes: lines ended by CR LF, not
// the header, not blank. CR, LF and "," are never part of a GBK character,
// so converting the text must not change this.
FUZZ_UNTRACED size_t RowsListed(std::string_view raw) {
  size_t rows = 0, line = 0;
  for (;;) {
    const size_t end = raw.find("\r\n");
    if (end == std::string_view::npos || ++line > kDeviceDbMaxRows) break;
    if (line > 1 && end > 0) ++rows;
    raw.remove_prefix(end + 2);
  }
  return rows;
}

FUZZ_UNTRACED void CheckField(const std::string& f) {
  FUZZ_CHECK(ValidUtf8(f));
  FUZZ_CHECK(Chars(f) <= kDeviceFieldChars);
  FUZZ_CHECK(f.find(',') == std::string::npos && f.find("\r\n") == std::string::npos);
}

// A device listed twice is offered once, with the first row that lists it.
FUZZ_UNTRACED bool FirstRow(const DeviceDatabase& db, const DeviceEntry& e) {
  const DeviceRow& r = db.Rows()[e.row];
  for (size_t i = 0; i < e.row; ++i) {
    const DeviceRow& o = db.Rows()[i];
    if (o.manufacturer == r.manufacturer && o.series == r.series && o.device == r.device) return false;
  }
  return true;
}

template <typename T>
void CheckSelection(const std::vector<T>& list, int selected) {
  FUZZ_CHECK(list.empty() ? selected == -1 : selected >= 0 && size_t(selected) < list.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int64_t manufacturer = int8_t(in.U8()), serial = int8_t(in.U8()), device = int8_t(in.U8());
  const auto rest = in.Rest();
  const std::string_view raw(reinterpret_cast<const char*>(rest.data()), rest.size());
  const DeviceDatabase db = DeviceDatabase::Parse(raw);

  FUZZ_CHECK(db.Rows().size() == RowsListed(raw));
  for (const DeviceRow& r : db.Rows()) {
    CheckField(r.manufacturer);
    CheckField(r.series);
    CheckField(r.device);
    CheckField(r.luaFile);
    FUZZ_CHECK(ValidUtf8(ManufacturerFolder(r.manufacturer)));
  }
  const auto makers = db.Manufacturers();
  FUZZ_CHECK(std::set<std::string>(makers.begin(), makers.end()).size() == makers.size());

  const DeviceLists lists = BuildDeviceLists(db, manufacturer, serial, device);
  CheckSelection(lists.manufacturers, lists.manufacturer);
  CheckSelection(lists.series, lists.serial);
  CheckSelection(lists.devices, lists.device);
  for (const DeviceEntry& e : lists.devices) {
    FUZZ_CHECK(e.row < db.Rows().size());
    const DeviceRow& r = db.Rows()[e.row];
    FUZZ_CHECK(r.device == e.device && r.manufacturer == lists.manufacturers[size_t(lists.manufacturer)] &&
               r.series == lists.series[size_t(lists.serial)]);
    FUZZ_CHECK(FirstRow(db, e));
  }
  const DeviceRow* row = lists.Row(db);
  FUZZ_CHECK((row != nullptr) == (lists.device >= 0));
  if (row) FUZZ_CHECK(ValidUtf8(DeviceLuaPath("/app", *row)));
  return 0;
}
