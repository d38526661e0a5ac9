/*
 * Checks the device list read from a CSV file: which rows count, how makers, series and devices
 * are listed from them, and how a chosen device leads to its Lua file. The fixture loads a sample
 * file anew for each test, while some tests parse or write text built on the spot. Listed devices
 * carry a row index, so an entry is of use only together with the database it came from.
 */
#include "programmer/device_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/cp936.h"
#include "job_fixture.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

using Strings = std::vector<std::string>;

class DeviceDbTest : public ::testing::Test {
 protected:
  DeviceDatabase db = DeviceDatabase::Load(test::kFixtures + "/app/device.csv");
};

TEST_F(DeviceDbTest, ListsDistinctValuesInFileOrderWithoutHeaderOrUnterminatedRow) {
  // The remark in brackets is part of the name here, so Nordic and Nordic (北欧) stay two makers,
  // though both lead to the folder Nordic.
  EXPECT_EQ(db.Manufacturers(), (Strings{"ST(意法半导体)", "Nordic", "Nordic (北欧)", "中科芯"}));
  EXPECT_EQ(db.Series("ST(意法半导体)"), (Strings{"STM32F0", "STM8S"}));
  EXPECT_TRUE(db.Series("Last").empty());            // its line has no CR LF
  EXPECT_TRUE(db.Series("厂商").empty());            // header
  EXPECT_TRUE(db.Series("st(意法半导体)").empty());  // exact comparison
}

TEST_F(DeviceDbTest, DuplicateDeviceIsListedOnceWithItsFirstRow) {
  const auto devices = db.Devices("ST(意法半导体)", "STM32F0");
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].device, "STM32F030C8");
  // The Lua file tells which of the duplicate rows was kept.
  EXPECT_EQ(db.Rows()[devices[0].row].luaFile, "STM32F0XX.lua");
  EXPECT_EQ(devices[1].device, "STM32F030F4");
}

TEST_F(DeviceDbTest, FieldsAreCutTo47Characters) {
  const auto devices = db.Devices("Nordic", "nRF51");
  ASSERT_EQ(devices.size(), 1u);
  // 9 + 26 + 1 + 10 + 1 = 47 characters are left, ending at the second underscore after the
  // alphabet.
  EXPECT_EQ(devices[0].device, "nRF51822_ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789_");
  // Characters, not bytes: 48 Chinese characters keep 47 of them.
  std::string wide;
  for (int i = 0; i < 48; ++i) wide += "芯";
  const auto cut = DeviceDatabase::Parse(Utf8ToCp936("h\r\n" + wide + ",s,d,f.lua\r\n"));
  ASSERT_EQ(cut.Rows().size(), 1u);
  // This character takes three bytes in UTF-8, so 47 of them are 141 bytes.
  EXPECT_EQ(cut.Rows()[0].manufacturer, wide.substr(0, 47 * 3));
}

TEST_F(DeviceDbTest, DeviceFolderDropsTheRemark) {
  EXPECT_EQ(ManufacturerFolder("ST(意法半导体)"), "ST");
  EXPECT_EQ(ManufacturerFolder("Nordic (北欧)"), "Nordic");
  // Each bracketed part goes, not just a trailing one.
  EXPECT_EQ(ManufacturerFolder("A(x)B(y)"), "AB");
  EXPECT_EQ(ManufacturerFolder("Plain"), "Plain");
  const auto devices = db.Devices("ST(意法半导体)", "STM32F0");
  EXPECT_EQ(DeviceLuaPath("/opt/app", db.Rows()[devices[0].row]),
            "/opt/app/Programmer/Device/ST/STM32F0/STM32F0XX.lua");
}

TEST_F(DeviceDbTest, ListsFromSavedIndices) {
  const DeviceLists saved = BuildDeviceLists(db, 0, 1, 0);
  EXPECT_EQ(saved.series, (Strings{"STM32F0", "STM8S"}));
  ASSERT_NE(saved.Row(db), nullptr);
  EXPECT_EQ(saved.Row(db)->device, "STM8S003F3");
  // Indices the lists no longer have select the first entries.
  const DeviceLists stale = BuildDeviceLists(db, 7, -1, 99);
  EXPECT_EQ(stale.manufacturer, 0);
  EXPECT_EQ(stale.serial, 0);
  EXPECT_EQ(stale.device, 0);
  EXPECT_EQ(stale.Row(db)->device, "STM32F030C8");
  // An empty database has no first entry to fall back to: the index is -1 and Row gives nullptr.
  const DeviceLists none = BuildDeviceLists(DeviceDatabase{}, 0, 0, 0);
  EXPECT_EQ(none.manufacturer, -1);
  EXPECT_EQ(none.Row(DeviceDatabase{}), nullptr);
}

TEST(DeviceDb, RowLimitAndMissingFile) {
  std::string csv = "header\r\n";
  // Makes 10 004 data rows. The header takes one of the 10 000 places, so D1 to D9999 stay and the
  // last five are dropped.
  for (int i = 1; i < 10005; ++i) csv += "M,S,D" + std::to_string(i) + ",f.lua\r\n";
  const auto db = DeviceDatabase::Parse(csv);
  ASSERT_EQ(db.Rows().size(), 9999u);  // 10 000 rows with the header
  EXPECT_EQ(db.Rows().back().device, "D9999");
  EXPECT_TRUE(DeviceDatabase::Load(test::kFixtures + "/none.csv").Rows().empty());
}

TEST(DeviceDb, FileOf32MegabytesIsNotRead) {
  const test::ScratchDir scratch;
  const std::string path = scratch.file("big_device.csv");
  // One byte below the limit the file is read and its single complete row counts; at the limit
  // itself nothing is read.
  for (const auto size : {kDeviceDbMaxBytes - 1, kDeviceDbMaxBytes}) {
    {
      // The inner block closes the stream before the resize, and trunc drops the long tail left by
      // the previous size.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << "header\r\nM,S,D,f.lua\r\n";
    }
    std::filesystem::resize_file(path, size);  // the rest: NUL bytes, no CR LF
    EXPECT_EQ(DeviceDatabase::Load(path).Rows().size(), size < kDeviceDbMaxBytes ? 1u : 0u) << size;
  }
}

}  // namespace
}  // namespace korvato
