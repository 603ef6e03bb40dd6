#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "archiver/import/import_backup.h"
#include "archiver/import/import_command_lines.h"
#include "archiver/import/member_moves.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "archiver/support/app_path.h"
#include "archiver/support/mod_output.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui.h"
#include "tests/archiver/import/host_project.h"
#include "tests/archiver/import/project_archive.h"

namespace {

namespace fs = std::filesystem;
using qorv::carrovan::ArchiveKind;

constexpr int kMusicFiles = 40;
constexpr std::size_t kMusicFileBytes = 5 << 20;  // 200 MB of music in all
constexpr const char* kPluginFolder = R"(C:\Program Files\Quorvane\Plugins)";
constexpr const char* kStagingFolder = R"(C:\windows\temp\qorv_carrovan)";
constexpr const char* kDocumentsFolder = R"(C:\Documents)";

// The same members with music of a few bytes: what the import costs beside unpacking.
constexpr std::size_t kSmallMusicFileBytes = 1000;
// What keeping the replaced files costs: 100 files of 5 MB, 500 MB of music in all.
constexpr int kLargeMusicFiles = 100;

// Sound-like bytes: a small alphabet, so that the packers have work to do both ways.
std::string MusicBytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  std::uniform_int_distribution<int> sample(0, 15);
  for (char& byte : bytes) byte = static_cast<char>(0x70 + sample(random));
  return bytes;
}

// A prefix in a temporary folder with the stand-in cmd.exe, a configured plug-in, the
// host's machine settings file, an open project, and a 200 MB project archive of each kind
// beside it. Made once for all benchmarks; removed at exit.
class ImportBench {
 public:
  static ImportBench& Get() {
    static ImportBench bench;
    return bench;
  }

  // The 200 MB archive, or with `small` its twin of the same members with tiny music;
  // packed when first asked for.
  const fs::path& Archive(ArchiveKind kind, bool small) {
    if (!archives_.contains({kind, small})) {
      Pack(small ? "Klein" : "Gala", kMusicFiles, small ? kSmallMusicFileBytes : kMusicFileBytes);
    }
    return archives_.at({kind, small});
  }

  // The 500 MB archive, packed as .tar.bz2 when first asked for.
  const fs::path& LargeArchive() {
    if (large_archive_.empty()) large_archive_ = Pack("Gross", kLargeMusicFiles, kMusicFileBytes);
    return large_archive_;
  }

  qorv::platform::ui::ScriptedUi& ui() { return ui_; }

  // Back to the state before an import: no staging folder, no music placed, and every
  // write of the last run on disk, so that the next run does not pay for it.
  void Reset() const {
    std::error_code ignored;
    fs::remove_all(qorv::platform::winpath::ToHost(kStagingFolder), ignored);
    fs::remove_all(qorv::platform::winpath::ToHost(kDocumentsFolder), ignored);
    fs::remove_all(qorv::platform::winpath::ToHost(std::string(kPluginFolder) + "\\Sicherung"),
                   ignored);
    fs::create_directories(qorv::platform::winpath::ToHost(kDocumentsFolder));
    sync();
  }

