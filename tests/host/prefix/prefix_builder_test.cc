/*
 * Tests PrefixBuilder, which takes an InstallablePrograms list and lays out a prefix. That layout
 * covers the drive folders, the dosdevices links, the Windows folders and special folders,
 * plug-ins, cmd.exe, and zip.exe or links to the machine's tools. It also covers shared libraries
 * beside the programs and the user settings file. The fixture writes small text files into the
 * work folder in place of built programs, so each installed copy can be compared with its source
 * byte for byte. Build returns the names of the plug-ins it installed. The last test uses the real
 * build output and traces what the loader resolves for the prefix's cmd.exe.
 */
#include "host/prefix/prefix_builder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "host/prefix/built_programs.h"
#include "host/prefix/host_layout.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/zip/utf8_name_flags.h"
#include "tests/host/host_test_support.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;

class PrefixBuilderTest : public PrefixTest {
 protected:
  // Two plug-in files, a stand-in cmd.exe and zip.exe, made for the test, and one missing
  // plug-in.
  InstallablePrograms Programs() const {
    // Each file holds "built <name>", so a test can tell which source an installed copy came from.
    for (const char* name : {"Alpha.dll", "Beta.dll", "cmd.exe", "libshared.so"}) {
      std::ofstream(work() / name) << "built " << name;
    }
    WriteZip("built");
    for (const char* program : {"cmd.exe", "zip.exe"}) {
      // The builder is expected to keep these execute bits on the copies it installs.
      fs::permissions(work() / program, fs::perms::owner_exec, fs::perm_options::add);
    }
    // Missing.dll sits between the two written plug-ins to show that a missing entry is skipped
    // without dropping the ones after it.
    return {{work() / "Alpha.dll", work() / "Missing.dll", work() / "Beta.dll"},
            work() / "cmd.exe",
            {work() / "libshared.so"},
            work() / "zip.exe"};
  }

  // A zip.exe of the build, named as the stand-in names itself.
  void WriteZip(const std::string& kind) const {
    std::ofstream(work() / "zip.exe") << kind << " " << platform::zip::kStandInName;
  }

  static fs::path Host(std::string_view windows_path) {
    // Turns a Windows path such as C:\windows\system32\cmd.exe into the host path that
    // std::filesystem checks in these tests.
    return platform::winpath::ToHost(windows_path);
  }
};

TEST_F(PrefixBuilderTest, LaysOutTheDrivesAndTheWindowsFolders) {
  PrefixBuilder(Programs()).Build();
  EXPECT_TRUE(fs::is_directory(prefix() / "drive_c"));
  // z: must resolve to the host's root and c: to drive_c, compared after canonical follows the
  // links.
  EXPECT_EQ(fs::canonical(prefix() / "dosdevices" / "z:"), fs::path("/"));
  EXPECT_EQ(fs::canonical(prefix() / "dosdevices" / "c:"), fs::canonical(prefix() / "drive_c"));
  for (const char* folder :
       {"Program Files/Quorvane/Plugins", "Program Files/Quorvane/Devices",
        "Program Files/Quorvane/Devices/Icons", "Program Files/Quorvane/Devices/Images",
        "Program Files/Quorvane/Resources/Stage Images", "Program Files/GnuWin32/bin",
        "windows/system32", "windows/temp", "ProgramData"}) {
    EXPECT_TRUE(fs::is_directory(prefix() / "drive_c" / folder)) << folder;
  }
  namespace env = platform::environ;
  for (int csidl : {env::kCsidlPersonal, env::kCsidlAppData}) {
    const fs::path folder = Host(env::SpecialFolder(csidl));
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // The trailing "/" keeps a sibling such as users2 from passing the prefix match.
    EXPECT_TRUE(folder.string().starts_with((prefix() / "drive_c" / "users").string() + "/"))
        << folder;
  }
}

