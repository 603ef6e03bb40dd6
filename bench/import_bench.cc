#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "archiver/import/import_command_lines.h"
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

  // The 200 MB archive, or with `small` its twin of the same members with tiny music.
  const fs::path& Archive(ArchiveKind kind, bool small) const {
    return archives_.at({kind, small});
  }

  qorv::platform::ui::ScriptedUi& ui() { return ui_; }

  // Back to the state before an import: no staging folder, no music placed, and every
  // write of the last run on disk, so that the next run does not pay for it.
  void Reset() const {
    std::error_code ignored;
    fs::remove_all(qorv::platform::winpath::ToHost(kStagingFolder), ignored);
    fs::remove_all(qorv::platform::winpath::ToHost(kDocumentsFolder), ignored);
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
    PackArchives();
  }

  void PackArchives() {
    for (const auto& [name, music_file_bytes] :
         {std::pair{std::string("Gala"), kMusicFileBytes},
          std::pair{std::string("Klein"), kSmallMusicFileBytes}}) {
      qorv::carrovan::ProjectArchive archive(folder_ / name);
      std::mt19937 random(7);
      for (int i = 0; i < kMusicFiles; ++i) {
        archive.Add("music/Titel " + std::to_string(i) + ".wav",
                    MusicBytes(random, music_file_bytes));
      }
      archive.Add("project/Gala.stg", "[General]\r\nBackground=C:\\old.png\r\n");
      archive.Add("ddfs/Spot.xml", "<device/>");
      archive.Add("stgimage/Buehne.png", "png");
      archive.Add("etc/Quorvane.cfg", "[Quorvane]\r\n");
      archive.WriteSettings("Gala", "Buehne.png");
      for (ArchiveKind kind : {ArchiveKind::kBz2, ArchiveKind::kZip}) {
        archives_[{kind, name == "Klein"}] = archive.Pack(kind, name);
      }
    }
  }

  qorv::platform::ui::ScriptedUi ui_;
  fs::path folder_;
  std::map<std::pair<ArchiveKind, bool>, fs::path> archives_;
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
    bench.ui().QueueFileAnswer(archive);
    const double seconds = SecondsOf([&] { window->cmdImport.UserClick(); });
    import_seconds += seconds;
    state.SetIterationTime(seconds);
    const auto& message = bench.ui().records().back();
    if (message.title != "Fertig") state.SkipWithError(("import: " + message.text).c_str());

    bench.Reset();
    fs::create_directories(qorv::platform::winpath::ToHost(kStagingFolder));
    int status = qorv::carrovan::kNotStarted;
    unpacker_seconds +=
        SecondsOf([&] { qorv::carrovan::RunAndCapture(command_line, true, false, true, &status); });
    if (status != 0) state.SkipWithError("the unpacker failed");
  }
  bench.Reset();
  state.counters["unpacker_s"] = unpacker_seconds / static_cast<double>(state.iterations());
  state.counters["import_s"] = import_seconds / static_cast<double>(state.iterations());
  state.counters["overhead_pct"] = (import_seconds / unpacker_seconds - 1) * 100;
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

}  // namespace
