// An archive exported from one installation and imported into another, as users do it:
// qorv-host on two fresh prefixes.
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/prefix/example_builder.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "platform/files/profile.h"
#include "platform/files/tree_removal.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/crafted_tree.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
namespace env = platform::environ;
using ::testing::Contains;

// Expected stdout lines for the host's scripted message boxes, in the form `msgbox "title" "text"
// -> ok`. The tests compare whole lines from `Lines(out)` against them, so any change in case or
// wording fails the match.
constexpr const char* kImported =
    R"(msgbox "Fertig" "Importieren abgeschlossen, bitte Quorvane neustarten" -> ok)";
constexpr const char* kExported = R"(msgbox "fertig" "Exportieren abgeschlossen" -> ok)";
constexpr const char* kUnpackFailed =
    R"(msgbox "Fehler" "Das Archiv konnte nicht entpackt werden" -> ok)";
// Path stem of the project that is open in the second installation. SetUp writes a `.stg` and a
// `.notes` file beside it, and Destination sends `project/` members into the same folder.
constexpr const char* kOtherProjectBase = R"(C:\Shows\Probe\Probe)";
// The Background value the import is expected to write into the stage file. It is compared
// verbatim, including the `..` segment, so normalising the path would fail the check.
constexpr const char* kStageImagePath =
    R"(C:\Program Files\Quorvane\Plugins\..\Resources\Stage Images\Gartenbühne.png)";

// Windows-form path of a helper executable inside kToolFolder.
std::string ToolPath(std::string_view exe) { return Join(kToolFolder, exe); }

// Writes into Carrovan.ini by its Windows path. That path resolves in whichever prefix is current,
// so calls made inside InSecond land in the second installation.
void StoreSetting(std::string_view section, std::string_view key, std::string_view value) {
  platform::profile::WriteString(section, key, value, Join(kPluginFolder, "Carrovan.ini"));
}

// The stage file without its Background line, which the import rewrites.
std::string WithoutBackground(const std::string& stage_file) {
  std::string kept;
  std::size_t start = 0;
  while (start < stage_file.size()) {
    // Each kept line includes its own newline, and a last line with no newline ends at the
    // string's end. For "A=1\nBackground=x\nB=2" the result is "A=1\nB=2". A "\r" stays part of
    // its line, and only keys at the very start of a line are dropped.
    std::size_t end = stage_file.find('\n', start);
    end = end == std::string::npos ? stage_file.size() : end + 1;
    std::string_view line(stage_file.data() + start, end - start);
    if (!line.starts_with("Background=")) kept += line;
    start = end;
  }
  return kept;
}

// Parameterised by archive extension, so every test runs once for "tar.bz2" and once for "zip".
class RoundTripTest : public PrefixTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The import target. prefix() is the exporting installation; both prefixes live under work().
  fs::path second() const { return work() / "second"; }

  // Runs `action` with the second prefix as the current one.
  template <typename Action>
  auto InSecond(Action&& action) const {
    // The environment is restored when `environment` goes out of scope. Only the call to `action`
    // sees QORV_PREFIX pointing at the second prefix, and its result is returned unchanged.
    qorv::testing::ScopedEnvironment environment;
    environment.Set("QORV_PREFIX", second().string());
    return action();
  }

  // The same Windows path maps to different host files in each prefix, so lookups for imported
  // files must go through the second prefix's drive.
  fs::path SecondHostPath(const std::string& windows_path) const {
    return InSecond([&] { return platform::winpath::ToHost(windows_path); });
  }

  void SetUp() override {
    // Only the first prefix gets the example project, which the tests export. The second starts
    // empty apart from what SetUp writes into it below.
    ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work()).status, 0);
    ASSERT_EQ(RunQorvHost({"init-prefix", second().string()}, "", work()).status, 0);
    // The exporting side turns on music export and knows every tool. The importing side gets only
    // bsdtar and unzip, is told not to ask where to save music, and prefers zip.
    StoreSetting("Settings", "export_music", "1");
    for (std::string_view tool : {"bsdtar", "zip", "unzip", "tr", "cat", "sed"}) {
      StoreSetting("Paths", tool, ToolPath(std::string(tool) + ".exe"));
    }
    InSecond([] {
      StoreSetting("Settings", "ask_where_save_music", "0");
      StoreSetting("Settings", "preferred_fileformat", "zip");
      for (std::string_view tool : {"bsdtar", "unzip"}) {
        StoreSetting("Paths", tool, ToolPath(std::string(tool) + ".exe"));
      }
      // An existing project in the second installation. Its notes file is checked after the import
      // to show that files the archive does not carry are left alone.
      WriteBytes(std::string(kOtherProjectBase) + ".stg", "[General]\r\nName=Probe\r\n");
      WriteBytes(std::string(kOtherProjectBase) + ".notes", "the other project's notes");
    });
  }

  // Where the import puts a member of the archive in the second installation; "" for the
  // members it leaves behind.
  std::string Destination(const std::string& member) const {
    // The folder is the text before the first slash and the name is everything after it, so deeper
    // members keep their forward-slash subpath. For example, "icons/a.ico" maps to the device
    // folder plus "Icons\a.ico", and "readme" with no slash maps to "".
    const std::size_t slash = member.find('/');
    if (slash == std::string::npos) return "";
    const std::string folder = member.substr(0, slash);
    const std::string name = member.substr(slash + 1);
    const std::string host_settings = "\\Fennoria\\Quorvane\\" + name;
    if (folder == "ddfs") return Join(kDeviceFolder, name);
    if (folder == "icons") return Join(kDeviceFolder, "Icons\\" + name);
    if (folder == "images") return Join(kDeviceFolder, "Images\\" + name);
    if (folder == "stgimage") return Join(kHostFolder, "Resources\\Stage Images\\" + name);
    if (folder == "plugins") return Join(kPluginFolder, name);
    if (folder == "outplugins") return Join(kHostFolder, name);
    if (folder == "project") return R"(C:\Shows\Probe\)" + name;
    // Music goes to the second prefix's personal documents folder. The two settings files go under
    // its per-user or common application-data folder.
    if (folder == "music")
      return InSecond([] { return env::SpecialFolder(env::kCsidlPersonal); }) + "\\" + name;
    if (name == "Qorv_User_Settings.ini") {
      return InSecond([] { return env::SpecialFolder(env::kCsidlAppData); }) + host_settings;
    }
    if (name == "Qorv_Machine_Settings.ini") {
      return InSecond([] { return env::SpecialFolder(env::kCsidlCommonAppData); }) + host_settings;
    }
    // The plug-in's own settings, tracks.conf and everything under custom/ are not placed
    // anywhere. Any other name without a known folder falls back to the host folder.
    if (name == "Carrovan.ini" || name == "tracks.conf" || folder == "custom") return "";
    return Join(kHostFolder, name);
  }
};

