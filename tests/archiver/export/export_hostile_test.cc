// "Exportieren" against hostile track lists, faults while it runs and paths full of the
// characters a shell would act on: a clear outcome each time, and nothing changed outside
// the staging tree and the chosen archive.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/prefix/track_list.h"
#include "tests/archiver/export/export_scenario_fixture.h"
#include "tests/platform/scoped_environment.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

constexpr const char* kOldArchive = "old archive";

// Every file and folder under a host folder with its size and a checksum of its bytes.
using Listing = std::map<std::string, std::string>;

Listing ListingOf(const fs::path& root) {
  Listing listing;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    if (entry.is_directory()) {
      listing[relative] = kDirectory;
      continue;
    }
    const std::string bytes = ReadHostFile(entry.path());
    listing[relative] =
        std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
  }
  return listing;
}

std::string TrackListOf(const std::vector<std::string>& files) {
  std::vector<Track> tracks;
  for (const std::string& file : files) tracks.push_back({"Titel", file, 250});
  return Ansi(EncodeTrackList(tracks));
}

// tracks.conf as the export writes it: a CR LF line each, in the ANSI code page.
std::string ConfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += Ansi(line) + "\r\n";
  return text;
}

// The members of `tree` under "music/", by name.
std::vector<std::string> MusicNames(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : tree) {
    if (path.starts_with("music/")) names.push_back(path.substr(6));
  }
  return names;
}

// The message boxes the run showed, in order.
std::vector<std::string> Boxes(const ProgramRun& run) {
  std::vector<std::string> shown;
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("msgbox ")) shown.push_back(line);
  }
  return shown;
}

class ExportHostileTest : public ExportScenarioTest {
 protected:
  void SetUp() override {
    ExportScenarioTest::SetUp();
    decoy_ = work() / "decoy";
    fs::create_directories(decoy_ / "inner");
    std::ofstream(decoy_ / "inner" / "keep.txt") << "beside the prefix";
    WriteBytes(Archive(), kOldArchive);
  }

  static std::string Archive() { return ArchivePath(".zip"); }

  void TakeListings() {
    prefix_before_ = ListingOf(prefix());
    decoy_before_ = ListingOf(decoy_);
  }

  // Only the archive (when `archive_changes`) and what `changed` names may differ from the
  // listings taken before; the staging tree is gone.
  void ExpectNothingElseChanged(bool archive_changes,
                                const std::vector<std::string>& changed = {}) {
    Listing before = prefix_before_;
    Listing after = ListingOf(prefix());
    std::vector<std::string> allowed = changed;
    if (archive_changes) allowed.push_back(Archive());
    for (const std::string& windows_path : allowed) {
      const std::string relative =
          platform::winpath::ToHost(windows_path).lexically_relative(prefix()).string();
      before.erase(relative);
      after.erase(relative);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(ListingOf(decoy_), decoy_before_);
    EXPECT_FALSE(Exists(kStagingRoot));
  }

  // Replaces the tool with a script; the tool folder's own links lead to the machine's
  // programs, so the link goes first.
  static void WriteTool(std::string_view exe, const std::string& script) {
    fs::remove(platform::winpath::ToHost(ToolPath(exe)));
    WriteBytes(ToolPath(exe), "#!/bin/sh\n" + script);
    fs::permissions(platform::winpath::ToHost(ToolPath(exe)), fs::perms::owner_all);
  }

  static std::string Host(std::string_view windows_path) {
    return platform::winpath::ToHost(windows_path).string();
  }

  void ExpectFailedAndOldArchiveKept(const ProgramRun& run) {
    EXPECT_THAT(Lines(run.out), Contains(kPackingFailed)) << run.out << run.err;
    EXPECT_THAT(Lines(run.out), Not(Contains(kDone)));
    EXPECT_EQ(Windows(Archive()), kOldArchive);
    ExpectNothingElseChanged(false);
  }

  fs::path decoy_;
  Listing prefix_before_;
  Listing decoy_before_;
};

struct TrackListCase {
  const char* name;
  std::function<std::string()> track_list;  // the bytes of the project's track list
  std::string tracks_conf;
  std::vector<std::string> music;
  std::vector<std::string> messages;  // besides the completion
};

void PrintTo(const TrackListCase& c, std::ostream* out) { *out << c.name; }

std::string Many(int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(i % 2 == 0 ? ".\\Musik\\Einlass.wav"
                               : "kaputt" + std::to_string(i / 2) + ".mp3");
  }
  return TrackListOf(files);
}