TEST_F(PrefixBuilderTest, InstallsTheBuiltProgramsAndSkipsMissingOnes) {
  const std::vector<std::string> installed = PrefixBuilder(Programs()).Build();
  // Missing.dll is left out, and the other two come back in their input order.
  EXPECT_THAT(installed, ::testing::ElementsAre("Alpha.dll", "Beta.dll"));
  EXPECT_EQ(ReadWindowsFile(PluginFile("Alpha")), "built Alpha.dll");
  EXPECT_EQ(ReadWindowsFile(PluginFile("Beta")), "built Beta.dll");
  EXPECT_FALSE(fs::exists(Host(PluginFile("Missing"))));
  const fs::path cmd = Host("C:\\windows\\system32\\cmd.exe");
  EXPECT_EQ(ReadHostFile(cmd), "built cmd.exe");
  EXPECT_NE(fs::status(cmd).permissions() & fs::perms::owner_exec, fs::perms::none);
  const fs::path zip = Host(Join(kToolFolder, "zip.exe"));
  EXPECT_FALSE(fs::is_symlink(zip));
  EXPECT_EQ(ReadHostFile(zip), "built " + std::string(platform::zip::kStandInName));
  EXPECT_NE(fs::status(zip).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The shared library is expected beside the programs in each of the three program folders.
  for (const char* beside :
       {"Program Files/Quorvane/Plugins", "windows/system32", "Program Files/GnuWin32/bin"}) {
    EXPECT_EQ(ReadHostFile(prefix() / "drive_c" / beside / "libshared.so"), "built libshared.so")
        << beside;
  }
}

TEST_F(PrefixBuilderTest, MarksEveryInstalledPluginActiveInTheUserSettings) {
  PrefixBuilder(Programs()).Build();
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Alpha.dll", "Active"), "1");
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Beta.dll", "Active"), "1");
  // "<missing>" is the answer IniValue gives here, so the skipped plug-in gets no Active entry.
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Missing.dll", "Active"), "<missing>");
  EXPECT_TRUE(fs::is_regular_file(Host(MachineSettingsFile())));
  // 26 is the Windows CSIDL value of the roaming application-data folder, so the user file lies
  // under that special folder.
  EXPECT_EQ(UserSettingsFile(),
            platform::environ::SpecialFolder(26) + "\\Fennoria\\Quorvane\\Qorv_User_Settings.ini");
  EXPECT_EQ(MachineSettingsFile(),
            "C:\\ProgramData\\Fennoria\\Quorvane\\Qorv_Machine_Settings.ini");
}

// A build without the stand-in zip.exe links the machine's zip, as it links the other tools.
TEST_F(PrefixBuilderTest, LinksTheToolProgramsToTheMachinesOwn) {
  InstallablePrograms programs = Programs();
  // With no zip path, the builder must link the machine's zip like the other tools.
  programs.zip.clear();
  PrefixBuilder(programs).Build();
  const struct {
    const char* exe;
    const char* native;
  } links[] = {{"zip.exe", "zip"}, {"unzip.exe", "unzip"}, {"bsdtar.exe", "bsdtar"},
               {"cat.exe", "cat"}, {"tr.exe", "tr"},       {"sed.exe", "sed"}};
  for (const auto& link : links) {
    const fs::path exe = Host(Join(kToolFolder, link.exe));
    ASSERT_TRUE(fs::is_symlink(exe)) << link.exe;
    // Only the link target's file name is compared, since the machine's folder for each tool may
    // vary.
    EXPECT_EQ(fs::read_symlink(exe).filename(), link.native) << link.exe;
    // is_regular_file follows the link, so it also proves the target exists.
    EXPECT_TRUE(fs::is_regular_file(exe)) << link.exe;
  }
}

TEST_F(PrefixBuilderTest, BuildingAgainstAnExistingPrefixBringsItUpToDate) {
  const InstallablePrograms programs = Programs();
  PrefixBuilder(programs).Build();
  std::ofstream(work() / "Alpha.dll") << "rebuilt";
  WriteZip("rebuilt");
  // A second Build over the finished prefix meets existing folders, links and files, and must
  // neither throw nor keep the old copies.
  EXPECT_NO_THROW(PrefixBuilder(programs).Build());
  EXPECT_EQ(ReadWindowsFile(PluginFile("Alpha")), "rebuilt");
  EXPECT_EQ(ReadWindowsFile(Join(kToolFolder, "zip.exe")),
            "rebuilt " + std::string(platform::zip::kStandInName));
  // Rebuilding keeps the plug-in's Active entry.
  EXPECT_EQ(IniValue(UserSettingsFile(), "Plugins\\Alpha.dll", "Active"), "1");
}

// What the dynamic loader would load for the program, as ldd shows it.
std::string LoadedLibraries(const fs::path& program, const fs::path& work) {
  // With LD_TRACE_LOADED_OBJECTS set, the glibc loader prints each library it resolves and exits
  // before main. File action 1 sends that listing to a file instead of the test's output. The
  // environment holds only that variable, so an LD_LIBRARY_PATH in the test's environment can't
  // steer the lookup.
  const fs::path listing = work / "libraries.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  std::string trace = "LD_TRACE_LOADED_OBJECTS=1";
  char* envp[] = {trace.data(), nullptr};
  pid_t pid = 0;
  // Waiting for the child makes the listing complete before it is read.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  return ReadHostFile(listing);
}

// The build tree may be removed or rebuilt: the prefix's cmd.exe loads the platform library
// beside it, whatever the build tree holds.
TEST_F(PrefixBuilderTest, ThePrefixsCmdUsesTheLibraryBesideIt) {
  PrefixBuilder(BuiltPrograms()).Build();
  const fs::path system32 = Host("C:\\windows\\system32");
  // The trailing space after the path makes the match exact, so the library must be the one in
  // system32 and not a build-tree copy.
  EXPECT_THAT(LoadedLibraries(system32 / "cmd.exe", work()),
              ::testing::HasSubstr("libqorv_platform.so => " +
                                   (system32 / "libqorv_platform.so").string() + " "));
  for (const char* library : {"libqorv_platform.so", "libqorv_contract.so"}) {
    EXPECT_TRUE(fs::is_regular_file(Host(kPluginFolder) / library)) << library;
  }
}

}  // namespace
}  // namespace qorv::host::testing