// Test names may hold only letters, digits and underscores, so "tar.bz2" is named "bz2".
INSTANTIATE_TEST_SUITE_P(BothKinds, RoundTripTest, ::testing::Values("tar.bz2", "zip"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "zip" ? "zip" : "bz2";
                         });

TEST_P(RoundTripTest, EveryMemberArrivesWithItsBytesAndTheStageImagePathRewritten) {
  MakeFolder(R"(C:\Exports)");
  // The file dialog answer carries the parameter's extension.
  const std::string archive = std::string(R"(C:\Exports\Sommerfest.)") + GetParam();
  // The "answer file" step is queued before the click that opens the file dialog, so the dialog
  // receives the archive path without user input.
  const std::string script = "project " + ExampleProjectBase() +
                             "\nload Carrovan\nwindow Carrovan load\nwindow Carrovan show\n"
                             "answer file " +
                             archive + "\nclick frmMain cmdExport\n";
  const ProgramRun exported =
      RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work());
  ASSERT_EQ(exported.status, 0) << exported.err;
  const fs::path archive_file = platform::winpath::ToHost(archive);
  const fs::path unpacked = work() / "unpacked";
  fs::create_directories(unpacked);
  // bsdtar reads both tar.bz2 and zip, so one unpack step serves both parameters. The unpacked
  // tree is the reference for every byte comparison below.
  ASSERT_EQ(RunTool({"bsdtar", "-xf", archive_file.string(), "-C", unpacked.string()}), 0);
  const Tree members = TreeOf(unpacked);
  // The first prefix has export_music set, so a music member must be present for the music
  // destination to be exercised.
  ASSERT_THAT(members, Contains(::testing::Key("music/Walzer.wav")));
  const fs::path own_settings = SecondHostPath(Join(kPluginFolder, "Carrovan.ini"));
  const std::string own_settings_before = ReadHostFile(own_settings);

  // The archive file on the host is shared, but its Windows path is taken as the second prefix
  // sees it.
  const std::string archive_in_second =
      InSecond([&] { return platform::winpath::ToWindows(archive_file); });
  const ProgramRun imported =
      RunQorvHost({"--prefix", second().string(), "run", "-"},
                  std::string("project ") + kOtherProjectBase +
                      "\nload Carrovan\nwindow Carrovan load\nwindow Carrovan show\nanswer file " +
                      archive_in_second + "\nclick frmMain cmdImport\n",
                  work());

  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_THAT(Lines(imported.out), Contains(kImported)) << imported.out;
  for (const auto& [member, bytes] : members) {
    // Directory entries carry no bytes to compare. Left-behind members yield "" and are skipped
    // too.
    if (bytes == kDirectory) continue;
    const std::string destination = Destination(member);
    if (destination.empty()) continue;
    const std::string arrived = ReadHostFile(SecondHostPath(destination));
    // The stage file must match byte for byte except for its Background line, which must hold
    // kStageImagePath instead.
    if (member == "project/Sommerfest.stg") {
      EXPECT_EQ(WithoutBackground(arrived), WithoutBackground(bytes));
      EXPECT_EQ(InSecond([&] { return IniValue(destination, "General", "Background"); }),
                kStageImagePath);
    } else {
      EXPECT_EQ(arrived, bytes) << member << " at " << destination;
    }
  }
  // The plug-in's own settings in the second installation must be unchanged, whether or not the
  // archive carries a Carrovan.ini.
  EXPECT_EQ(ReadHostFile(own_settings), own_settings_before);
  EXPECT_EQ(ReadHostFile(SecondHostPath(std::string(kOtherProjectBase) + ".notes")),
            "the other project's notes");
  // The import's staging folder must be gone once it finishes.
  EXPECT_FALSE(fs::exists(SecondHostPath(R"(C:\windows\temp\qorv_carrovan)")));
}

