/*
 * Checks how the programmer window's choices are read from and written to the [Programmer] section
 * of an INI file. One test parses bytes as a Windows program would leave them; the other saves to
 * disk, loads the file again and compares. The numbered keys count from one and the arrays from
 * zero, so DataAddress3 belongs to index 2.
 */
#include "base/programmer_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/cp936.h"
#include "job_fixture.h"
#include "scratch_dir.h"

namespace korvato {
namespace {

// Missing keys read as empty text or 0, as Serial shows here. Addresses may be decimal or
// hexadecimal: 134217728 is 0x08000000.
TEST(ProgrammerSettings, ReadsDefaultsAndWindowsValues) {
  IniFile ini;
  EXPECT_EQ(ReadProgrammerSettings(ini).outputFileName, "");
  const std::string text =
      "[Main]\r\nPort=3\r\n[Programmer]\r\nManufacturer=2\r\nDevice=5\r\n"
      "InputDataFile3=" +
      Utf8ToCp936("D:\\固件\\app.hex") +
      "\r\n"
      "DataAddress3=134217728\r\nDataAddress4=0x08010000\r\n"
      "OutputFolder=Programmer\\User\r\n";
  ini.LoadBytes(text);
  const ProgrammerSettings s = ReadProgrammerSettings(ini);
  EXPECT_EQ(s.manufacturer, 2);
  EXPECT_EQ(s.serial, 0);
  EXPECT_EQ(s.device, 5);
  EXPECT_EQ(s.inputDataFile[2], "D:\\固件\\app.hex");
  EXPECT_EQ(s.dataAddress[2], 134217728);
  EXPECT_EQ(s.dataAddress[3], 0x08010000);
  EXPECT_EQ(s.dataAddress[0], 0);
  EXPECT_EQ(s.outputFolder, "Programmer\\User");
}

TEST(ProgrammerSettings, WriteAndReadBackKeepingOtherSections) {
  const test::ScratchDir scratch;
  const std::string path = scratch.file("app.ini");
  { std::ofstream(path) << "[Main]\nPort=3\n"; }
  ProgrammerSettings s;
  s.manufacturer = 1;
  s.serial = 2;
  s.device = 3;
  // Index 9 is stored under key number 10, which also tests a number of two digits.
  s.inputDataFile[9] = "/home/用户/fw.bin";
  s.outputDataFile[9] = "fw.bin";
  // Above the signed 32-bit range, so a narrower type on the way would bring it back negative.
  s.dataAddress[9] = 0x90000000;
  s.outputFolder = "out";
  s.outputFileName = "demo_STM32F030C8";
  {
    // The writer goes out of scope before the file is loaded again, so the values below can only
    // come from disk.
    IniFile ini;
    ASSERT_TRUE(ini.Load(QString::fromStdString(path)));
    WriteProgrammerSettings(ini, s);
    ASSERT_TRUE(ini.Save(QString::fromStdString(path), IniFile::Encoding::kCp936));
  }
  IniFile back;
  ASSERT_TRUE(back.Load(QString::fromStdString(path)));
  EXPECT_EQ(back.Text("Main", "Port"), "3");
  EXPECT_EQ(back.Text("Programmer", "DataAddress10"), "2415919104");  // decimal
  const ProgrammerSettings r = ReadProgrammerSettings(back);
  EXPECT_EQ(r.manufacturer, 1);
  EXPECT_EQ(r.serial, 2);
  EXPECT_EQ(r.device, 3);
  // Whole arrays are compared, so the slots left unset must come back as their defaults.
  EXPECT_EQ(r.inputDataFile, s.inputDataFile);
  EXPECT_EQ(r.outputDataFile, s.outputDataFile);
  EXPECT_EQ(r.dataAddress, s.dataAddress);
  EXPECT_EQ(r.outputFolder, "out");
  EXPECT_EQ(r.outputFileName, "demo_STM32F030C8");
  // Replaced whole: no temporary file left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace korvato
