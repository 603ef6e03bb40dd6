// What an import keeps of the files it replaces, through the tool window's "Importieren".
#include <gmock/gmock.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contract/import_backup_layout.h"
#include "tests/archiver/import/import_fixture.h"
#include "tests/platform/crafted_tree.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::carrovan {
namespace {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr const char* kKeepFailed =
    R"(msgbox "Carrovan" "Die vorhandenen Dateien konnten nicht gesichert werden" -> ok)";

ino_t InodeOf(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
  return info.st_ino;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != text.npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  std::ranges::sort(lines);
  return lines;
}

// The folder name of the first backup made at that time.
std::string StampOf(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return import_backup::BackupName(local, 1);
}

// Drive D: on another file system than the prefix (/dev/shm), for a file no second name
// reaches; none where /dev/shm is on the prefix's own.
std::optional<fs::path> OtherFileSystemDrive(const ScratchPrefix& prefix) {
  std::string pattern = "/dev/shm/qorv-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  struct stat shm {
  }, own{};
  if (stat(pattern.c_str(), &shm) != 0 || stat(prefix.prefix().c_str(), &own) != 0 ||
      shm.st_dev == own.st_dev) {
    fs::remove_all(pattern);
    return std::nullopt;
  }
  fs::create_directory_symlink(pattern, prefix.prefix() / "dosdevices" / "d:");
  return fs::path(pattern);
}

class ImportBackupTest : public ImportTest {
 protected:
  fs::path BackupRoot() const { return PluginFolder() / "Sicherung"; }

  // The backup folders, oldest first.
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(BackupRoot(), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    return import_backup::SortedBackups(names);
  }

  // A kept file of the newest backup, by its path below drive C:.
  std::string Kept(const std::string& backup, const std::string& path_in_c) const {
    return ScratchPrefix::Read(BackupRoot() / backup / "C" / path_in_c);
  }

  fs::path PackSpot(const std::string& content, const std::string& base_name) {
    archive.Add("ddfs/Spot.xml", content);
    return archive.Pack(ArchiveKind::kBz2, base_name);
  }
};

// The device of the same name (found ignoring case) and the host's configuration are kept
// under their full paths as second names of the very files replaced, and the list names
// them beside the new files; the folder the import made is noted for taking it back.
TEST_F(ImportBackupTest, KeepsEachReplacedFileAsASecondNameAndListsWhatArrived) {
  const fs::path own_spot = HostFolder() / "Devices/spot.xml";
  ScratchPrefix::Write(own_spot, "own spot");
  ScratchPrefix::Write(HostFolder() / "Quorvane.cfg", "own configuration");
  const ino_t own_spot_inode = InodeOf(own_spot);
  archive.Add("ddfs/Spot.xml", "their spot");
  archive.Add("ddfs/Wash.xml", "their wash");
  archive.Add("images/top.png", "png");
  archive.Add("etc/Quorvane.cfg", "their configuration");

  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "Gala");
  const std::time_t started = std::time(nullptr);

  Import(packed);

  EXPECT_THAT(MessageLines(), ElementsAre(kDone));
  EXPECT_EQ(ScratchPrefix::Read(own_spot), "their spot");
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_THAT(backups[0], ::testing::AnyOf(StampOf(started), StampOf(std::time(nullptr))));
  EXPECT_EQ(Kept(backups[0], "Program Files/Quorvane/Devices/spot.xml"), "own spot");
  EXPECT_EQ(InodeOf(BackupRoot() / backups[0] / "C/Program Files/Quorvane/Devices/spot.xml"),
            own_spot_inode);
  EXPECT_EQ(Kept(backups[0], "Program Files/Quorvane/Quorvane.cfg"), "own configuration");
  const fs::path backup = BackupRoot() / backups[0];
  EXPECT_THAT(SortedLines(ScratchPrefix::Read(backup / "Inhalt.txt")),
              ElementsAre(R"(ersetzt	C:\Program Files\Quorvane\Devices\spot.xml)",
                          R"(ersetzt	C:\Program Files\Quorvane\Quorvane.cfg)",
                          R"(neu	C:\Program Files\Quorvane\Devices\Images\top.png)",
                          R"(neu	C:\Program Files\Quorvane\Devices\Wash.xml)"));
  const import_backup::MadeByImport made =
      import_backup::ParseMade(ScratchPrefix::Read(backup / "Angelegt.txt"));
  EXPECT_THAT(made.folders, ElementsAre(R"(C:\Program Files\Quorvane\Devices\Images)"));
  std::vector<std::string> placed;
  for (const import_backup::PlacedFile& file : made.files) placed.push_back(file.path);
  EXPECT_THAT(placed, UnorderedElementsAre(R"(C:\Program Files\Quorvane\Devices\Images\top.png)",
                                           R"(C:\Program Files\Quorvane\Devices\Wash.xml)"));
}

