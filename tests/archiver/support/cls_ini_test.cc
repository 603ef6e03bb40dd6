/*
 * Tests clsIni, which reads and writes keys of a settings file named by a Windows path that maps
 * into a scratch prefix. The tests cover defaults when the file is missing, sharing between
 * instances whose file, section and key names differ only in case, the 1023-character cut on read,
 * and a write into a missing folder that fails without any error.
 */
#include "archiver/support/cls_ini.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan {
namespace {

class ClsIniTest : public ::testing::Test {
 protected:
  // Every test uses this Windows path; HostIni() is where that path lands on the host, under the
  // prefix's drive C.
  ClsIniTest() { ini_.set_filename("C:\\Plugins\\Carrovan.ini"); }
  std::filesystem::path HostIni() const { return prefix_.drive_c() / "Plugins" / "Carrovan.ini"; }

  testing::ScratchPrefix prefix_;
  clsIni ini_;
};

TEST_F(ClsIniTest, WithoutAFileEveryReadGivesItsDefault) {
  std::filesystem::create_directories(prefix_.drive_c() / "Plugins");
  EXPECT_EQ(ini_.filename(), "C:\\Plugins\\Carrovan.ini");
  EXPECT_EQ(ini_.GetIni("Settings", "preferred_fileformat", "bzip2"), "bzip2");
  EXPECT_EQ(ini_.GetIni("Paths", "zip", ""), "");
}

TEST_F(ClsIniTest, SavedValuesAreSeenByOtherInstances) {
  std::filesystem::create_directories(prefix_.drive_c() / "Plugins");
  // The expected bytes show sections in the order they were first written and CRLF line ends; an
  // empty string is stored as an empty value.
  ini_.SaveIni("Settings", "export_music", 1);
  ini_.SaveIni("Paths", "zip", "");
  EXPECT_EQ(prefix_.Read(HostIni()), "[Settings]\r\nexport_music=1\r\n[Paths]\r\nzip=\r\n");
  clsIni other;
  // The file name, the section and the key are all matched without regard to case.
  other.set_filename("c:\\plugins\\CARROVAN.INI");
  EXPECT_EQ(other.GetIni("settings", "EXPORT_MUSIC", "0"), "1");
  EXPECT_EQ(other.GetIni("Paths", "zip", "C:\\zip.exe"), "");
  other.SaveIni("Settings", "export_music", 0);
  EXPECT_EQ(ini_.GetIni("Settings", "export_music", "1"), "0");
}

TEST_F(ClsIniTest, LongValuesComeBackCutTo1023Characters) {
  std::filesystem::create_directories(prefix_.drive_c() / "Plugins");
  std::string long_value;
  // Builds 1100 characters that alternate a two-byte ä with x. The 1023 characters kept on read
  // start with ä, so 512 of them are ä, which gives 1023 + 512 = 1535 bytes.
  for (int i = 0; i < 1100; ++i) long_value += (i % 2 == 0) ? "ä" : "x";
  ini_.SaveIni("Paths", "bsdtar", long_value);
  std::string read = ini_.GetIni("Paths", "bsdtar", "");
  EXPECT_EQ(read.size(), 1023u + 512u);  // 512 two-byte umlauts among the 1023 characters
  EXPECT_EQ(long_value.substr(0, read.size()), read);
}

TEST_F(ClsIniTest, AFailedWriteGoesUnreported) {
  // The Plugins folder is never created, so the write has nowhere to go; SaveIni throws nothing
  // and the file never appears.
  ini_.SaveIni("Settings", "export_music", 1);
  EXPECT_FALSE(std::filesystem::exists(prefix_.drive_c() / "Plugins"));
  EXPECT_EQ(ini_.GetIni("Settings", "export_music", "default"), "default");
}

}  // namespace
}  // namespace qorv::carrovan
