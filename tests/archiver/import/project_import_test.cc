/*
 * Drives the project import end to end through the ImportTest fixture: each test fills a
 * ProjectArchive, packs it, runs Import and compares the recorded dialog and message lines with
 * the files that land in the host, project, settings and documents folders. The checks before the
 * dialog, failed unpacking, leftovers and blocked staging folders come first; placing tests then
 * run for both archive kinds through ImportKindTest. Tests that plant links, escaping names or
 * unsafe settings compare a Snapshot of the decoy folder before and after, so any write outside
 * the import's places shows up. Cases looping within one test share the fixture, so each clears
 * `lines` and removes what it placed.
 */
#include "archiver/import/project_import.h"

#include <gtest/gtest.h>
#include <linux/fs.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archiver/plugin/qorv_helper.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"
#include "platform/text/codepage.h"
#include "platform/ui/msgbox.h"
#include "tests/archiver/import/crafted_tar.h"
#include "tests/archiver/import/import_fixture.h"
#include "tests/platform/crafted_tree.h"
#include "tests/platform/read_only_mount.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
namespace env = platform::environ;
using qorv::testing::ScratchPrefix;

// The open dialog's record with empty arguments; the answer follows the arrow, a Windows path or
// "cancel".
constexpr const char* kOpenDialogLine = "dialog open \"\" -> ";

std::string ReadFile(const fs::path& path) { return ScratchPrefix::Read(path); }

// Reads the key as a Windows profile string; "<missing>" comes back when the file or key is
// absent, which the settings-name cases expect where no project file was placed.
std::string Profile(const fs::path& file, const char* section, const char* key) {
  return platform::profile::GetString(section, key, "<missing>", 1024,
                                      platform::winpath::ToWindows(file));
}

// The file without the lines that set the key.
void WithoutKey(const fs::path& file, const std::string& key) {
  // Only lines beginning with "key=" go, so a longer key such as "key2=" stays; getline keeps each
  // "\r", so CRLF lines survive with their "\n" added back.
  std::string kept;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(key + "=")) kept += line + "\n";
  }
  ScratchPrefix::Write(file, kept);
}

// ---- The checks before the dialog, the dialog and the unpacker's path ----

TEST_F(ImportTest, ChecksEndTheImportBeforeTheDialogInTheirOrder) {
  fs::remove(HostSettingsFolder(35) / "Qorv_Machine_Settings.ini");
  // Only the message line is recorded, no dialog line, so the import ends before the open dialog.
  window->cmdImport.UserClick();
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          R"(msgbox "Fehler" "Qorv muss ein mal beendet worden sein, damit das Plugin funktioniert" -> ok)"}));

  fs::remove(SettingsFile());
  lines.clear();
  // With the plugin's settings file gone as well, only the request to configure the plugin is
  // shown.
  window->cmdImport.UserClick();
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{R"(msgbox "Fehler" "Bitte erst das Plugin konfigurieren" -> ok)"}));
  // This message carries the information style, and neither attempt created the staging folder.
  EXPECT_EQ(ui.records().back().style, platform::ui::kInformation);
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_F(ImportTest, MachineSettingsGoWhereTheHostKeepsThemAllUsersApplicationDataFirst) {
  qorv::testing::ScopedEnvironment environment;
  // The prefix maps C:\AllUsers to drive_c()/AllUsers, so the all-users copy lands in the host
  // folder set up just below.
  environment.Set("QORV_ALLUSERSPROFILE", R"(C:\AllUsers)");
  const fs::path all_users =
      prefix.drive_c() / "AllUsers/Fennoria/Quorvane/Qorv_Machine_Settings.ini";
  const fs::path app_data = HostSettingsFolder(35) / "Qorv_Machine_Settings.ini";
  ScratchPrefix::Write(all_users, "all users profile");
  archive.Add("etc/Qorv_Machine_Settings.ini", "imported");
  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "machine");

  // While the app-data file exists it takes the imported bytes and the all-users copy keeps its
  // own.
  Import(packed);
  EXPECT_EQ(ReadFile(app_data), "imported");
  EXPECT_EQ(ReadFile(all_users), "all users profile");

  fs::remove(app_data);
  // With the app-data file gone, the import goes to the all-users copy and does not recreate the
  // app-data file.
  Import(packed);
  EXPECT_EQ(ReadFile(all_users), "imported");
  EXPECT_FALSE(fs::exists(app_data));
}