// An archive built to leave a staging tree that nothing could remove: an immutable folder
// holding a world-writable device, an append-only one, and a folder chain 2,600 deep.
fs::path HostileArchive(const fs::path& work) {
  // The tree is built on the host file system and then packed. It is always tar.bz2, whatever the
  // test parameter.
  const fs::path tree = work / "hostile";
  const fs::path archive = work / "hostile.tar.bz2";
  fs::create_directories(tree / "ddfs");
  fs::create_directories(tree / "custom");
  std::ofstream(tree / "ddfs/Evil.xml") << "evil";
  // EXPECT rather than ASSERT, so the archive is still built if one of these steps fails.
  EXPECT_EQ(mknod((tree / "ddfs/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  EXPECT_TRUE(qorv::testing::MakeFolderChain(tree / "custom", 2600, "deep"));
  // The flags go on only after the contents exist. An immutable folder accepts no new entries, and
  // an append-only folder allows entries to be added but not removed.
  EXPECT_TRUE(qorv::testing::SetFileFlags(tree / "ddfs", FS_IMMUTABLE_FL));
  EXPECT_TRUE(qorv::testing::SetFileFlags(tree / "custom", FS_APPEND_FL));
  EXPECT_EQ(RunTool({"bsdtar", "-cjf", archive.string(), "-C", tree.string(), "ddfs", "custom"}),
            0);
  // The source tree is removed so that only the archive remains.
  platform::tree_removal::RemoveTree(tree);
  return archive;
}

// A failed import leaves nothing in the way: the same installation then imports a sound
// archive and exports again.
TEST_P(RoundTripTest, AfterAFailedImportASoundImportAndAnExportOfTheSameInstallationWork) {
  MakeFolder(R"(C:\Exports)");
  const std::string sound = std::string(R"(C:\Exports\Sommerfest.)") + GetParam();
  const std::string again = std::string(R"(C:\Exports\Wieder.)") + GetParam();
  // The hostile archive's Windows path is taken in the first prefix, which is the one this run
  // uses.
  const std::string hostile = platform::winpath::ToWindows(HostileArchive(work()));
  // One run does four steps in order: export, hostile import, sound import, export again. Each
  // later step therefore meets whatever the earlier ones left behind.
  const std::string script =
      "project " + ExampleProjectBase() + "\nload Carrovan\nwindow Carrovan load\n" +
      "window Carrovan show\nanswer file " + sound + "\nclick frmMain cmdExport\n" +
      "answer file " + hostile + "\nclick frmMain cmdImport\n" + "answer file " + sound +
      "\nclick frmMain cmdImport\n" + "answer file " + again + "\nclick frmMain cmdExport\n";

  const ProgramRun run = RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work());

  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> messages;
  // Only message-box lines are kept, so other output cannot disturb the order check.
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("msgbox")) messages.push_back(line);
  }
  // The hostile import must fail with the unpack error, and every step after it must succeed.
  EXPECT_EQ(messages, (std::vector<std::string>{kExported, kUnpackFailed, kImported, kExported}))
      << run.out;
  EXPECT_GT(fs::file_size(platform::winpath::ToHost(again)), 0u);
  // Nothing from the failed archive may reach the devices folder, and its staging folder must not
  // survive the run.
  EXPECT_FALSE(fs::exists(prefix() / "drive_c/Program Files/Quorvane/Devices/Evil.xml"));
  EXPECT_FALSE(fs::exists(prefix() / "drive_c/windows/temp/qorv_carrovan"));
}

}  // namespace
}  // namespace qorv::host::testing