// A file that a move could not replace (its folder nobody may change, root included) is
// neither kept nor listed; with nothing else placed, no backup stays.
TEST_F(ImportBackupTest, WhatNoMoveReplacedIsNotKept) {
  ScratchPrefix::Write(ProjectFolder() / "Gala.stg", "own project");
  archive.Add("project/Gala.stg", "their project");
  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "Gala");
  ASSERT_TRUE(qorv::testing::SetFileFlags(ProjectFolder(), FS_IMMUTABLE_FL));

  Import(packed);

  qorv::testing::ClearFileFlags(ProjectFolder());
  EXPECT_THAT(
      MessageLines(),
      ElementsAre(R"(msgbox "Fehler" "Folgende Teile wurden nicht übernommen: project" -> ok)"));
  EXPECT_EQ(ScratchPrefix::Read(ProjectFolder() / "Gala.stg"), "own project");
  EXPECT_FALSE(fs::exists(BackupRoot()));
}

// Where no second name can be made (the file lies on another file system than the plug-in
// folder), the replaced file is kept as a copy.
TEST_F(ImportBackupTest, KeepsACopyWhereTheFileSystemGivesNoSecondName) {
  const std::optional<fs::path> drive_d = OtherFileSystemDrive(prefix);
  if (!drive_d) GTEST_SKIP() << "/dev/shm is on the file system of the temporary folder";
  qorv::testing::ScopedEnvironment environment;
  environment.Set("QORV_CSIDL_26", R"(D:\Roaming)");
  const fs::path own = *drive_d / "Roaming/Fennoria/Quorvane/Qorv_User_Settings.ini";
  ScratchPrefix::Write(own, "own user settings");
  archive.Add("etc/Qorv_User_Settings.ini", "their user settings");

  Import(archive.Pack(ArchiveKind::kBz2, "Gala"));

  EXPECT_THAT(MessageLines(), ElementsAre(kDone));
  EXPECT_EQ(ScratchPrefix::Read(own), "their user settings");
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ScratchPrefix::Read(BackupRoot() / backups[0] /
                                "D/Roaming/Fennoria/Quorvane/Qorv_User_Settings.ini"),
            "own user settings");
  fs::remove_all(*drive_d);
}

