// "Exportieren" as a user runs it: qorv-host on a fresh example installation, the archive
// opened afterwards.
#include <sys/stat.h>

#include <functional>
#include <random>

#include "host/prefix/track_list.h"
#include "tests/archiver/export/export_scenario_fixture.h"
#include "tests/platform/read_only_mount.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// What a user adds to the example that must stay out of its archive: a device whose
// definition name differs only in case and whose image name climbs out of its folder, an
// icon name that climbs out with forward slashes, an inactive plug-in, a hidden plug-in the
// user settings mark active, an active DLL of the host folder that is no output plug-in,
// another project's file and a folder named like the project's files.
void AddWhatStaysOut() {
  // This adds, one by one, things the example could wrongly pull into the archive. Because the
  // tests compare against ExpectedMembers, any of them reaching the archive makes the comparison
  // fail.
  const std::string stage = ExampleProjectBase() + ".stg";
  // If the stage file has no DeviceCount, std::stoi throws and the test fails. With a count of 5,
  // the new section is Device6 and DeviceCount becomes 6.
  const int count = std::stoi(IniValue(stage, "General", "DeviceCount"));
  const std::string section = "Device" + std::to_string(count + 1);
  std::string twin(ExampleFixtures().front().definition_name);
  // The cast to unsigned char keeps bytes above 127 from being passed to tolower as negative
  // values.
  for (char& c : twin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  platform::profile::WriteString(section, "DefinitionName", twin, stage);
  // A stage file may name an image that would lead out of the staging tree.
  platform::profile::WriteString(section, "ALTIMAGE", R"(..\..\..\Entkommen.png)", stage);
  // This file sits where the climbing image name could lead. The before and after trees include
  // it, so moving or copying it would show.
  WriteBytes(R"(C:\Program Files\Entkommen.png)", "must stay where it is");
  platform::profile::WriteString("General", "DeviceCount", std::to_string(count + 1), stage);
  const std::string definition =
      Join(kDeviceFolder, std::string(ExampleFixtures().front().definition_name) + ".xml");
  // The definition file stays valid to read, with one extra icon element that climbs out with
  // forward slashes.
  WriteBytes(definition, ReadWindowsFile(definition) + "<icon icon=\"../../../Entkommen.png\"/>\n");
  WriteBytes(Join(kPluginFolder, "Ruhend.dll"), "inactive plug-in");
  WriteBytes(Join(kPluginFolder, ".Versteckt.dll"), "hidden plug-in");
  // Being active in the user settings is not enough for a hidden plug-in.
  platform::profile::WriteString("Plugins\\.Versteckt.dll", "Active", "1", UserSettingsFile());
  WriteBytes(Join(kHostFolder, "Hilfe.dll"), "no output plug-in");
  // This DLL is marked active in the machine settings and sits in the host folder, but only
  // Qorvnet.out.dll is expected under outplugins.
  platform::profile::WriteString("Plugins\\Hilfe.dll", "Active", "1", MachineSettingsFile());
  const std::string project_folder =
      ExampleProjectBase().substr(0, ExampleProjectBase().rfind('\\'));
  WriteBytes(project_folder + "\\Fremd.stg", "another project");
  // This is a folder whose name starts like the project's files, and it holds a file that must not
  // be exported as one of them.
  WriteBytes(project_folder + "\\Sommerfest.d\\inner.txt", "a folder named like the project");
}

class ArchiveKindTest : public ExportScenarioTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveKindTest, ArchiveHoldsTheProjectAndItsInstallationAndNothingElseChanges) {
  AddWhatStaysOut();
  const std::string archive = ArchivePath(GetParam());
  // The tree is taken after AddWhatStaysOut, so those additions are part of the baseline and only
  // the archive may be new.
  const Tree before = TreeOf(prefix());
  const ProgramRun run = Export(archive);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Lines(run.out), Contains(kDone));
  EXPECT_EQ(Unpack(archive), ExpectedMembers(true));
  Tree after = TreeOf(prefix());
  const std::string archive_member =
      platform::winpath::ToHost(archive).lexically_relative(prefix()).string();
  // An erase count of 1 shows that the archive exists at exactly the chosen path.
  EXPECT_EQ(after.erase(archive_member), 1u);
  EXPECT_EQ(after, before) << "only the archive is new; the staging tree is gone";
}