// The boxes of an export whose track list is Many(count): one for each reference that cannot
// be parsed, then the one that names them all as missing from the archive.
std::vector<std::string> ManyMessages(int count) {
  std::vector<std::string> messages;
  std::vector<std::string> missing;
  for (int i = 0; i < count / 2; ++i) {
    const std::string reference = "kaputt" + std::to_string(i) + ".mp3";
    messages.push_back(R"(msgbox "Ungültiger Pfad" "Konnte folgenden Pfad nicht parsen: )" +
                       reference + R"( Bitte im Quorvane Forum posten" -> ok)");
    missing.push_back(reference);
  }
  messages.push_back(MusicMissing(missing));
  return messages;
}

std::string ManyLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines +=
        i % 2 == 0 ? ".\\Musik\\Einlass.wav\r\n" : "kaputt" + std::to_string(i / 2) + ".mp3\r\n";
  }
  return lines;
}

// 100 MB of every byte value in turn, which holds no marker, with one track at its end.
std::string HundredMegabytes() {
  std::string text(100 << 20, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 256);
  return text + TrackListOf({"C:\\Musik\\Finale.wav"});
}

const std::vector<TrackListCase>& TrackListCases() {
  static const std::vector<TrackListCase> cases = {
      {"Empty", [] { return std::string(); }, "", {}, {}},
      {"HundredMegabytes",
       HundredMegabytes,
       ConfLines({"C:\\Musik\\Finale.wav"}),
       {"Finale.wav"},
       {}},
      {"AReferenceMarkerAtTheVeryEnd",
       [] { return TrackListOf({"C:\\Musik\\Finale.wav"}) + "associatedfilename"; },
       ConfLines({"C:\\Musik\\Finale.wav"}),
       {"Finale.wav"},
       {}},
      {"AnEndMarkerCutShortAtTheVeryEnd",
       [] {
         return TrackListOf({"C:\\Musik\\Finale.wav"}) + "associatedfilenameC:\\x.wav03L$keyname";
       },
       ConfLines({"C:\\Musik\\Finale.wav"}),
       {"Finale.wav"},
       {}},
      {"HundredThousandReferencesHalfOfThemUnparsable",
       [] { return Many(100'000); },
       ManyLines(100'000),
       {"Einlass.wav"},
       ManyMessages(100'000)},
      {"FoldersTheStagingTreeAndTheArchiveBeingWritten",
       [] {
         return TrackListOf({"C:\\Musik", "C:\\Musik\\", ".\\", "..\\", "C:\\",
                             "C:\\Exports\\Sommerfest.zip", std::string(kStagingRoot) + "\\etc",
                             std::string(kStagingRoot) + "\\music\\x.wav"});
       },
       ConfLines({"C:\\Musik", "C:\\Musik\\", ".\\", "..\\", "C:\\", "C:\\Exports\\Sommerfest.zip",
                  std::string(kStagingRoot) + "\\etc",
                  std::string(kStagingRoot) + "\\music\\x.wav"}),
       {"Sommerfest.zip"},
       {MusicMissing({"C:\\Musik", "C:\\Musik\\", ".\\", "..\\", "C:\\",
                      std::string(kStagingRoot) + "\\etc",
                      std::string(kStagingRoot) + "\\music\\x.wav"})}},
  };
  return cases;
}

class TrackListTest : public ExportHostileTest,
                      public ::testing::WithParamInterface<TrackListCase> {};

TEST_P(TrackListTest, ExportsWhatTheTrackListNamesAndNothingElseChanges) {
  const std::string track_list = ExampleProjectBase() + ".TrackList";
  WriteBytes(track_list, GetParam().track_list());
  TakeListings();
  const ProgramRun run = Export(Archive());
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> messages = GetParam().messages;
  messages.push_back(kDone);
  EXPECT_EQ(Boxes(run), messages);
  const Tree members = Unpack(Archive());
  EXPECT_EQ(members.at("etc/tracks.conf"), GetParam().tracks_conf);
  EXPECT_EQ(MusicNames(members), GetParam().music);
  if (members.contains("music/Sommerfest.zip")) {
    EXPECT_EQ(members.at("music/Sommerfest.zip"), kOldArchive);
  }
  ExpectNothingElseChanged(true);
}

INSTANTIATE_TEST_SUITE_P(TrackLists, TrackListTest, ::testing::ValuesIn(TrackListCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportHostileTest, APackerKilledHalfwayFailsTheExport) {
  Store("Paths", "zip", ToolPath("zerbrochen.exe"));
  // Writes a piece of the archive, then dies as a killed packer does.
  WriteTool("zerbrochen.exe", "printf partial > \"$3\"\nkill -9 $$\n");
  TakeListings();
  ExpectFailedAndOldArchiveKept(Export(Archive()));
}

TEST_F(ExportHostileTest, ADiskThatFillsUpWhilePackingFailsTheExport) {
  Store("Paths", "zip", ToolPath("eng.exe"));
  WriteTool("eng.exe", "exec /usr/bin/prlimit --fsize=65536 /usr/bin/zip \"$@\"\n");
  TakeListings();
  ExpectFailedAndOldArchiveKept(Export(Archive()));
}

TEST_F(ExportHostileTest, ADiskThatFillsUpWhileStagingFailsTheExport) {
  // A music file larger than the disk takes; the signal of the size limit is ignored, so
  // writes fail as on a full disk instead of killing the host.
  WriteBytes("C:\\Musik\\Finale.wav", std::string(2 << 20, 'w'));
  TakeListings();
  launcher_ = {"/usr/bin/prlimit", "--fsize=1048576", "--"};
  const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  const ProgramRun run = Export(Archive());
  signal(SIGXFSZ, previous);
  ExpectFailedAndOldArchiveKept(run);
}

TEST_F(ExportHostileTest, AReadOnlySettingsFileAndProjectFolderAreOnlyRead) {
  const fs::path settings = platform::winpath::ToHost(Join(kPluginFolder, "Carrovan.ini"));
  const fs::path project = platform::winpath::ToHost(ProjectFolder());
  fs::permissions(settings, fs::perms::owner_read);
  fs::permissions(project, fs::perms::owner_read | fs::perms::owner_exec);
  TakeListings();
  const ProgramRun run = Export(Archive());
  fs::permissions(project, fs::perms::owner_all);
  EXPECT_THAT(Lines(run.out), Contains(kDone));
  EXPECT_EQ(Unpack(Archive()), ExpectedMembers(true));
  ExpectNothingElseChanged(true);
}

TEST_F(ExportHostileTest, AMusicFileThatVanishesMidExportIsSkipped) {
  // cat reads the track list, then the file goes before the export copies it.
  WriteTool("cat.exe", "/bin/cat \"$@\"\nrm -f '" + Host("C:\\Musik\\Finale.wav") + "'\n");
  TakeListings();
  const ProgramRun run = Export(Archive());
  EXPECT_EQ(Boxes(run), (std::vector<std::string>{MusicMissing({"C:\\Musik\\Finale.wav"}), kDone}));
  Tree expected = ExpectedMembers(true);
  expected.erase("music/Finale.wav");
  EXPECT_EQ(Unpack(Archive()), expected);
  ExpectNothingElseChanged(true, {"C:\\Musik\\Finale.wav"});
}

TEST_F(ExportHostileTest, ATracksConfThatCannotBeWrittenKeepsNoMusicOut) {
  // cat reads the track list, then a folder takes the place of tracks.conf.
  const std::string etc = Host(std::string(kStagingRoot) + "\\etc");
  WriteTool("cat.exe", "/bin/cat \"$@\"\nmkdir '" + etc + "/tracks.conf'\n");
  TakeListings();
  const ProgramRun run = Export(Archive());
  EXPECT_EQ(Boxes(run), (std::vector<std::string>{kDone}));
  Tree expected = ExpectedMembers(true);
  expected["etc/tracks.conf"] = kDirectory;
  EXPECT_EQ(Unpack(Archive()), expected);
  ExpectNothingElseChanged(true);
}

TEST_F(ExportHostileTest, WithCatMissingTheTrackListIsNeverStartedAsAProgram) {
  Store("Paths", "cat", "C:\\fehlt\\cat.exe");
  const fs::path marker = work() / "ausgefuehrt";
  WriteBytes(ExampleProjectBase() + ".TrackList", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  fs::permissions(platform::winpath::ToHost(ExampleProjectBase() + ".TrackList"),
                  fs::perms::owner_all);
  TakeListings();
  const ProgramRun run = Export(Archive());
  EXPECT_THAT(Lines(run.out), Contains(kDone));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(Unpack(Archive()).at("etc/tracks.conf"), "");
  ExpectNothingElseChanged(true);
}

// Blanks, "&", ";", "$", backquotes, "%" and umlauts in the archive's folder and name, the
// tools' folders, the project's folder and the temporary folder: each command line still
// names the right files, and no shell acts on any of it. cat alone stands unquoted on
// cmd.exe's line, so its folder goes without the "&" (which the checks refuse).
TEST_F(ExportHostileTest, PathsFullOfShellCharactersNameTheRightFiles) {
  const std::string odd = "Bühne & Co; $HOME `touch x` 100% fertig";
  const std::string cat_folder = "C:\\Program Files\\Bühne; $HOME `touch x` 100% fertig";
  MakeFolder(cat_folder);
  for (const char* tool : {"bsdtar", "zip", "cat", "tr"}) {
    const std::string folder =
        std::string_view(tool) == "cat" ? cat_folder : "C:\\Program Files\\" + odd;
    MakeFolder(folder);
    const std::string path = folder + "\\" + tool + ".exe";
    fs::create_symlink(std::string("/usr/bin/") + tool, platform::winpath::ToHost(path));
    Store("Paths", tool, path);
  }
  const std::string project = ProjectFolder() + "\\..\\" + odd;
  fs::copy(platform::winpath::ToHost(ProjectFolder()), platform::winpath::ToHost(project),
           fs::copy_options::recursive);
  qorv::testing::ScopedEnvironment environment;
  environment.Set("QORV_TEMP", "C:\\windows\\temp\\" + odd);
  MakeFolder("C:\\windows\\temp\\" + odd);
  MakeFolder(std::string(kArchiveFolder) + "\\" + odd);
  for (const std::string extension : {".zip", ".tar.bz2"}) {
    SCOPED_TRACE(extension);
    const std::string archive = std::string(kArchiveFolder) + "\\" + odd + "\\" + odd + extension;
    const Listing before = ListingOf(prefix());
    const std::string script =
        "project " + platform::winpath::Normalize(project) +
        "\\Sommerfest\nload Carrovan\nwindow Carrovan load\nwindow Carrovan show\n"
        "answer file " +
        archive + "\nclick frmMain cmdExport\n";
    const ProgramRun run = RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work());
    EXPECT_THAT(Lines(run.out), Contains(kDone)) << run.out << run.err;
    const Tree members = Unpack(archive);
    EXPECT_EQ(members.at("etc/tracks.conf"), ExpectedMembers(true).at("etc/tracks.conf"))
        << run.err;
    EXPECT_EQ(members, ExpectedMembers(true));
    Listing after = ListingOf(prefix());
    EXPECT_EQ(after.erase(platform::winpath::ToHost(archive).lexically_relative(prefix()).string()),
              1u);
    EXPECT_EQ(after, before) << "the staging tree under the odd temporary folder is gone";
    EXPECT_FALSE(fs::exists(work() / "x"));
    EXPECT_FALSE(fs::exists(platform::winpath::ToHost(kArchiveFolder) / "x"));
  }
}

}  // namespace
}  // namespace qorv::host::testing
