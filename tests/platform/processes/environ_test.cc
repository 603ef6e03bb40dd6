/*
 * Tests GetVariable and SpecialFolder, which answer in Windows form. Names match in any case,
 * defaults map to C: paths and the Linux user name, and QORV_ variables override single answers.
 * The constructor unsets every override that the tests use and gives the host TEMP a Linux path,
 * so that the defaults can be told from the host values.
 */
#include "platform/processes/environ.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "tests/platform/scoped_environment.h"

namespace qorv::platform::environ {
namespace {

class EnvironTest : public ::testing::Test {
 protected:
  EnvironTest() {
    for (const char* name : {"QORV_TEMP", "QORV_SYSTEMDRIVE", "QORV_ALLUSERSPROFILE",
                             "QORV_USERNAME", "QORV_CSIDL_5", "QORV_CSIDL_26", "QORV_CSIDL_35"}) {
      environment_.Unset(name);
    }
    // GetVariable must not return this host value.
    environment_.Set("TEMP", "/tmp/linux-temp");
  }

  // The expected user name comes from the password entry of the real user id.
  static std::string LinuxUser() { return getpwuid(getuid())->pw_name; }

  testing::ScopedEnvironment environment_;
};

TEST_F(EnvironTest, AnswersInWindowsForm) {
  const std::string user = LinuxUser();
  EXPECT_EQ(GetVariable("TEMP"), "C:\\windows\\temp");
  EXPECT_EQ(GetVariable("temp"), "C:\\windows\\temp");
  EXPECT_EQ(GetVariable("SystemDrive"), "C:");
  EXPECT_EQ(GetVariable("ALLUSERSPROFILE"), "C:\\ProgramData");
  EXPECT_EQ(GetVariable("USERNAME"), user);
  // PATH has no Windows answer here and comes back empty.
  EXPECT_EQ(GetVariable("PATH"), "");
  EXPECT_EQ(SpecialFolder(kCsidlPersonal), "C:\\users\\" + user + "\\Documents");
  EXPECT_EQ(SpecialFolder(kCsidlAppData), "C:\\users\\" + user + "\\AppData\\Roaming");
  EXPECT_EQ(SpecialFolder(kCsidlCommonAppData), "C:\\ProgramData");
  // A folder number outside the handled ones gives an empty answer.
  EXPECT_EQ(SpecialFolder(99), "");
}

TEST_F(EnvironTest, QorvVariablesOverrideEachAnswer) {
  environment_.Set("QORV_TEMP", "D:\\scratch");
  environment_.Set("QORV_SYSTEMDRIVE", "E:");
  environment_.Set("QORV_ALLUSERSPROFILE", "E:\\All");
  environment_.Set("QORV_USERNAME", "anna");
  environment_.Set("QORV_CSIDL_35", "E:\\Common");
  EXPECT_EQ(GetVariable("TEMP"), "D:\\scratch");
  EXPECT_EQ(GetVariable("SYSTEMDRIVE"), "E:");
  EXPECT_EQ(GetVariable("AllUsersProfile"), "E:\\All");
  EXPECT_EQ(GetVariable("UserName"), "anna");
  EXPECT_EQ(SpecialFolder(kCsidlAppData), "C:\\users\\anna\\AppData\\Roaming");
  EXPECT_EQ(SpecialFolder(kCsidlCommonAppData), "E:\\Common");
  // A folder override replaces the whole AppData path, user name included.
  environment_.Set("QORV_CSIDL_26", "F:\\Roaming");
  EXPECT_EQ(SpecialFolder(kCsidlAppData), "F:\\Roaming");
}

}  // namespace
}  // namespace qorv::platform::environ