  ~ImportBench() {
    qorv::platform::ui::SetBackend(nullptr);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

 private:
  ImportBench() {
    std::string pattern = (fs::temp_directory_path() / "qorv-import-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    const fs::path prefix = folder_ / "prefix";
    setenv("QORV_PREFIX", prefix.c_str(), 1);
    fs::create_directories(prefix / "drive_c/windows/system32");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("/", prefix / "dosdevices/z:");
    fs::copy_file(QORV_CMD_EXE, prefix / "drive_c/windows/system32/cmd.exe");
    fs::create_directories(qorv::platform::winpath::ToHost(kPluginFolder));
    qorv::carrovan::SetAppPath(kPluginFolder);
    const std::string settings = std::string(kPluginFolder) + R"(\Carrovan.ini)";
    namespace profile = qorv::platform::profile;
    profile::WriteString("Paths", "bsdtar", R"(Z:\usr\bin\bsdtar)", settings);
    profile::WriteString("Paths", "unzip", R"(Z:\usr\bin\unzip)", settings);
    profile::WriteString("Settings", "ask_where_save_music", "0", settings);
    setenv("QORV_CSIDL_5", kDocumentsFolder, 1);
    fs::create_directories(prefix / "drive_c/ProgramData/Fennoria/Quorvane");
    profile::WriteString("General", "InstallPath", R"(C:\Program Files\Quorvane)",
                         R"(C:\ProgramData\Fennoria\Quorvane\Qorv_Machine_Settings.ini)");
    qorv::carrovan::KeepQorvHelper(qorv::com::ComPtr<qorv::com::IQorvPluginHelper>(
        new qorv::carrovan::HostProject(R"(C:\Shows\Gala\Gala)")));
    qorv::platform::ui::SetBackend(&ui_);
  }

  // Packs the project with that much music as both kinds; returns the .tar.bz2 archive.
  const fs::path& Pack(const std::string& name, int music_files, std::size_t music_file_bytes) {
    qorv::carrovan::ProjectArchive archive(folder_ / name);
    std::mt19937 random(7);
    for (int i = 0; i < music_files; ++i) {
      archive.Add("music/Titel " + std::to_string(i) + ".wav",
                  MusicBytes(random, music_file_bytes));
    }
    archive.Add("project/Gala.stg", "[General]\r\nBackground=C:\\old.png\r\n");
    archive.Add("ddfs/Spot.xml", "<device/>");
    archive.Add("stgimage/Buehne.png", "png");
    archive.Add("etc/Quorvane.cfg", "[Quorvane]\r\n");
    archive.WriteSettings("Gala", "Buehne.png");
    if (music_files == kLargeMusicFiles) {
      packed_[name] = archive.Pack(ArchiveKind::kBz2, name);
      return packed_[name];
    }
    for (ArchiveKind kind : {ArchiveKind::kBz2, ArchiveKind::kZip}) {
      archives_[{kind, name == "Klein"}] = archive.Pack(kind, name);
    }
    return archives_.at({ArchiveKind::kBz2, name == "Klein"});
  }

  qorv::platform::ui::ScriptedUi ui_;
  fs::path folder_;
  std::map<std::pair<ArchiveKind, bool>, fs::path> archives_;
  std::map<std::string, fs::path> packed_;
  fs::path large_archive_;
};

std::string UnpackCommandLine(ArchiveKind kind, const std::string& archive) {
  namespace command_lines = qorv::carrovan::import_command_lines;
  return kind == ArchiveKind::kBz2
             ? command_lines::UnpackBz2(R"(Z:\usr\bin\bsdtar)", archive, kStagingFolder)
             : command_lines::UnpackZip(R"(Z:\usr\bin\unzip)", archive, kStagingFolder);
}

template <typename Action>
double SecondsOf(Action&& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A whole "Importieren" of the archive, from the click to the message; its seconds, which
// are also the iteration's.
double ImportOnce(benchmark::State& state, qorv::carrovan::frmMain& window,
                  const std::string& archive) {
  ImportBench& bench = ImportBench::Get();
  bench.ui().QueueFileAnswer(archive);
  const double seconds = SecondsOf([&] { window.cmdImport.UserClick(); });
  state.SetIterationTime(seconds);
  const auto& message = bench.ui().records().back();
  if (message.title != "Fertig") state.SkipWithError(("import: " + message.text).c_str());
  return seconds;
}

// The unpacker alone, with the command line the import runs, into an empty staging folder;
// its seconds.
double UnpackOnce(benchmark::State& state, const std::string& command_line) {
  fs::create_directories(qorv::platform::winpath::ToHost(kStagingFolder));
  int status = qorv::carrovan::kNotStarted;
  const double seconds =
      SecondsOf([&] { qorv::carrovan::RunAndCapture(command_line, true, false, true, &status); });
  if (status != 0) state.SkipWithError("the unpacker failed");
  return seconds;
}

// Each iteration runs a whole "Importieren" from the click to the message (emptying the
// staging folder, unpacking, the fifteen moves and the removal), and then the unpacker
// alone, with the command line the import runs, into an empty staging folder. Taking them
// in turns lets both meet the same load on a shared machine. The iteration's time is the
// import's; overhead_pct compares the sums of both.
void BM_ImportAgainstUnpacker(benchmark::State& state, ArchiveKind kind, bool small) {
  ImportBench& bench = ImportBench::Get();
  qorv::com::ComPtr<qorv::carrovan::frmMain> window = qorv::carrovan::frmMain::Instance();
  window->Load();
  const std::string archive = qorv::platform::winpath::ToWindows(bench.Archive(kind, small));
  const std::string command_line = UnpackCommandLine(kind, archive);
  double unpacker_seconds = 0;
  double import_seconds = 0;
  for (auto _ : state) {
    bench.Reset();
    import_seconds += ImportOnce(state, *window.Get(), archive);
    bench.Reset();
    unpacker_seconds += UnpackOnce(state, command_line);
  }
  bench.Reset();
  state.counters["unpacker_s"] = unpacker_seconds / static_cast<double>(state.iterations());
  state.counters["import_s"] = import_seconds / static_cast<double>(state.iterations());
  state.counters["overhead_pct"] = (import_seconds / unpacker_seconds - 1) * 100;
  window->Unload();
}

// The installation's own copy of every file the large archive brings, so that the import
// replaces, and keeps, every one of them: the most keeping can cost.
void PlaceOwnCopies() {
  auto own = [](const std::string& windows_path) {
    const fs::path path = qorv::platform::winpath::ToHost(windows_path);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "own";
  };
  for (int i = 0; i < kLargeMusicFiles; ++i) {
    own(std::string(kDocumentsFolder) + "\\Titel " + std::to_string(i) + ".wav");
  }
  own(R"(C:\Program Files\Quorvane\Devices\Spot.xml)");
  own(R"(C:\Program Files\Quorvane\Quorvane.cfg)");
  own(R"(C:\Shows\Gala\Gala.stg)");
}

qorv::carrovan::PlacementTargets LargeImportTargets() {
  return {.plugin_folder = kPluginFolder,
          .project_folder = R"(C:\Shows\Gala\)",
          .music_folder = kDocumentsFolder,
          .user_settings_folder = R"(C:\users\bench\AppData\Roaming\Fennoria\Quorvane\)",
          .machine_settings_folder = R"(C:\ProgramData\Fennoria\Quorvane\)"};
}

// Each iteration runs a whole "Importieren" of the 500 MB archive into an installation that
// holds its own copy of every file the archive brings, and then, after unpacking the same
// archive again, the keeping step alone (finding what the moves replace, keeping it,
// noting the new files afterwards). keep_pct is what keeping adds to an import without it.
void BM_KeepingAgainstImport(benchmark::State& state) {
  ImportBench& bench = ImportBench::Get();
  qorv::com::ComPtr<qorv::carrovan::frmMain> window = qorv::carrovan::frmMain::Instance();
  window->Load();
  const std::string archive = qorv::platform::winpath::ToWindows(bench.LargeArchive());
  double import_seconds = 0;
  double keep_seconds = 0;
  for (auto _ : state) {
    bench.Reset();
    PlaceOwnCopies();
    import_seconds += ImportOnce(state, *window.Get(), archive);
    bench.Reset();
    PlaceOwnCopies();
    UnpackOnce(state, UnpackCommandLine(ArchiveKind::kBz2, archive));
    const auto moves = qorv::carrovan::MemberMoves(LargeImportTargets());
    keep_seconds += SecondsOf([&] {
      namespace carrovan = qorv::carrovan;
      const auto backup = carrovan::ImportBackup::Keep(
          kPluginFolder, carrovan::PlanPlacement(kStagingFolder, moves));
      if (backup) backup->RecordPlacedFiles();
    });
  }
  bench.Reset();
  state.counters["import_s"] = import_seconds / static_cast<double>(state.iterations());
  state.counters["keep_s"] = keep_seconds / static_cast<double>(state.iterations());
  state.counters["keep_pct"] = keep_seconds / (import_seconds - keep_seconds) * 100;
  window->Unload();
}

void Settings(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
}

void SmallSettings(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK_CAPTURE(BM_ImportAgainstUnpacker, bz2, ArchiveKind::kBz2, false)->Apply(Settings);
BENCHMARK_CAPTURE(BM_ImportAgainstUnpacker, zip, ArchiveKind::kZip, false)->Apply(Settings);
// What the import adds in absolute terms, with hardly anything to unpack.
BENCHMARK_CAPTURE(BM_ImportAgainstUnpacker, bz2_small, ArchiveKind::kBz2, true)
    ->Apply(SmallSettings);
BENCHMARK_CAPTURE(BM_ImportAgainstUnpacker, zip_small, ArchiveKind::kZip, true)
    ->Apply(SmallSettings);
BENCHMARK(BM_KeepingAgainstImport)->Apply(Settings);

}  // namespace
