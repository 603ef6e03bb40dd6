#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "archiver/import/import_command_lines.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "archiver/support/app_path.h"
#include "archiver/support/mod_output.h"
#include "platform/profile.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui.h"
#include "platform/winpath.h"
#include "tests/archiver/import/open_project.h"
#include "tests/archiver/import/project_archive.h"

namespace {

namespace fs = std::filesystem;
using qorv::carrovan::ArchiveKind;

constexpr int kMusicFiles = 40;
constexpr std::size_t kMusicFileBytes = 5 << 20;  // 200 MB of music in all
constexpr const char* kPluginFolder = R"(C:\Program Files\Quorvane\Plugins)";
constexpr const char* kStagingFolder = R"(C:\windows\temp\qorv_carrovan)";

// Sound-like bytes: a small alphabet, so that the packers have work to do both ways.
std::string MusicBytes(std::mt19937& random) {
  std::string bytes(kMusicFileBytes, '\0');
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

  const fs::path& Archive(ArchiveKind kind) const {
    return kind == ArchiveKind::kBz2 ? bz2_ : zip_;
  }

  qorv::platform::ui::ScriptedUi& ui() { return ui_; }

  void RemoveStagingFolder() const {
    std::error_code ignored;
    fs::remove_all(qorv::platform::winpath::ToHost(kStagingFolder), ignored);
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
    fs::create_directories(prefix / "drive_c/ProgramData/Fennoria/Quorvane");
    profile::WriteString("General", "InstallPath", R"(C:\Program Files\Quorvane)",
                         R"(C:\ProgramData\Fennoria\Quorvane\Qorv_Machine_Settings.ini)");
    qorv::carrovan::KeepQorvHelper(qorv::com::ComPtr<qorv::com::IQorvPluginHelper>(
        new qorv::carrovan::OpenProject(R"(C:\Shows\Gala\Gala)")));
    qorv::platform::ui::SetBackend(&ui_);
    PackArchives();
  }

  void PackArchives() {
    qorv::carrovan::ProjectArchive archive(folder_ / "work");
    std::mt19937 random(7);
    for (int i = 0; i < kMusicFiles; ++i) {
      archive.Add("music/Titel " + std::to_string(i) + ".wav", MusicBytes(random));
    }
    archive.Add("project/Gala.stg", "[General]\r\nBackground=C:\\old.png\r\n");
    archive.Add("ddfs/Spot.xml", "<device/>");
    archive.Add("stgimage/Bühne.png", "png");
    archive.Add("etc/Quorvane.cfg", "[Quorvane]\r\n");
    archive.WriteSettings("Gala", "Bühne.png");
    bz2_ = archive.Pack(ArchiveKind::kBz2, "Gala");
    zip_ = archive.Pack(ArchiveKind::kZip, "Gala");
  }

  qorv::platform::ui::ScriptedUi ui_;
  fs::path folder_;
  fs::path bz2_;
  fs::path zip_;
};

// The unpacker alone, with the command line the import runs, into an empty staging folder.
void BM_UnpackerAlone(benchmark::State& state, ArchiveKind kind) {
  ImportBench& bench = ImportBench::Get();
  const std::string archive = qorv::platform::winpath::ToWindows(bench.Archive(kind));
  const std::string command_line = kind == ArchiveKind::kBz2
                                       ? qorv::carrovan::import_command_lines::UnpackBz2(
                                             R"(Z:\usr\bin\bsdtar)", archive, kStagingFolder)
                                       : qorv::carrovan::import_command_lines::UnpackZip(
                                             R"(Z:\usr\bin\unzip)", archive, kStagingFolder);
  for (auto _ : state) {
    state.PauseTiming();
    bench.RemoveStagingFolder();
    fs::create_directories(qorv::platform::winpath::ToHost(kStagingFolder));
    state.ResumeTiming();
    int status = qorv::carrovan::kNotStarted;
    qorv::carrovan::RunAndCapture(command_line, true, false, true, &status);
    if (status != 0) state.SkipWithError("the unpacker failed");
  }
  bench.RemoveStagingFolder();
}

// "Importieren" from the click to the message: emptying the staging folder, unpacking,
// the fifteen moves and the removal.
void BM_WholeImport(benchmark::State& state, ArchiveKind kind) {
  ImportBench& bench = ImportBench::Get();
  qorv::com::ComPtr<qorv::carrovan::frmMain> window = qorv::carrovan::frmMain::Instance();
  window->Load();
  const std::string archive = qorv::platform::winpath::ToWindows(bench.Archive(kind));
  for (auto _ : state) {
    bench.ui().QueueFileAnswer(archive);
    window->cmdImport.UserClick();
    const auto& message = bench.ui().records().back();
    if (message.title != "Fertig") state.SkipWithError(("import: " + message.text).c_str());
  }
  window->Unload();
}

void Settings(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_UnpackerAlone, bz2, ArchiveKind::kBz2)->Apply(Settings);
BENCHMARK_CAPTURE(BM_WholeImport, bz2, ArchiveKind::kBz2)->Apply(Settings);
BENCHMARK_CAPTURE(BM_UnpackerAlone, zip, ArchiveKind::kZip)->Apply(Settings);
BENCHMARK_CAPTURE(BM_WholeImport, zip, ArchiveKind::kZip)->Apply(Settings);

}  // namespace