// How a program of the machine unpacks one kind of archive into a folder: its commands.
struct Reader {
  const char* name;
  // Readers are matched against the end of the archive's host path, so ".zip" selects only the zip
  // readers.
  const char* kind;  // the archive's extension
  std::vector<std::vector<std::string>> (*commands)(const std::string& archive,
                                                    const std::string& into);
};

std::vector<std::string> Python(const char* module_call, const std::string& archive,
                                const std::string& into) {
  // The archive and the target folder are passed as sys.argv[1] and sys.argv[2], not written into
  // the code string, so names with umlauts and blanks stay as they are.
  return {"/usr/bin/python3", "-c",
          std::string("import sys, tarfile, zipfile\n") + module_call +
              "(sys.argv[1]).extractall(sys.argv[2])",
          archive, into};
}

const Reader kReaders[] = {
    {"tarfile", ".tar.bz2",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{Python("tarfile.open", archive, into)};
     }},
    {"gnutar", ".tar.bz2",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{{"/usr/bin/tar", "-xjf", archive, "-C", into}};
     }},
    {"bsdtar", ".tar.bz2",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{
           {"/usr/bin/bsdtar", "-xf", archive, "-C", into}};
     }},
    // 7-Zip takes the tar out of the bzip2 stream first, then the members out of the tar.
    {"7z", ".tar.bz2",
     [](const std::string& archive, const std::string& into) {
       // The tar taken out of the bzip2 stream lands in a .tar folder inside the target. The
       // second command expects it to be called Sommerfest.tar, after the archive's base name. The
       // .tar folder stays in the tree, but only the named members are compared.
       const std::string tar = into + "/.tar";
       return std::vector<std::vector<std::string>>{
           {"/usr/bin/7z", "x", "-y", archive, "-o" + tar},
           {"/usr/bin/7z", "x", "-y", tar + "/Sommerfest.tar", "-o" + into}};
     }},
    {"zipfile", ".zip",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{Python("zipfile.ZipFile", archive, into)};
     }},
    {"bsdtar", ".zip",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{
           {"/usr/bin/bsdtar", "-xf", archive, "-C", into}};
     }},
    {"unzip", ".zip",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{{"/usr/bin/unzip", "-q", archive, "-d", into}};
     }},
    {"7z", ".zip",
     [](const std::string& archive, const std::string& into) {
       return std::vector<std::vector<std::string>>{
           {"/usr/bin/7z", "x", "-y", archive, "-o" + into}};
     }},
};

