// A whole export of a generated project of about 200 MB, music included, beside the packer
// alone packing the same tree: what the export adds to packing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "archiver/export/export_command.h"
#include "archiver/export/packing.h"
#include "archiver/support/app_path.h"
#include "archiver/support/cls_ini.h"
#include "archiver/support/mod_output.h"
#include "contract/com_object.h"
#include "host/demo/temporary_folder.h"
#include "host/objects/plugin_helper.h"
#include "host/objects/project.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "host/prefix/track_list.h"
#include "platform/files/fileapi.h"
#include "platform/files/winpath.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/scripted_ui.h"

namespace {

namespace carrovan = qorv::carrovan;
namespace host = qorv::host;
namespace fs = std::filesystem;

constexpr int kMusicFiles = 48;
// 48 files of 4,200,000 bytes make 201,600,000 bytes.
constexpr std::size_t kMusicFileSize = 4200000;  // 48 files: about 200 MB
// These are Windows paths inside the prefix; the size check below maps the archive path to a host
// path with winpath::ToHost.
constexpr const char* kExportArchive = R"(C:\Ablage\Export.zip)";
constexpr const char* kPackerArchive = R"(C:\Ablage\Packer.zip)";
constexpr const char* kUnpackedTree = R"(C:\Ablage\Baum)";

// For example, Tool("zip.exe") joins kToolFolder with "zip.exe".
std::string Tool(std::string_view exe) { return host::Join(host::kToolFolder, exe); }

// The example installation in a temporary prefix, its project given about 200 MB of music
// that its track list names. Made once for the whole run.
class GeneratedInstallation {
 public:
  GeneratedInstallation() : folder_("qorv-export-bench-") {
    // Set before anything is built, so that the prefix the following steps fill lies in the
    // temporary folder.
    setenv("QORV_PREFIX", (folder_.path() / "prefix").c_str(), 1);
    host::PrefixBuilder(host::BuiltPrograms()).Build();
    host::BuildExample();
    carrovan::SetAppPath(host::kPluginFolder);
    settings_.set_filename(host::Join(host::kPluginFolder, "Carrovan.ini"));
    settings_.SaveIni("Settings", "export_music", "1");
    // Each tool's path key points at its .exe in the tool folder. For example, key "zip" gets the
    // value Join(kToolFolder, "zip.exe").
    for (std::string_view tool : {"zip", "tr", "cat", "sed"}) {
      settings_.SaveIni("Paths", tool, Tool(std::string(tool) + ".exe"));
    }
    // Made here so that BM_PackerAlone has a folder to unpack into.
    host::MakeFolder(kUnpackedTree);
    WriteMusic();
    helper_ = qorv::com::MakeComObject<host::PluginHelper>();
    helper_->OpenProject(host::ReadProject(host::ExampleProjectBase()));
  }
  // The installation is a function-level static, so this runs at program exit.
  ~GeneratedInstallation() { unsetenv("QORV_PREFIX"); }

  void Export() {
    // The scripted UI supplies kExportArchive as the file answer. It is the backend only while
    // ExportProject runs.
    ui_.QueueFileAnswer(kExportArchive);
    qorv::platform::ui::SetBackend(&ui_);
    carrovan::ExportProject(settings_, dialog_, helper_.Get());
    qorv::platform::ui::SetBackend(nullptr);
  }

 private:
  // Compressed audio, as shows carry it, hardly compresses further: pseudo-random bytes.
  static std::string CompressedAudio(uint64_t seed) {
    std::string bytes(kMusicFileSize, '\0');
    // The seed is mixed so that each file number starts from its own state. The +1 keeps seed 0
    // from starting at zero, a state that xorshift never leaves.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    // Only whole 8-byte words are written. Since 4,200,000 is 525,000 words, every byte of the
    // file is filled.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      // One xorshift64 step with shifts of 13, 7 and 17.
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      // The words are copied in host byte order.
      std::memcpy(bytes.data() + i, &state, 8);
    }
    return bytes;
  }

  static void WriteMusic() {
    std::vector<host::Track> tracks;
    const std::string base = host::ExampleProjectBase();
    for (int number = 0; number < kMusicFiles; ++number) {
      host::Track track{"Lied " + std::to_string(number),
                        ".\\Musik\\Lied " + std::to_string(number) + ".mp3", 240000};
      // Keeps the project base up to and including its last backslash, then appends the relative
      // track path. For example, a base of C:\Shows\Demo\Demo with track 3 gives
      // C:\Shows\Demo\.\Musik\Lied 3.mp3.
      host::WriteBytes(base.substr(0, base.rfind('\\') + 1) + track.file,
                       CompressedAudio(static_cast<uint64_t>(number)));
      tracks.push_back(track);
    }
    // The track list goes beside the project, named after its base with ".TrackList" appended.
    host::WriteBytes(host::ExampleProjectBase() + ".TrackList", host::EncodeTrackList(tracks));
  }

  host::TemporaryFolder folder_;
  carrovan::clsIni settings_;
  qorv::platform::ui::CommonDialog dialog_;
  qorv::platform::ui::ScriptedUi ui_;
  qorv::com::ComPtr<host::PluginHelper> helper_;
};

GeneratedInstallation& Installation() {
  // Built on first use and shared by both benchmarks, so the prefix and the music are made only
  // once per run.
  static GeneratedInstallation installation;
  return installation;
}

void BM_WholeExport(benchmark::State& state) {
  for (auto _ : state) Installation().Export();
  state.counters["archive_MB"] =
      static_cast<double>(fs::file_size(qorv::platform::winpath::ToHost(kExportArchive))) / 1e6;
}
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tree the export packed, unpacked from its archive, packed by the same command line.
void BM_PackerAlone(benchmark::State& state) {
  // One untimed export, so that there is an archive to unpack.
  Installation().Export();
  const std::string unpack =
      Tool("bsdtar.exe") + " -xf \"" + kExportArchive + "\" -C \"" + kUnpackedTree + "\"";
  carrovan::RunAndCapture(unpack, true, false, true);
  const std::string pack = carrovan::packing::PackCommandLine(carrovan::packing::Packer::kZip,
                                                              Tool("zip.exe"), kPackerArchive);
  // The pack command line is given no source folder, so it runs in the unpacked tree.
  qorv::platform::winpath::SetCurrentDirectory(kUnpackedTree);
  for (auto _ : state) {
    carrovan::RunAndCapture(pack, true, false, true);
    // Deleting the archive is left out of the timing, and each pack starts with no archive
    // present.
    state.PauseTiming();
    qorv::platform::fileapi::DeleteFile(kPackerArchive);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