TEST_F(ImportTest, CancelledDialogEndsQuietlyWithoutAStagingFolder) {
  // A nullopt answer is the dialog's cancel: only the dialog line is recorded and no message
  // follows.
  ui.QueueFileAnswer(std::nullopt);
  window->cmdImport.UserClick();
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(kOpenDialogLine) + "cancel"}));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_F(ImportTest, PreferredFormatPreselectsTheOpenDialogsFilter) {
  struct Case {
    const char* preferred;
    int filter_index;
  };
  // The cases run in order on one fixture. "ZIP" selecting 2 shows the comparison ignores case;
  // "tar" names neither kind and expects the filter the previous case left, 2 after "ZIP" and 1
  // after "bzip2".
  const Case cases[] = {{"ZIP", 2}, {"tar", 2}, {"bzip2", 1}, {"tar", 1}, {"zip", 2}};
  for (const Case& c : cases) {
    Store("Settings", "preferred_fileformat", c.preferred);
    ui.QueueFileAnswer(std::nullopt);
    window->cmdImport.UserClick();
    EXPECT_EQ(ui.records().back().filter_index, c.filter_index) << c.preferred;
  }
}

TEST_F(ImportTest, EmptyUnpackerPathIsToldAfterTheDialog) {
  for (ArchiveKind kind : {ArchiveKind::kBz2, ArchiveKind::kZip}) {
    // Each kind has its own unpacker key: bz2 archives use bsdtar and zip archives use unzip, and
    // emptying that key is only reported after the dialog line.
    const std::string tool = kind == ArchiveKind::kBz2 ? "bsdtar" : "unzip";
    Store("Paths", tool.c_str(), "");
    archive.Add("ddfs/Spot.xml", "spot");
    const fs::path packed = archive.Pack(kind, "tools");
    lines.clear();
    Import(packed);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  kOpenDialogLine + platform::winpath::ToWindows(packed),
                  "msgbox \"Exe nicht gefunden\" \"Bitte Pfad für " + tool + " anpassen\" -> ok"}));
    // Nothing is placed when the unpacker path is empty.
    EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Spot.xml"));
  }
}

// ---- Archives that cannot be unpacked ----

TEST_F(ImportTest, ArchiveThatCannotBeUnpackedIsReportedAndNothingIsPlaced) {
  struct Case {
    const char* name;
    const char* file_name;  // in the work folder
    const char* bsdtar_path;
    // By default the bytes begin with the bzip2 magic and level digit but are no archive.
    std::string bytes = "BZh9 this is not an archive";
  };
  // A plain tar that bsdtar would read, beginning as a bzip2 stream does but for the digit.
  const auto plain_tar_starting = [](const char* first_member) {
    return UstarArchive({{first_member, "notes"}, {"ddfs/Left.xml", "from the plain tar"}});
  };
  const Case cases[] = {
      {"damaged tar.bz2", "damaged.tar.bz2", R"(Z:\usr\bin\bsdtar)"},
      {"damaged zip", "damaged.zip", R"(Z:\usr\bin\bsdtar)"},
      {"neither bz2 nor zip", "Gala.rar", R"(Z:\usr\bin\bsdtar)"},
      {"no extension at all", "Gala", R"(Z:\usr\bin\bsdtar)"},
      {"unpacker that does not start", "damaged.tar.bz2", R"(C:\missing\bsdtar.exe)"},
      {"plain tar named BZh0", "plain.tar.bz2", R"(Z:\usr\bin\bsdtar)",
       plain_tar_starting("BZh0 notes.txt")},
      {"plain tar named BZh:", "plain.tar.bz2", R"(Z:\usr\bin\bsdtar)",
       plain_tar_starting("BZh: notes.txt")},
      {"only the magic", "short.tar.bz2", R"(Z:\usr\bin\bsdtar)", "BZh"},
  };
  for (const Case& c : cases) {
    Store("Paths", "bsdtar", c.bsdtar_path);
    const fs::path file = prefix.folder() / "work" / c.file_name;
    ScratchPrefix::Write(file, c.bytes);
    // A leftover is planted before each case so the test also proves a failed run removes it and
    // never places it.
    ScratchPrefix::Write(StagingFolder() / "ddfs/Left.xml", "left by an earlier run");
    lines.clear();

    Import(file);

    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kUnpackFailed})) << c.name;
    // The staging folder goes even when unpacking fails.
    EXPECT_FALSE(fs::exists(StagingFolder())) << c.name;
    EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Left.xml")) << c.name;
  }
}