// A show with umlauts in its music's names, a track whose file is missing (named first and
// again later), a file named in two spellings, two tracks of one name (ignoring case) from
// different folders and one of that name on a drive the installation lacks: the one copied
// last stays, and one box names what the archive lacks, each once as the track list spells
// it. A later file whose copy fails half way (its read fails) takes the earlier one of its
// name with it: both are named.
TEST_P(ArchiveKindTest, MusicTheArchiveLacksIsNamedOnceBeforeTheCompletion) {
  // Song.wav and song.WAV share a name when case is ignored. In the track list, B's file comes
  // later, so its contents are the ones expected in music/Song.wav.
  WriteBytes(R"(C:\Musik\A\Song.wav)", "song from A");
  WriteBytes(R"(C:\Musik\B\song.WAV)", "song from B");
  WriteBytes(R"(C:\Musik\Bühne\Kühl.wav)", "kühl");
  // C:\Musik\mem is listed before Z:\proc\self\mem. The later copy's read fails, so the test
  // expects both names in the box and neither file in music.
  WriteBytes(R"(C:\Musik\mem)", "overwritten by a copy that fails");
  // Fehlt.wav is listed twice but is expected only once in the box. C:\MUSIK\Frühling.wav names a
  // file that also appears in another spelling, and it is expected in neither the box nor a second
  // member.
  const std::vector<std::string> files{
      R"(C:\Musik\Fehlt.wav)",      R"(.\Musik\Einlass.wav)",   R"(..\..\Musik\Walzer.wav)",
      R"(C:\Musik\Frühling.wav)",   R"(C:\Musik\Finale.wav)",   R"(C:\Musik\A\Song.wav)",
      R"(C:\Musik\Bühne\Kühl.wav)", R"(C:\MUSIK\Frühling.wav)", R"(C:\Musik\B\song.WAV)",
      R"(C:\Musik\Fehlt.wav)",      R"(C:\Musik\mem)",          R"(Z:\proc\self\mem)",
      R"(Q:\Musik\song.wav)"};
  std::vector<Track> tracks;
  std::string tracks_conf;
  for (const std::string& file : files) {
    tracks.push_back({"Titel", file, 250});
    // tracks.conf is expected to hold every reference in track list order, missing ones included,
    // each followed by CR LF.
    tracks_conf += Ansi(file) + "\r\n";
  }
  WriteBytes(ExampleProjectBase() + ".TrackList", EncodeTrackList(tracks));
  const std::string archive = ArchivePath(GetParam());

  const ProgramRun run = Export(archive);

  std::vector<std::string> boxes;
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("msgbox ")) boxes.push_back(line);
  }
  // Exactly one missing box comes before the completion, in the order each name first appears in
  // the track list.
  EXPECT_EQ(
      boxes,
      (std::vector<std::string>{
          R"(msgbox "Musik fehlt" "Folgende Musikdateien sind nicht im Archiv: C:\Musik\Fehlt.wav, C:\Musik\A\Song.wav, C:\Musik\mem, Z:\proc\self\mem, Q:\Musik\song.wav" -> ok)",
          kDone}));
  const Tree members = Unpack(archive);
  EXPECT_EQ(members.at("etc/tracks.conf"), tracks_conf);
  Tree music;
  for (const auto& [name, bytes] : members) {
    if (name.starts_with("music/")) music[name] = bytes;
  }
  const Tree expected = ExpectedMembers(true);
  // These six members are the only music members expected. Fehlt, mem, and the Z: and Q:
  // references add none.
  EXPECT_EQ(music, (Tree{{"music/Einlass.wav", expected.at("music/Einlass.wav")},
                         {"music/Walzer.wav", expected.at("music/Walzer.wav")},
                         {"music/Frühling.wav", expected.at("music/Frühling.wav")},
                         {"music/Finale.wav", expected.at("music/Finale.wav")},
                         {"music/Song.wav", "song from B"},
                         {"music/Kühl.wav", "kühl"}}));
  // Other programs, on any system, read the names as they are meant.
  const std::string host_archive = platform::winpath::ToHost(archive).string();
  for (const Reader& reader : kReaders) {
    if (!host_archive.ends_with(reader.kind)) continue;
    SCOPED_TRACE(reader.name);
    const fs::path into = work() / (std::string("read-by-") + reader.name);
    fs::create_directories(into);
    for (const std::vector<std::string>& command : reader.commands(host_archive, into.string())) {
      EXPECT_EQ(RunTool(command), 0) << command.front();
    }
    const Tree read = TreeOf(into);
    for (const char* name : {"music/Frühling.wav", "music/Kühl.wav", "stgimage/Gartenbühne.png"}) {
      // A member a reader did not produce compares as "<missing>" rather than throwing from at(),
      // so every reader's result is reported.
      EXPECT_EQ(read.contains(name) ? read.at(name) : "<missing>", members.at(name)) << name;
    }
  }
}

// ".zip" ends in "zip" and runs as Zip, while ".tar.bz2" runs as Bzip2.
INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveKindTest, ::testing::Values(".tar.bz2", ".zip"),
                         [](const auto& info) {
                           return std::string(info.param).ends_with("zip") ? "Zip" : "Bzip2";
                         });

