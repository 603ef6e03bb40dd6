// Taking an import back with "qorv-host restore-import", as typed: an installation with its
// own settings and a device of the same name imports another installation's archive.
#include <gmock/gmock.h>
#include <linux/fs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/demo/temporary_folder.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_layout.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "tests/archiver/import/checksum_listing.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/crafted_tree.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using carrovan::ChangedEntries;
using carrovan::ListChecksums;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The message box a successful import ends with; Import() requires it among the output lines.
constexpr const char* kImported =
    R"(msgbox "Fertig" "Importieren abgeschlossen, bitte Quorvane neustarten" -> ok)";
// Windows paths on the venue. The spot exists there before the import and gets replaced. The hazer
// and the Images folder arrive new with the example show's archive.
constexpr const char* kSpot = R"(C:\Program Files\Quorvane\Devices\MH Spot 575.xml)";
constexpr const char* kHazer = R"(C:\Program Files\Quorvane\Devices\Hazer HZ-1.xml)";
constexpr const char* kImages = R"(C:\Program Files\Quorvane\Devices\Images)";
// Commands for qorv-host run: load the plug-in, then load and show its window. They are sent
// before every export or import.
constexpr const char* kOpenWindow = "load Carrovan\nwindow Carrovan load\nwindow Carrovan show\n";

// Creates missing parent folders and writes the bytes in binary mode, so the \r\n line ends stay
// as given.
void WriteHostFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes to Carrovan.ini in kPluginFolder. It is only called inside InPrefix here, with
// QORV_PREFIX naming the installation meant.
void StoreSetting(std::string_view section, std::string_view key, std::string_view value) {
  platform::profile::WriteString(section, key, value, Join(kPluginFolder, "Carrovan.ini"));
}

// Each tool is stored under Paths as its name plus .exe in kToolFolder.
void StoreToolPaths(std::initializer_list<std::string_view> tools) {
  for (std::string_view tool : tools) {
    StoreSetting("Paths", tool, Join(kToolFolder, std::string(tool) + ".exe"));
  }
}

// Runs `action` with QORV_PREFIX naming `prefix`.
template <typename Action>
auto InPrefix(const fs::path& prefix, Action&& action) {
  // QORV_PREFIX is set only while environment lives, which ends after action returns; the action's
  // result is passed back.
  qorv::testing::ScopedEnvironment environment;
  environment.Set("QORV_PREFIX", prefix.string());
  return action();
}