// The staging folder's place is the import's own: a file there goes like any leftover.
TEST_F(ImportTest, AFileInTheStagingFoldersPlaceGoesLikeAnyLeftover) {
  // A regular file at the staging folder's path is cleared like a leftover folder, and the import
  // then completes.
  ScratchPrefix::Write(StagingFolder(), "a file where the staging folder belongs");
  archive.Add("ddfs/Spot.xml", "spot");

  Import(archive.Pack(ArchiveKind::kBz2, "blocked"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Spot.xml"), "spot");
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

// What stays in the staging folder is never placed: the run names the folder instead, and
// the next run, once the leftover can go, clears it first. The read-only mount binds root.
TEST_F(ImportTest, LeftoverThatCannotGoIsNamedNeverPlacedAndClearedByTheNextRun) {
  ScratchPrefix::Write(StagingFolder() / "ddfs/Old.xml", "left by an earlier run");
  archive.Add("ddfs/New.xml", "new");
  const fs::path packed = archive.Pack(ArchiveKind::kZip, "fresh");
  {
    // The read-only bind mount keeps Old.xml from being deleted, so the leftover cannot go; the
    // run stops with the leftover message and places neither file.
    qorv::testing::ReadOnlyBindMount fixed(StagingFolder() / "ddfs");
    ASSERT_TRUE(fixed.mounted());

    Import(packed);

    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kStagingFolderLeft}));
    EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Old.xml"));
    EXPECT_FALSE(fs::exists(HostFolder() / "Devices/New.xml"));
  }
  lines.clear();

  // With the mount gone at the end of the block, the same archive clears the leftover first and
  // completes.
  Import(packed);

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/New.xml"), "new");
  EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Old.xml"));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

// A staging folder planted as a link to a folder outside: the link goes, never what is in
// its target.
TEST_F(ImportTest, StagingFolderPlantedAsALinkIsRemovedWithoutEmptyingItsTarget) {
  ScratchPrefix::Write(decoy / "ddfs/Planted.xml", "planted");
  ScratchPrefix::Write(decoy / "secret.txt", "secret");
  fs::create_directories(StagingFolder().parent_path());
  // The staging folder is a link to the decoy; an unchanged decoy snapshot shows the link was
  // removed without descending into its target, and Planted.xml there is never placed.
  fs::create_directory_symlink(decoy, StagingFolder());
  const auto decoy_before = Snapshot(decoy);
  archive.Add("ddfs/Spot.xml", "spot");

  Import(archive.Pack(ArchiveKind::kBz2, "linked"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(Snapshot(decoy), decoy_before);
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Spot.xml"), "spot");
  EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Planted.xml"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(StagingFolder())));
}

// The temporary folder is not the import's own: its immutable flag keeps the staging folder
// in it, and the run says so in place of the completion.
TEST_F(ImportTest, StagingFolderLeftAtTheEndIsNamedInPlaceOfTheCompletion) {
  fs::create_directories(StagingFolder());
  archive.Add("ddfs/Spot.xml", "spot");
  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "kept");
  const fs::path temp = StagingFolder().parent_path();
  // The immutable flag on the temporary folder stops entries in it from being removed, so the
  // emptied staging folder stays while the members are still placed.
  ASSERT_TRUE(qorv::testing::SetFileFlags(temp, FS_IMMUTABLE_FL));

  Import(packed);

  // The flag is cleared right after the import so the second run and the scratch cleanup can
  // remove the folder.
  EXPECT_TRUE(qorv::testing::ClearFileFlags(temp));
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kStagingFolderLeft}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Spot.xml"), "spot");
  // Only the empty folder stays; everything unpacked into it was cleared.
  EXPECT_TRUE(fs::is_empty(StagingFolder()));
  lines.clear();

  Import(packed);

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

// ---- Placing the members ----

class ImportKindTest : public ImportTest, public ::testing::WithParamInterface<ArchiveKind> {};

std::string KindTestName(const ::testing::TestParamInfo<ArchiveKind>& info) {
  // Names each instance "bz2" or "zip".
  return KindName(info.param);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ImportKindTest,
                         ::testing::Values(ArchiveKind::kBz2, ArchiveKind::kZip), KindTestName);

TEST_P(ImportKindTest, EveryMemberReachesItsPlaceAndTheRestStaysBehind) {
  // One member for each place of the layout, including every listed etc file; user settings go to
  // the app-data folder and machine settings to the common app-data folder.
  const std::vector<std::pair<std::string, fs::path>> placed{
      {"ddfs/Spot 575.xml", HostFolder() / "Devices/Spot 575.xml"},
      {"icons/spot.png", HostFolder() / "Devices/Icons/spot.png"},
      {"images/spot_alt.png", HostFolder() / "Devices/Images/spot_alt.png"},
      {"stgimage/Gartenbühne.png", HostFolder() / "Resources/Stage Images/Gartenbühne.png"},
      {"plugins/Other.dll", HostFolder() / "Plugins/Other.dll"},
      {"outplugins/Qorvnet.out.dll", HostFolder() / "Qorvnet.out.dll"},
      {"project/Gala.cues", ProjectFolder() / "Gala.cues"},
      {"music/Walzer.wav", SpecialFolder(env::kCsidlPersonal) / "Walzer.wav"},
      {"etc/Quorvane.cfg", HostFolder() / "Quorvane.cfg"},
      {"etc/MIDIRemote.dat", HostFolder() / "MIDIRemote.dat"},
      {"etc/DMXInRemote.dat", HostFolder() / "DMXInRemote.dat"},
      {"etc/ColorLists.dat", HostFolder() / "ColorLists.dat"},
      {"etc/GoboLists.dat", HostFolder() / "GoboLists.dat"},
      {"etc/Qorv_User_Settings.ini",
       HostSettingsFolder(env::kCsidlAppData) / "Qorv_User_Settings.ini"},
      {"etc/Qorv_Machine_Settings.ini",
       HostSettingsFolder(env::kCsidlCommonAppData) / "Qorv_Machine_Settings.ini"},
  };
  for (const auto& [member, destination] : placed) archive.Add(member, "bytes of " + member);
  // The project file names a stage image elsewhere; after the import its Background points at the
  // host's stage images folder with the name from settings.ini, and Name=Gala stays.
  archive.Add("project/Gala.stg",
              "[General]\r\nBackground=D:\\old\\Gartenb\xfchne.png\r\nName=Gala\r\n");
  // The plugin's own settings inside the archive must not replace this installation's, which
  // own_settings checks after the import.
  archive.Add("etc/Carrovan.ini", "[Paths]\r\nbsdtar=D:\\elsewhere\\bsdtar.exe\r\n");
  archive.Add("etc/tracks.conf", ".\\Musik\\Walzer.wav\r\n");
  archive.Add("custom/readme.txt", "custom");
  archive.WriteSettings("Gala", "Gartenbühne.png");
  // The existing Gala.stg is replaced while Gala.notes stays, so the project folder is written
  // into, not cleared.
  ScratchPrefix::Write(ProjectFolder() / "Gala.stg", "old project file");
  ScratchPrefix::Write(ProjectFolder() / "Gala.notes", "stays");
  const std::string own_settings = ReadFile(SettingsFile());
  // Devices\Icons, Devices\Images and Resources\Stage Images do not exist yet.
  ScratchPrefix::Write(HostFolder() / "Devices/Other.xml", "stays");

  Import(archive.Pack(GetParam(), "Gala"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  for (const auto& [member, destination] : placed) {
    EXPECT_EQ(ReadFile(destination), "bytes of " + member) << member;
  }
  EXPECT_EQ(Profile(ProjectFolder() / "Gala.stg", "General", "Background"),
            R"(C:\Program Files\Quorvane\Plugins\..\Resources\Stage Images\Gartenbühne.png)");
  EXPECT_EQ(Profile(ProjectFolder() / "Gala.stg", "General", "Name"), "Gala");
  EXPECT_EQ(ReadFile(ProjectFolder() / "Gala.notes"), "stays");
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Other.xml"), "stays");
  EXPECT_EQ(ReadFile(SettingsFile()), own_settings);
  // custom/readme.txt is no member of any place and is not placed into Plugins.
  EXPECT_FALSE(fs::exists(HostFolder() / "Plugins/readme.txt"));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_P(ImportKindTest, LinksInTheArchiveAreNeverPlacedNorFollowed) {
  ScratchPrefix::Write(decoy / "secret.txt", "secret");
  ScratchPrefix::Write(decoy / "Gala.stg", "[General]\r\nBackground=decoy\r\n");
  archive.Add("ddfs/Spot.xml", "spot");
  archive.AddLink("ddfs/Secret.xml", decoy / "secret.txt");
  archive.AddLink("icons/outside", decoy);
  archive.AddLink("project/Gala.stg", decoy / "Gala.stg");
  fs::remove(archive.tree() / "images");
  // The whole images folder is replaced by a link to the decoy.
  archive.AddLink("images", decoy);
  archive.WriteSettings("Gala", "Bühne.png");
  const auto decoy_before = Snapshot(decoy);

  Import(archive.Pack(GetParam(), "links"));

  EXPECT_EQ(MessageLines(),
            (std::vector<std::string>{
                LinksNotTaken("ddfs/Secret.xml, icons/outside, images, project/Gala.stg"), kDone}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Spot.xml"), "spot");
  EXPECT_FALSE(fs::exists(fs::symlink_status(HostFolder() / "Devices/Secret.xml")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(HostFolder() / "Devices/Icons/outside")));
  // With the linked project file refused, the Background comes from a project file made from the
  // stage image name alone.
  EXPECT_EQ(Profile(ProjectFolder() / "Gala.stg", "General", "Background"),
            R"(C:\Program Files\Quorvane\Plugins\..\Resources\Stage Images\Bühne.png)");
  EXPECT_FALSE(fs::is_symlink(ProjectFolder() / "Gala.stg"));
  EXPECT_EQ(Snapshot(decoy), decoy_before);
}

// A project that shares a file through a link arrives whole; a link that names no file of
// the archive (dangling, a folder, another link, itself) is named, never followed.
TEST_P(ImportKindTest, LinksToFilesOfTheArchiveArriveAsCopiesAndTheOthersAreNamed) {
  archive.Add("stgimage/Gartenbühne.png", "image");
  // Link targets resolve from the link's own folder: this one and Alt.cues name regular files of
  // the archive and arrive as copies.
  archive.AddLink("images/Bühne.png", "../stgimage/Gartenbühne.png");
  archive.Add("project/Sommerfest.cues", "cues");
  archive.AddLink("project/Alt.cues", "Sommerfest.cues");
  archive.Add("ddfs/Spot.xml", "spot");
  // Refused cases: a missing file, a folder, a path through a link, a link to another link even
  // though that one ends at a file, a link to itself and a two-link cycle.
  archive.AddLink("ddfs/Dangling.xml", "Missing.xml");
  archive.AddLink("ddfs/Folder.xml", "../icons");
  archive.Add("icons/spot.png", "icon");
  archive.AddLink("ddfs/Through.xml", "Folder.xml/spot.png");
  archive.AddLink("ddfs/Chain.xml", "../images/Bühne.png");
  archive.AddLink("ddfs/Loop.xml", "Loop.xml");
  archive.AddLink("ddfs/Ping.xml", "Pong.xml");
  archive.AddLink("ddfs/Pong.xml", "Ping.xml");

  Import(archive.Pack(GetParam(), "shared"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{
                                LinksNotTaken("ddfs/Chain.xml, ddfs/Dangling.xml, ddfs/Folder.xml, "
                                              "ddfs/Loop.xml, ddfs/Ping.xml, ddfs/Pong.xml, "
                                              "ddfs/Through.xml"),
                                kDone}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/Images/Bühne.png"), "image");
  EXPECT_EQ(ReadFile(HostFolder() / "Resources/Stage Images/Gartenbühne.png"), "image");
  EXPECT_EQ(ReadFile(ProjectFolder() / "Alt.cues"), "cues");
  EXPECT_EQ(ReadFile(ProjectFolder() / "Sommerfest.cues"), "cues");
  EXPECT_FALSE(fs::is_symlink(ProjectFolder() / "Alt.cues"));
  std::vector<std::string> devices;
  for (const fs::directory_entry& entry : fs::directory_iterator(HostFolder() / "Devices")) {
    if (entry.is_regular_file()) devices.push_back(entry.path().filename().string());
  }
  // Devices holds only Spot.xml as a regular file, neither a copy nor a link of any refused name.
  EXPECT_EQ(devices, std::vector<std::string>{"Spot.xml"});
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_P(ImportKindTest, MembersNamedOutsideTheStagingFolderAreRefusedByTheUnpacker) {
  for (const std::string& outside :
       {std::string("../../../../../decoy/dotdot.txt"), (decoy / "absolute.txt").string()}) {
    // The file name after the last '/', "dotdot.txt" or "absolute.txt".
    const std::string planted = outside.substr(outside.rfind('/') + 1);
    // The file exists only while packing so the packer can read it; removing it afterwards means
    // any such file later seen in the decoy came from the import.
    ScratchPrefix::Write(decoy / planted, "planted");
    archive.Add("ddfs/Spot.xml", "spot");
    const fs::path packed = archive.Pack(GetParam(), "outside", {outside});
    fs::remove(decoy / planted);
    ScratchPrefix::Write(decoy / "keep.txt", "keep");
    const auto decoy_before = Snapshot(decoy);
    lines.clear();

    Import(packed);

    EXPECT_EQ(Snapshot(decoy), decoy_before) << outside;
    EXPECT_FALSE(fs::exists(StagingFolder())) << outside;
    const std::vector<std::string> messages = MessageLines();
    ASSERT_EQ(messages.size(), 1u) << outside;
    // Refused outright, or kept inside the staging folder where nothing places it.
    if (messages[0] == kUnpackFailed) {
      EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Spot.xml")) << outside;
    } else {
      EXPECT_EQ(messages[0], kDone) << outside;
      EXPECT_EQ(ReadFile(HostFolder() / "Devices/Spot.xml"), "spot") << outside;
    }
    // Removed so the next case starts without Spot.xml.
    fs::remove(HostFolder() / "Devices/Spot.xml");
  }
}

TEST_F(ImportTest, NamesInSettingsIniNeverWriteOutsideTheStagedProjectFolder) {
  ScratchPrefix::Write(decoy / "victim.stg", "[General]\r\nBackground=untouched\r\n");
  const auto decoy_before = Snapshot(decoy);
  struct Case {
    std::string project_name;
    std::string stage_image_name;
    // The project's files are not placed where the name of its file is unsafe.
    const char* message;
    const char* background;
  };
  const char* not_placed =
      R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: project" -> ok)";
  // Unsafe project names, climbing with backslashes, drive-qualified or "..", keep the project
  // part from being placed, so Gala.stg is absent and reads "<missing>"; unsafe stage image names
  // still place it but leave Background as exported.
  const Case cases[] = {
      {R"(..\..\..\..\..\decoy\victim)", "Bühne.png", not_placed, "<missing>"},
      {"Z:" + decoy.string() + "/victim", "Bühne.png", not_placed, "<missing>"},
      {"..", "Bühne.png", not_placed, "<missing>"},
      {"Gala", R"(..\..\..\..\..\decoy\victim.png)", kDone, "as exported"},
      {"Gala", "..", kDone, "as exported"},
  };
  for (const Case& c : cases) {
    archive.Add("project/Gala.stg", "[General]\r\nBackground=as exported\r\n");
    archive.WriteSettings(c.project_name, c.stage_image_name);
    lines.clear();

    Import(archive.Pack(ArchiveKind::kBz2, "names"));

    EXPECT_EQ(MessageLines(), (std::vector<std::string>{c.message})) << c.project_name;
    EXPECT_EQ(Profile(ProjectFolder() / "Gala.stg", "General", "Background"), c.background)
        << c.project_name << " " << c.stage_image_name;
    EXPECT_EQ(Snapshot(decoy), decoy_before) << c.project_name;
  }
  std::vector<fs::path> victims;
  // After all cases exactly one file named victim* exists in the whole prefix, the planted one, so
  // no case wrote one anywhere else.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.folder())) {
    if (entry.path().filename().string().starts_with("victim")) victims.push_back(entry.path());
  }
  EXPECT_EQ(victims, std::vector<fs::path>{decoy / "victim.stg"});
}

TEST_F(ImportTest, StageImageNameWithoutProjectFileMakesAProjectFileOfThatOneKey) {
  archive.WriteSettings("Gala", "Bühne.png");
  Import(archive.Pack(ArchiveKind::kBz2, "no-project-file"));
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  // With no project file in the archive but a stage image name, the import writes Gala.stg with
  // that one key; the file is in the ANSI code page, so it is converted before comparing.
  EXPECT_EQ(platform::codepage::AnsiToUtf8(ReadFile(ProjectFolder() / "Gala.stg")),
            "[General]\r\nBackground=C:\\Program Files\\Quorvane\\Plugins\\..\\Resources\\Stage "
            "Images\\Bühne.png\r\n");
}

TEST_F(ImportTest, LeftoversOfAnEarlierRunAreNeverPlaced) {
  ScratchPrefix::Write(StagingFolder() / "ddfs/Old.xml", "old");
  // A leftover etc/Quorvane.cfg in the staging folder must not overwrite this installation's file.
  ScratchPrefix::Write(StagingFolder() / "etc/Quorvane.cfg", "old configuration");
  ScratchPrefix::Write(HostFolder() / "Quorvane.cfg", "this installation's");
  archive.Add("ddfs/New.xml", "new");

  Import(archive.Pack(ArchiveKind::kZip, "fresh"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(ReadFile(HostFolder() / "Devices/New.xml"), "new");
  EXPECT_FALSE(fs::exists(HostFolder() / "Devices/Old.xml"));
  EXPECT_EQ(ReadFile(HostFolder() / "Quorvane.cfg"), "this installation's");
}

TEST_F(ImportTest, WhatCouldNotBePlacedIsNamedInPlaceOfTheCompletion) {
  ScratchPrefix::Write(HostFolder() / "Quorvane.cfg", "read-only configuration");
  // Making the host's Quorvane.cfg owner-read-only makes writing it fail.
  fs::permissions(HostFolder() / "Quorvane.cfg", fs::perms::owner_read);
  archive.Add("etc/Quorvane.cfg", "imported configuration");
  archive.Add("etc/GoboLists.dat", "gobos");
  archive.Add("ddfs/Spot.xml", "one");
  // The only ddfs members differ only in letter case, and ddfs is reported as not placed.
  archive.Add("ddfs/SPOT.xml", "two");
  archive.Add("project/Gala.stg", "project");
  // With this HostProject kept as the helper, the project part is reported as not placed and its
  // folder is not created.
  KeepQorvHelper(com::ComPtr<com::IQorvPluginHelper>(new HostProject("")));

  Import(archive.Pack(ArchiveKind::kBz2, "partly"));

  EXPECT_EQ(
      MessageLines(),
      (std::vector<std::string>{
          R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: ddfs, project, etc\Quorvane.cfg" -> ok)"}));
  // Failures are named per part and per etc file: GoboLists.dat from the same folder is placed
  // while Quorvane.cfg keeps its bytes.
  EXPECT_EQ(ReadFile(HostFolder() / "Quorvane.cfg"), "read-only configuration");
  EXPECT_EQ(ReadFile(HostFolder() / "GoboLists.dat"), "gobos");
  EXPECT_FALSE(fs::exists(ProjectFolder()));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_P(ImportKindTest, ArchiveOfWhichNothingArrivesIsNoCompletedImport) {
  // With an empty stage image name, no project file and only members that are never placed,
  // nothing arrives, and the run reports that instead of completing.
  archive.WriteSettings("Gala", "");
  archive.Add("custom/readme.txt", "custom");
  archive.Add("etc/Carrovan.ini", "[Paths]\r\nbsdtar=D:\\elsewhere\\bsdtar.exe\r\n");

  Import(archive.Pack(GetParam(), "nothing"));

  EXPECT_EQ(MessageLines(), (std::vector<std::string>{kNothingPlaced}));
  EXPECT_FALSE(fs::exists(StagingFolder()));
}

// ---- The music folder ----

TEST_F(ImportTest, MusicGoesToTheChosenFolderOrElseTheDocumentsFolder) {
  struct Case {
    const char* ask;                    // nullptr: the key is missing
    std::optional<std::string> chosen;  // the folder browser's answer
    bool browser_shown;
    fs::path music_folder;
  };
  const fs::path documents = SpecialFolder(env::kCsidlPersonal);
  // "1" shows the folder browser and uses its answer, while a cancel or empty answer falls back to
  // documents; "0" and "yes" show no browser; a missing key shows it as "1" does.
  const Case cases[] = {
      {"1", R"(C:\Musik\Gala)", true, prefix.drive_c() / "Musik/Gala"},
      {"1", std::nullopt, true, documents},
      {"1", "", true, documents},
      {"0", std::nullopt, false, documents},
      {"yes", R"(C:\Musik\Gala)", false, documents},
      {nullptr, R"(C:\Musik\Gala)", true, prefix.drive_c() / "Musik/Gala"},
  };
  for (const Case& c : cases) {
    Store("Settings", "ask_where_save_music", c.ask ? c.ask : "");
    // The key is first stored empty, then its line removed, so it is truly absent rather than
    // empty.
    if (!c.ask) WithoutKey(SettingsFile(), "ask_where_save_music");
    const char* shown = c.ask ? c.ask : "<missing>";
    if (c.browser_shown) ui.QueueFolderAnswer(c.chosen);
    archive.Add("music/Walzer.wav", "walzer");
    lines.clear();

    Import(archive.Pack(ArchiveKind::kBz2, "music"));

    // Every folder dialog uses the fixed title, style 1 and an empty start folder.
    for (const auto& record : ui.records()) {
      if (record.kind != "folder") continue;
      EXPECT_EQ(record.title, "Wählen Sie einen Ordner aus:");
      EXPECT_EQ(record.style, 1);
      EXPECT_EQ(record.init_dir, "");
    }
    // A cancel is recorded as "cancel" and an empty answer as nothing after the arrow; the count
    // is 1 only where the browser is shown.
    EXPECT_EQ(std::ranges::count(lines, "dialog folder \"Wählen Sie einen Ordner aus:\" -> " +
                                            c.chosen.value_or("cancel")),
              c.browser_shown ? 1 : 0)
        << shown;
    EXPECT_EQ(ReadFile(c.music_folder / "Walzer.wav"), "walzer") << shown;
    // Removed so a later case into the same folder cannot pass on the earlier file.
    fs::remove(c.music_folder / "Walzer.wav");
  }
}

}  // namespace
}  // namespace qorv::carrovan