TEST_F(ExportScenarioTest, WithMusicOffNoTrackListIsReadAndTheMusicFolderStaysEmpty) {
  Configure("0");
  // With music off, empty paths for tr, cat and sed must not stop the export. With music on, the
  // same empty paths are refused (see the check cases).
  for (std::string_view tool : {"tr", "cat", "sed"}) Store("Paths", tool, "");
  const ProgramRun run = Export(ArchivePath(".zip"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Lines(run.out), Contains(kDone));
  const Tree members = Unpack(ArchivePath(".zip"));
  EXPECT_EQ(members, ExpectedMembers(false));
  EXPECT_EQ(members.at("music"), kDirectory);
}

TEST_F(ExportScenarioTest, WithExportMusicAbsentTheMusicIsExported) {
  const std::string settings = Join(kPluginFolder, "Carrovan.ini");
  std::string bytes = Windows(settings);
  const std::string line = "export_music=1\r\n";
  // The test relies on Configure having written the key as this exact line, so that deleting it
  // leaves the settings file without it.
  ASSERT_NE(bytes.find(line), std::string::npos);
  WriteBytes(settings, bytes.erase(bytes.find(line), line.size()));
  // IniValue reports an absent key as "<missing>", which shows the key is gone before the export
  // runs.
  ASSERT_EQ(IniValue(settings, "Settings", "export_music"), "<missing>");
  ASSERT_THAT(Lines(Export(ArchivePath(".zip")).out), Contains(kDone));
  EXPECT_EQ(Unpack(ArchivePath(".zip")), ExpectedMembers(true));
}

TEST_F(ExportScenarioTest, ARelativeBackgroundIsTakenFromBehindTheProjectFolder) {
  // The relative path is resolved against the project folder, and the member keeps the image's own
  // name.
  platform::profile::WriteString("General", "Background", R"(.\bg\stage.jpg)",
                                 ExampleProjectBase() + ".stg");
  WriteBytes(ProjectFolder() + "\\bg\\stage.jpg", "the stage");
  ASSERT_THAT(Lines(Export(ArchivePath(".tar.bz2")).out), Contains(kDone));
  const Tree members = Unpack(ArchivePath(".tar.bz2"));
  Tree stage_images;
  for (const auto& [name, bytes] : members) {
    if (name.starts_with("stgimage/")) stage_images[name] = bytes;
  }
  EXPECT_EQ(stage_images, (Tree{{"stgimage/stage.jpg", "the stage"}}));
  // settings.ini names the image actually taken, not the example's usual background.
  EXPECT_EQ(members.at("settings.ini"),
            "[General]\r\nstgimgname=stage.jpg\r\nprojectname=Sommerfest\r\n");
}

struct CheckCase {
  const char* name;
  // prepare runs inside the test after SetUp. Building the cases therefore only captures work that
  // runs later, against the test's own installation.
  std::function<void()> prepare;
  std::string archive;
  std::vector<std::string> out;
};

void PrintTo(const CheckCase& check, std::ostream* out) { *out << check.name; }

const std::string kDialog = R"(dialog save "Zielort wählen" -> )";

std::vector<CheckCase> CheckCases() {
  // set returns a closure instead of writing now, because CheckCases runs when the suite is
  // instantiated, before any installation exists.
  auto set = [](const char* tool, std::string path) {
    return [tool, path] {
      platform::profile::WriteString("Paths", tool, path, Join(kPluginFolder, "Carrovan.ini"));
    };
  };
  auto clear = [set](const char* tool) { return set(tool, ""); };
  // A working cat in a folder of that name, configured as the cat path.
  auto cat_in = [set](std::string folder) {
    // This makes a working cat, so the only thing the check can object to is the folder's name.
    return [set, folder] {
      const std::string cat = folder + "\\cat.exe";
      MakeFolder(folder);
      fs::create_symlink("/usr/bin/cat", platform::winpath::ToHost(cat));
      set("cat", cat)();
    };
  };
  const std::string bz2 = std::string(kArchiveFolder) + "\\a.tar.bz2";
  const std::string zip = std::string(kArchiveFolder) + "\\a.zip";
  // The opening of the missing-tool box, which each case completes with its tool's name.
  const std::string missing_exe = R"(msgbox "Exe nicht gefunden" "Bitte Pfad für )";
  return {
      {"NoSettingsFile",
       [] { fs::remove(platform::winpath::ToHost(Join(kPluginFolder, "Carrovan.ini"))); },
       bz2,
       {R"(msgbox "Fehler" "Bitte erst das Plugin konfigurieren" -> ok)"}},
      {"CancelledDialog", [] {}, "cancel", {kDialog + "cancel"}},
      {"EmptyBsdtarPath",
       clear("bsdtar"),
       bz2,
       {kDialog + bz2, missing_exe + "bsdtar anpassen\" -> ok"}},
      {"EmptyZipPath", clear("zip"), zip, {kDialog + zip, missing_exe + "zip anpassen\" -> ok"}},
      {"EmptyTrPath", clear("tr"), zip, {kDialog + zip, missing_exe + "tr anpassen\" -> ok"}},
      {"EmptyCatPath", clear("cat"), zip, {kDialog + zip, missing_exe + "cat anpassen\" -> ok"}},
      {"EmptySedPathThoughSedNeverRuns",
       clear("sed"),
       zip,
       {kDialog + zip, missing_exe + "sed anpassen\" -> ok"}},
      {"TrCheckedBeforeCat",
       [clear] {
         // Both tools are empty, but the expected box names tr, which shows that tr is checked
         // before cat.
         clear("cat")();
         clear("tr")();
       },
       zip,
       {kDialog + zip, missing_exe + "tr anpassen\" -> ok"}},
      {"NoMachineSettingsFile",
       [] { fs::remove(platform::winpath::ToHost(MachineSettingsFile())); },
       bz2,
       {kDialog + bz2,
        R"(msgbox "Fehler" "Qorv muss ein mal beendet worden sein, damit das Plugin funktioniert" -> ok)"}},
      {"ExtensionNeitherBz2NorZip",
       clear("bsdtar"),
       std::string(kArchiveFolder) + "\\a.tar.gz",
       {kDialog + kArchiveFolder + "\\a.tar.gz",
        R"(msgbox "Fehler" "Bitte als .tar.bz2 oder .zip speichern" -> ok)"}},
      {"DoubleQuoteInTheArchivePath",
       [] {},
       std::string(kArchiveFolder) + "\\a\" b.zip",
       {kDialog + kArchiveFolder + "\\a\" b.zip",
        R"(msgbox "Fehler" "Ungültiger Dateiname, bitte einen anderen wählen" -> ok)"}},
      {"DoubleQuoteInThePackerPath",
       set("bsdtar", R"(C:\Program Files\a" b\bsdtar.exe)"),
       bz2,
       {kDialog + bz2, missing_exe + "bsdtar anpassen\" -> ok"}},
      {"DoubleQuoteInTheTrPath",
       set("tr", R"(C:\Program Files\a" b\tr.exe)"),
       zip,
       {kDialog + zip, missing_exe + "tr anpassen\" -> ok"}},
      {"AnAmpersandInTheCatPath",
       cat_in(R"(C:\Program Files\Rock & Roll)"),
       zip,
       {kDialog + zip, missing_exe + "cat anpassen\" -> ok"}},
      {"ACaretInTheCatPath",
       cat_in(R"(C:\Program Files\Rock ^ Roll)"),
       zip,
       {kDialog + zip, missing_exe + "cat anpassen\" -> ok"}},
      {"ArchiveInsideTheStagingTree",
       [] {},
       std::string(kStagingRoot) + "\\etc\\a.zip",
       {kDialog + kStagingRoot + "\\etc\\a.zip",
        R"(msgbox "Fehler" "Das Archiv darf nicht im Zwischenordner C:\windows\temp\qorv_carrovan\ liegen, bitte einen anderen Ort wählen" -> ok)"}},
  };
}