// The example show's archive and the installation that imports it are made once; each
// test imports into a fresh copy of that installation.
class RestoreImportTest : public PrefixTest {
 protected:
  // Built once per suite: an example prefix, its show exported to Sommerfest.tar.bz2 through the
  // window's export button, and the venue installation that each test copies.
  static void SetUpTestSuite() {
    shared_ = new TemporaryFolder("qorv-restore-test-");
    const fs::path example = shared_->path() / "example";
    ASSERT_EQ(
        RunQorvHost({"init-prefix", example.string(), "--example"}, "", shared_->path()).status, 0);
    // The export click needs these tools configured before it runs.
    InPrefix(example, [] { StoreToolPaths({"bsdtar", "zip", "tr", "cat", "sed"}); });
    // A script on standard input: open the example project, open the window, queue the archive
    // path as the file-dialog answer, then click export.
    const ProgramRun exported =
        RunQorvHost({"--prefix", example.string(), "run", "-"},
                    "project " + ExampleProjectBase() + "\n" + kOpenWindow + "answer file " +
                        Archive() + "\nclick frmMain cmdExport\n",
                    shared_->path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    MakeVenue(shared_->path() / "venue");
  }

  static void TearDownTestSuite() {
    // Set back to null after deleting, so no later use sees a freed folder.
    delete shared_;
    shared_ = nullptr;
  }

  // The installation that imports: its own user settings, its own device of a name the
  // example also has, and no Devices\Images folder, which the import then makes.
  static void MakeVenue(const fs::path& venue) {
    // A plain prefix without the example, then given what makes it differ from the example's
    // installation.
    ASSERT_EQ(RunQorvHost({"init-prefix", venue.string()}, "", shared_->path()).status, 0);
    InPrefix(venue, [] {
      StoreSetting("Settings", "ask_where_save_music", "0");
      StoreToolPaths({"bsdtar", "unzip"});
      WriteHostFile(platform::winpath::ToHost(R"(C:\Shows\Probe\Probe.stg)"),
                    "[General]\r\nName=Probe\r\n");
      WriteHostFile(platform::winpath::ToHost(kSpot), "the venue's own spot");
      WriteHostFile(platform::winpath::ToHost(UserSettingsFile()),
                    "[DMX]\r\nOutput=Haus-Interface\r\n");
      // With Images removed, the import has to create it, so restore-import has a made folder to
      // take back.
      fs::remove_all(platform::winpath::ToHost(kImages));
    });
  }

  static std::string Archive() {
    return platform::winpath::ToWindows(shared_->path() / "Sommerfest.tar.bz2");
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static inline TemporaryFolder* shared_ = nullptr;

  void SetUp() override {
    // A recursive copy that keeps links as links, so every test starts from the same venue and
    // never sees another test's import.
    fs::copy(shared_->path() / "venue", venue(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  fs::path venue() const { return work() / "venue"; }
  // Maps the Windows path with QORV_PREFIX naming this test's venue copy, not the shared venue.
  fs::path VenueFile(const std::string& windows_path) const {
    return InPrefix(venue(), [&] { return platform::winpath::ToHost(windows_path); });
  }
  // The Sicherung folder in the plug-in folder, where the import keeps its backups.
  fs::path Backups() const { return VenueFile(Join(kPluginFolder, "Sicherung")); }

  void Import() const {
    const ProgramRun imported =
        RunQorvHost({"--prefix", venue().string(), "run", "-"},
                    std::string("project C:\\Shows\\Probe\\Probe\n") + kOpenWindow +
                        "answer file " + Archive() + "\nclick frmMain cmdImport\n",
                    work());
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_THAT(Lines(imported.out), Contains(kImported)) << imported.out;
  }

  ProgramRun RestoreImport(std::vector<std::string> arguments = {}) const {
    // The subcommand and prefix go first, then any extra words, such as a backup name.
    arguments.insert(arguments.begin(), {"restore-import", "--prefix", venue().string()});
    return RunQorvHost(arguments, "", work());
  }

  std::string NewestBackup() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Backups())) {
      names.push_back(entry.path().filename().string());
    }
    // Each test imports once, so exactly one backup folder is expected. An empty string comes back
    // when there is none, so the caller can go on.
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? "" : names.back();
  }
};

TEST_F(RestoreImportTest, GivesBackTheSameFilesByteForByteAndNoOther) {
  // Checksums of the whole venue before the import. After the restore the listing must match
  // again, so anything left, missing or altered fails.
  const carrovan::ChecksumListing before = ListChecksums(venue());
  Import();
  // Guards that the import really replaced the spot; otherwise an unchanged venue would pass
  // trivially.
  ASSERT_THAT(ChangedEntries(before, ListChecksums(venue())),
              Contains("drive_c/Program Files/Quorvane/Devices/MH Spot 575.xml"));

  const ProgramRun restored = RestoreImport();

  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_THAT(Lines(restored.out), Contains(std::string("restored ") + kSpot));
  EXPECT_THAT(Lines(restored.out), Contains(std::string("restored ") + UserSettingsFile()));
  // The hazer came new, so taking the import back removes it rather than restoring it.
  EXPECT_THAT(Lines(restored.out), Contains(std::string("removed ") + kHazer));
  EXPECT_THAT(Lines(restored.out), Contains(std::string("removed folder ") + kImages));
  EXPECT_THAT(ChangedEntries(before, ListChecksums(venue())), IsEmpty());
}

// A new file changed after the import is the user's: it is left and named, and the rest
// of the import goes back.
TEST_F(RestoreImportTest, AFileChangedSinceTheImportIsLeftAndNamed) {
  Import();
  const std::string changed = "the hazer, as the venue corrected it";
  WriteHostFile(VenueFile(kHazer), changed);

  const ProgramRun restored = RestoreImport();

  // Status 3 is what every incomplete or refused restore in these tests gives; 2 is kept for wrong
  // arguments.
  EXPECT_EQ(restored.status, 3);
  EXPECT_THAT(Lines(restored.err),
              Contains(std::string("left ") + kHazer + ": changed since the import"));
  EXPECT_EQ(ReadHostFile(VenueFile(kHazer)), changed);
  EXPECT_EQ(ReadHostFile(VenueFile(kSpot)), "the venue's own spot");
  // The whole Sicherung folder is gone afterwards, even though the hazer was left in place.
  EXPECT_FALSE(fs::exists(Backups()));
}

// What cannot be put back now (a folder nobody may change, root included) stays in the
// backup, and the next try, naming the backup, finishes the job.
TEST_F(RestoreImportTest, WhatCannotBePutBackStaysInTheBackupForTheNextTry) {
  const carrovan::ChecksumListing before = ListChecksums(venue());
  Import();
  const std::string backup = NewestBackup();
  const fs::path devices = VenueFile(R"(C:\Program Files\Quorvane\Devices)");
  // The immutable flag blocks changes in Devices even for root. So the spot's restore and the
  // hazer's removal fail, while the user settings outside Devices still go back.
  ASSERT_TRUE(qorv::testing::SetFileFlags(devices, FS_IMMUTABLE_FL));

  const ProgramRun blocked = RestoreImport();

  // Cleared before the second try, which must be able to change Devices.
  EXPECT_TRUE(qorv::testing::ClearFileFlags(devices));
  EXPECT_EQ(blocked.status, 3);
  EXPECT_THAT(blocked.err, HasSubstr(std::string("not restored ") + kSpot));
  EXPECT_THAT(blocked.err, HasSubstr(std::string("not removed ") + kHazer));
  EXPECT_THAT(Lines(blocked.out), Contains(std::string("restored ") + UserSettingsFile()));
  // The spot's kept file must survive the partial restore, so the second run can use it.
  EXPECT_TRUE(fs::exists(Backups() / backup / "C/Program Files/Quorvane/Devices/MH Spot 575.xml"));

  const ProgramRun finished =
      RunQorvHost({"--prefix", venue().string(), "restore-import", backup}, "", work());

  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_THAT(ChangedEntries(before, ListChecksums(venue())), IsEmpty());
}

struct EditedList {
  const char* name;
  const char* contents;  // Inhalt.txt as a person left it; none when removed
  const char* error;     // what restore-import says
};

// A hand-edited list is refused with a clear message before anything is changed, and no
// path in it leads out of the backup or the prefix's drives.
TEST_F(RestoreImportTest, AHandEditedListFailsAndChangesNothing) {
  Import();
  const std::string backup = NewestBackup();
  const fs::path list = Backups() / backup / "Inhalt.txt";
  const fs::path outside = work() / "outside";
  // A file at the spot's relative path, reachable only through the link that the KeptThroughALink
  // case puts in place of C. It must stay unchanged.
  WriteHostFile(outside / "Program Files/Quorvane/Devices/MH Spot 575.xml", "from outside");
  // The cases run one after another on the same backup. Each writes its list, runs restore-import,
  // and checks that neither the venue nor the outside folder changed, so any case that changes
  // something also spoils the cases after it.
  const EditedList cases[] = {
      {"UpAndOut", "neu\tC:\\Program Files\\..\\..\\..\\outside\\x\n",
       "Inhalt.txt line 1: \"C:\\Program Files\\..\\..\\..\\outside\\x\" is not a full path"},
      {"UnknownWord",
       "ersetzt\tC:\\Program Files\\Quorvane\\Devices\\MH Spot 575.xml\nweg\tC:\\a\n",
       "Inhalt.txt line 2: expected \"ersetzt\" or \"neu\""},
      {"UnknownDrive", "neu\tQ:\\Show\\x.wav\n", "no drive for Q:\\Show\\x.wav"},
      {"NothingKept", "ersetzt\tC:\\Program Files\\Quorvane\\Devices\\Nie.xml\n",
       "the kept file of C:\\Program Files\\Quorvane\\Devices\\Nie.xml is missing"},
      {"KeptThroughALink", "ersetzt\tC:\\Program Files\\Quorvane\\Devices\\MH Spot 575.xml\n",
       "the kept file of C:\\Program Files\\Quorvane\\Devices\\MH Spot 575.xml is missing"},
      {"ListRemoved", nullptr, "cannot read C:\\Program Files\\Quorvane\\Plugins\\Sicherung\\"},
  };
  const fs::path kept_drive = Backups() / backup / "C";
  // Moving the kept drive aside means a listed "ersetzt" entry finds no kept file unless a case
  // puts something at C. That is why NothingKept fails, and why KeptThroughALink fails even though
  // its link leads to a file of the right name.
  fs::rename(kept_drive, Backups() / backup / "C-moved");
  for (const EditedList& edited : cases) {
    SCOPED_TRACE(edited.name);
    if (edited.contents) {
      WriteHostFile(list, edited.contents);
    } else {
      fs::remove(list);
    }
    const bool through_link = std::string(edited.name) == "KeptThroughALink";
    if (through_link) fs::create_directory_symlink(outside, kept_drive);
    const carrovan::ChecksumListing before = ListChecksums(venue());
    const carrovan::ChecksumListing outside_before = ListChecksums(outside);

    const ProgramRun restored = RestoreImport();

    EXPECT_EQ(restored.status, 3);
    EXPECT_THAT(restored.err, HasSubstr(edited.error));
    EXPECT_THAT(ChangedEntries(before, ListChecksums(venue())), IsEmpty());
    EXPECT_THAT(ChangedEntries(outside_before, ListChecksums(outside)), IsEmpty());
    // Removing the link deletes only the link, not the contents of outside, so the next case
    // starts without C again.
    if (through_link) fs::remove(kept_drive);
  }
}

// The command line alone, on an installation that never imported anything.
using RestoreImportCommandTest = PrefixTest;

TEST_F(RestoreImportCommandTest, HelpExplainsItAndWithoutAnImportThereIsNothingToTakeBack) {
  // A fresh prefix that never imported, so it has no Sicherung folder at all.
  ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string()}, "", work()).status, 0);
  const auto restore_import = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"restore-import", "--prefix", prefix().string()});
    return RunQorvHost(words, "", work());
  };
  const ProgramRun help = RunQorvHost({"restore-import", "--help"}, "", work());
  EXPECT_EQ(help.status, 0);
  // The help text names the backup folder's form and the list file.
  EXPECT_THAT(help.out, HasSubstr("Sicherung\\JJJJMMTT-hhmmss\\"));
  EXPECT_THAT(help.out, HasSubstr("Inhalt.txt"));
  EXPECT_THAT(RunQorvHost({"--help"}, "", work()).out, HasSubstr("restore-import"));

  const ProgramRun nothing = restore_import({});

  EXPECT_EQ(nothing.status, 3);
  EXPECT_THAT(nothing.err, HasSubstr("no import to take back"));
  // Naming a backup that does not exist also gives status 3.
  EXPECT_EQ(restore_import({"20261213-141502"}).status, 3);
  // Two backup names are a usage error, with status 2.
  EXPECT_EQ(restore_import({"a", "b"}).status, 2);
}

}  // namespace
}  // namespace qorv::host::testing