// A file that can be neither linked from another file system nor copied (a named pipe where
// the host's user settings belong) ends the import before anything moves, and leaves no
// backup behind.
TEST_F(ImportBackupTest, AFileThatCanNeitherBeLinkedNorCopiedEndsTheImportUnmoved) {
  const std::optional<fs::path> drive_d = OtherFileSystemDrive(prefix);
  if (!drive_d) GTEST_SKIP() << "/dev/shm is on the file system of the temporary folder";
  qorv::testing::ScopedEnvironment environment;
  environment.Set("QORV_CSIDL_26", R"(D:\Roaming)");
  const fs::path settings_folder = *drive_d / "Roaming/Fennoria/Quorvane";
  fs::create_directories(settings_folder);
  ASSERT_EQ(mkfifo((settings_folder / "Qorv_User_Settings.ini").c_str(), 0644), 0);
  ScratchPrefix::Write(HostFolder() / "Devices/Spot.xml", "own spot");
  archive.Add("ddfs/Spot.xml", "their spot");
  archive.Add("etc/Qorv_User_Settings.ini", "their user settings");
  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "Gala");
  fs::create_directories(StagingFolder().parent_path());
  const auto before = Snapshot(prefix.drive_c());

  Import(packed);

  EXPECT_THAT(MessageLines(), ElementsAre(kKeepFailed));
  EXPECT_EQ(Snapshot(prefix.drive_c()), before);
  EXPECT_TRUE(fs::is_fifo(settings_folder / "Qorv_User_Settings.ini"));
  fs::remove_all(*drive_d);
}

struct KeepFault {
  const char* name;
  // Puts Sicherung\ out of reach of the import, as root too.
  void (*block)(const fs::path& backup_root, const fs::path& elsewhere);
};

// When the replaced files cannot be kept, nothing is moved: the installation stays as it
// was, byte for byte, the staging tree goes, and nothing is written through a link.
TEST_F(ImportBackupTest, WhenKeepingFailsNothingIsMoved) {
  const KeepFault faults[] = {
      {"BackupFolderNameTakenByAFile",
       [](const fs::path& root, const fs::path&) { ScratchPrefix::Write(root, "a file"); }},
      {"BackupFolderLeadsElsewhere",
       [](const fs::path& root, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, root);
       }},
  };
  archive.Add("ddfs/Spot.xml", "their spot");
  archive.Add("music/Walzer.wav", "their waltz");
  const fs::path packed = archive.Pack(ArchiveKind::kBz2, "Gala");
  ScratchPrefix::Write(HostFolder() / "Devices/Spot.xml", "own spot");
  const fs::path elsewhere = prefix.folder() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(StagingFolder().parent_path());
  for (const KeepFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    fs::remove_all(BackupRoot());
    fault.block(BackupRoot(), elsewhere);
    const auto before = Snapshot(prefix.drive_c());
    lines.clear();

    Import(packed);

    EXPECT_THAT(MessageLines(), ElementsAre(kKeepFailed));
    EXPECT_EQ(Snapshot(prefix.drive_c()), before);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(BackupRoot());
  }
}

// Six imports in a row: the backups of the last five stay, each holding what its import
// replaced, and a folder of the user's own in Sicherung\ is left alone.
TEST_F(ImportBackupTest, SixImportsInARowLeaveTheBackupsOfTheLastFive) {
  ScratchPrefix::Write(HostFolder() / "Devices/Spot.xml", "own spot");
  fs::create_directories(BackupRoot() / "meine Sachen");
  for (int version = 1; version <= 6; ++version) {
    Import(PackSpot("version " + std::to_string(version), "Gala" + std::to_string(version)));
  }

  EXPECT_EQ(MessageLines(), std::vector<std::string>(6, kDone));
  std::vector<std::string> kept;
  for (const std::string& backup : Backups()) {
    kept.push_back(Kept(backup, "Program Files/Quorvane/Devices/Spot.xml"));
  }
  EXPECT_THAT(kept, ElementsAre("version 1", "version 2", "version 3", "version 4", "version 5"));
  EXPECT_TRUE(fs::is_directory(BackupRoot() / "meine Sachen"));
}

// An archive that places nothing leaves no backup behind.
TEST_F(ImportBackupTest, NothingPlacedNothingKept) {
  archive.WriteSettings("Gala", "");

  Import(archive.Pack(ArchiveKind::kBz2, "Gala"));

  EXPECT_THAT(MessageLines(), ElementsAre(kNothingPlaced));
  EXPECT_FALSE(fs::exists(BackupRoot()));
}

}  // namespace
}  // namespace qorv::carrovan