class ExportCheckTest : public ExportScenarioTest,
                        public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ExportCheckTest, EndsWithItsMessageCreatingNothing) {
  // The tree is taken only after prepare, so the case's own changes are the baseline and any new
  // staging folder or archive shows up.
  GetParam().prepare();
  const Tree before = TreeOf(prefix());
  const ProgramRun run = Export(GetParam().archive);
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output must equal the expected lines, so any extra box or dialog fails the case.
  EXPECT_EQ(Lines(run.out), GetParam().out);
  EXPECT_EQ(TreeOf(prefix()), before) << "no staging folder, no archive";
}

INSTANTIATE_TEST_SUITE_P(Checks, ExportCheckTest, ::testing::ValuesIn(CheckCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportScenarioTest, MachineSettingsFileFromEitherPlace) {
  const std::string bytes = Windows(MachineSettingsFile());
  for (const char* place : {"QORV_CSIDL_35", "QORV_ALLUSERSPROFILE"}) {
    SCOPED_TRACE(place);
    qorv::testing::ScopedEnvironment environment;
    // Both places point to empty folders first, and then only the place under test points to
    // C:\Hier. Each iteration therefore finds the file in just one place.
    environment.Set("QORV_CSIDL_35", R"(C:\Leer)");
    environment.Set("QORV_ALLUSERSPROFILE", R"(C:\AuchLeer)");
    environment.Set(place, R"(C:\Hier)");
    // The default file is removed so that the copy under C:\Hier is the only one the export can
    // find.
    fs::remove(platform::winpath::ToHost(MachineSettingsFile()));
    WriteBytes(R"(C:\Hier\Fennoria\Quorvane\Qorv_Machine_Settings.ini)", bytes);
    // Each place gets its own archive, for example Sommerfest-QORV_CSIDL_35.zip.
    const std::string archive = ArchivePath(std::string("-") + place + ".zip");
    ASSERT_THAT(Lines(Export(archive).out), Contains(kDone));
    const Tree members = Unpack(archive);
    EXPECT_EQ(members.at("etc/Qorv_Machine_Settings.ini"), bytes);
    EXPECT_TRUE(members.contains("outplugins/Qorvnet.out.dll"));
    // Removing C:\Hier keeps the first iteration's file from being found in the second.
    fs::remove_all(platform::winpath::ToHost(R"(C:\Hier)"));
  }
}

TEST_F(ExportScenarioTest, WhatAnEarlierRunLeftNeverReachesTheArchive) {
  WriteBytes(std::string(kStagingRoot) + "\\etc\\tracks.conf", "C:\\alt\\Alt.wav\r\n");
  WriteBytes(std::string(kStagingRoot) + "\\project\\Alt.stg", "old project");
  WriteBytes(std::string(kStagingRoot) + "\\custom\\gesperrt\\innen.txt", "locked in");
  // The folder is left readable but not writable, and the export still has to clear it and pack
  // only fresh content.
  fs::permissions(platform::winpath::ToHost(std::string(kStagingRoot) + "\\custom\\gesperrt"),
                  fs::perms::owner_read | fs::perms::owner_exec);
  const ProgramRun run = Export(ArchivePath(".tar.bz2"));
  ASSERT_THAT(Lines(run.out), Contains(kDone));
  EXPECT_EQ(Unpack(ArchivePath(".tar.bz2")), ExpectedMembers(true));
  EXPECT_FALSE(Exists(kStagingRoot));
}

// What cannot go, even for root (a read-only mount), is never packed: no archive is made.
TEST_F(ExportScenarioTest, WhatAnEarlierRunLeftAndCannotGoIsNeverPacked) {
  WriteBytes(std::string(kStagingRoot) + "\\project\\Alt.stg", "old project");
  // A read-only bind mount cannot be written even by root, so the leftover Alt.stg cannot be
  // removed.
  qorv::testing::ReadOnlyBindMount fixed(
      platform::winpath::ToHost(std::string(kStagingRoot) + "\\project"));
  ASSERT_TRUE(fixed.mounted());

  const ProgramRun run = Export(ArchivePath(".zip"));

  EXPECT_THAT(Lines(run.out), Contains(kPackingFailed));
  EXPECT_THAT(Lines(run.out), ::testing::Not(Contains(kDone)));
  EXPECT_FALSE(Exists(ArchivePath(".zip")));
}

TEST_F(ExportScenarioTest, AFailedPackingIsReportedAndKeepsTheOldArchive) {
  const std::string archive = ArchivePath(".tar.bz2");
  // A packer that exits with an error, one that cannot start, one that writes nothing.
  fs::create_symlink("/bin/true", platform::winpath::ToHost(ToolPath("true.exe")));
  for (const std::string& packer :
       {ToolPath("sed.exe"), ToolPath("fehlt.exe"), ToolPath("true.exe")}) {
    SCOPED_TRACE(packer);
    Store("Paths", "bsdtar", packer);
    // The old archive is written again on each iteration, so each packer is checked against the
    // same bytes.
    WriteBytes(archive, "old archive");
    const ProgramRun run = Export(archive);
    EXPECT_THAT(Lines(run.out), Contains(kPackingFailed));
    EXPECT_THAT(Lines(run.out), ::testing::Not(Contains(kDone)));
    EXPECT_EQ(Windows(archive), "old archive");
    // Only one entry is expected in the archive folder, the kept old archive, so no temporary or
    // partial file may remain.
    EXPECT_EQ(TreeOf(platform::winpath::ToHost(kArchiveFolder)).size(), 1u) << "no stray file";
    EXPECT_FALSE(Exists(kStagingRoot));
  }
}

// A project file of that many bytes that bzip2 cannot shrink, so packing and unpacking it
// takes seconds.
void AddLargeProjectFile(std::size_t bytes) {
  // Seeding with the size makes the content the same on every run for a given size.
  std::mt19937_64 random(bytes);
  std::string content(bytes, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  WriteBytes(ExampleProjectBase() + ".video", content);
}

// This is 32 × 1,048,576 = 33,554,432 bytes.
constexpr std::size_t kLargeFile = 32u << 20;

// "Abbrechen" while the packer runs: the user's own choice, said as such, on the failure
// path otherwise, with the old archive kept.
TEST_F(ExportScenarioTest, ACancelledPackingIsReportedAndKeepsTheOldArchive) {
  // With music off, the packer's time goes to the large project file, which leaves room to cancel
  // while it runs.
  Configure("0");
  AddLargeProjectFile(kLargeFile);
  const std::string archive = ArchivePath(".tar.bz2");
  WriteBytes(archive, "old archive");
  // The cancel step is given as `before`, so it is queued ahead of the dialog answer and the
  // click.
  const ProgramRun run = ClickWithArchive("cmdExport", archive, "cancel after 300\n");

  EXPECT_EQ(run.status, 0) << run.err;
  // The " -vcjf " part picks out the packer's command line among any other cancelled processes.
  EXPECT_THAT(Lines(run.out), Contains(::testing::AllOf(::testing::StartsWith("cancelled "),
                                                        HasSubstr(" -vcjf "))));
  EXPECT_THAT(Lines(run.out),
              Contains(R"(msgbox "Carrovan" "Der Export wurde abgebrochen." -> ok)"));
  EXPECT_THAT(Lines(run.out), ::testing::Not(Contains(kPackingFailed)));
  EXPECT_THAT(Lines(run.out), ::testing::Not(Contains(kDone)));
  EXPECT_EQ(Windows(archive), "old archive");
  EXPECT_EQ(TreeOf(platform::winpath::ToHost(kArchiveFolder)).size(), 1u) << "no stray file";
  EXPECT_FALSE(Exists(kStagingRoot));
}

// "Abbrechen" while the unpacker runs: said as the user's choice; nothing of the archive
// reaches the installation.
TEST_F(ExportScenarioTest, ACancelledUnpackingPlacesNothing) {
  Configure("0");
  // With this setting off, the import shows no music location dialog that would stop the script.
  Store("Settings", "ask_where_save_music", "0");
  AddLargeProjectFile(kLargeFile);
  const std::string archive = ArchivePath(".tar.bz2");
  // The first export has to succeed so that there is an archive to import.
  ASSERT_THAT(Lines(Export(archive).out), Contains(kDone));
  const Tree before = TreeOf(prefix() / "drive_c");
  const ProgramRun run = ClickWithArchive("cmdImport", archive, "cancel after 300\n");

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Lines(run.out),
              Contains(::testing::AllOf(::testing::StartsWith("cancelled "), HasSubstr(" -xf "))));
  EXPECT_THAT(Lines(run.out),
              Contains(R"(msgbox "Carrovan" "Der Import wurde abgebrochen." -> ok)"));
  // A cancel must not also be reported as a failed unpack.
  EXPECT_THAT(Lines(run.out), ::testing::Not(Contains(HasSubstr("nicht entpackt"))));
  EXPECT_FALSE(Exists(kStagingRoot));
  EXPECT_TRUE(TreeOf(prefix() / "drive_c") == before) << "nothing placed, nothing left";
}

TEST_F(ExportScenarioTest, AnExistingArchiveIsReplacedNotUpdated) {
  const std::string archive = ArchivePath(".zip");
  WriteBytes(std::string(kArchiveFolder) + "\\alt.txt", "from an old archive");
  // zip -j stores alt.txt without its folder, giving an archive with a member that the export
  // would not produce.
  ASSERT_EQ(
      RunTool({"zip", "-j", platform::winpath::ToHost(archive).string(),
               platform::winpath::ToHost(std::string(kArchiveFolder) + "\\alt.txt").string()}),
      0);
  // The source file is removed, so the archive folder holds only the archive, as the size check
  // below expects.
  fs::remove(platform::winpath::ToHost(std::string(kArchiveFolder) + "\\alt.txt"));
  ASSERT_THAT(Lines(Export(archive).out), Contains(kDone));
  // Equality shows alt.txt is not in the archive, so the archive was written anew and not added
  // to.
  EXPECT_EQ(Unpack(archive), ExpectedMembers(true));
  EXPECT_EQ(TreeOf(platform::winpath::ToHost(kArchiveFolder)).size(), 1u) << "no stray file";
}

TEST_F(ExportScenarioTest, TheStagingTreeIsGoneWhenTheCompletionIsShown) {
  // The cat step runs after the completion box is answered, and its error shows that the staging
  // tree is already gone by then.
  const ProgramRun run =
      Export(ArchivePath(".zip"), std::string("cat ") + kStagingRoot + "\\settings.ini\n");
  EXPECT_THAT(Lines(run.out), Contains(kDone));
  EXPECT_THAT(run.err, HasSubstr("cat: no file " + std::string(kStagingRoot)));
}

TEST_F(ExportScenarioTest, ATrPathWithABlankWorks) {
  const std::string tr = R"(C:\Program Files\Meine Werkzeuge\tr.exe)";
  MakeFolder(R"(C:\Program Files\Meine Werkzeuge)");
  // The symlink makes a real tr reachable through a path with a blank, so the archive depends on
  // quoting working.
  fs::create_symlink("/usr/bin/tr", platform::winpath::ToHost(tr));
  Store("Paths", "tr", tr);
  ASSERT_THAT(Lines(Export(ArchivePath(".zip")).out), Contains(kDone));
  EXPECT_EQ(Unpack(ArchivePath(".zip")), ExpectedMembers(true));
}

TEST_F(ExportScenarioTest, AReferenceThatCannotBeParsedIsReportedWrittenAndTried) {
  // "Lied.wav" is a reference with no folder. The test expects it to be reported, written to
  // tracks.conf and tried, without stopping the next track.
  WriteBytes(ExampleProjectBase() + ".TrackList",
             EncodeTrackList(
                 {{"Ohne Pfad", "Lied.wav", 250}, {"Einlass", R"(.\Musik\Einlass.wav)", 250}}));
  const ProgramRun run = Export(ArchivePath(".zip"));
  EXPECT_THAT(
      Lines(run.out),
      ::testing::IsSupersetOf(
          {R"(msgbox "Ungültiger Pfad" "Konnte folgenden Pfad nicht parsen: Lied.wav Bitte im Quorvane Forum posten" -> ok)",
           kDone}));
  const Tree members = Unpack(ArchivePath(".zip"));
  // The unparsable reference stays in tracks.conf as written, ahead of the valid one.
  EXPECT_EQ(members.at("etc/tracks.conf"), "Lied.wav\r\n.\\Musik\\Einlass.wav\r\n");
  EXPECT_TRUE(members.contains("music/Einlass.wav"));
  EXPECT_FALSE(members.contains("music/Lied.wav"));
}

TEST_F(ExportScenarioTest, WithNoProjectOpenNoProjectFilesAreExported) {
  // Files in the working folder that a missing project name could point to, such as an empty base
  // name plus ".stg".
  WriteBytes(platform::winpath::ToWindows(work() / ".stg"), "not a project");
  WriteBytes(platform::winpath::ToWindows(work() / "x.TrackList"), "not a track list");
  const ProgramRun run = Export(ArchivePath(".zip"), "", false);
  ASSERT_THAT(Lines(run.out), Contains(kDone));
  const Tree members = Unpack(ArchivePath(".zip"));
  EXPECT_EQ(members.at("project"), kDirectory);
  EXPECT_FALSE(members.contains("project/.stg"));
  EXPECT_EQ(members.at("music"), kDirectory);
  EXPECT_EQ(members.at("etc/tracks.conf"), "");
  // With no project open, both values in settings.ini are empty but the keys are still written.
  EXPECT_EQ(members.at("settings.ini"), "[General]\r\nstgimgname=\r\nprojectname=\r\n");
  EXPECT_TRUE(members.contains("etc/Carrovan.ini"));
}

}  // namespace
}  // namespace qorv::host::testing
