/*
 * Times clsIni::GetIni against a generated INI file of one section with 200 keys. One benchmark
 * reads a single key near the end, the other reads every key in each iteration. BenchPrefix
 * creates a temporary prefix holding the file and points QORV_PREFIX at it. BenchIni names that
 * file by its Windows path. Each benchmark makes its own prefix first, so the file exists before
 * any read and is removed afterwards.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "archiver/support/cls_ini.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;

std::string KeyName(int i) { return "key_" + std::to_string(i); }

// A prefix holding C:\bench.ini: one section of 200 keys, as every read goes to the file.
class BenchPrefix {
 public:
  BenchPrefix() {
    // mkdtemp rewrites the XXXXXX in place, so the pattern's buffer must be writable.
    std::string pattern = (fs::temp_directory_path() / "qorv-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(folder_ / "drive_c");
    setenv("QORV_PREFIX", folder_.c_str(), 1);
    // Binary mode writes the explicit \r\n line ends unchanged.
    std::ofstream out(folder_ / "drive_c" / "bench.ini", std::ios::binary);
    out << "; settings written by the benchmark\r\n[Paths]\r\n";
    for (int i = 0; i < kKeys; ++i) {
      // For i = 0 this writes key_0=C:\Program Files\GnuWin32\bin\tool0.exe.
      out << KeyName(i) << "=C:\\Program Files\\GnuWin32\\bin\\tool" << i << ".exe\r\n";
    }
  }
  ~BenchPrefix() {
    unsetenv("QORV_PREFIX");
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing from the destructor.
    fs::remove_all(folder_, ignored);
  }
  BenchPrefix(const BenchPrefix&) = delete;
  BenchPrefix& operator=(const BenchPrefix&) = delete;

 private:
  fs::path folder_;
};

qorv::carrovan::clsIni BenchIni() {
  qorv::carrovan::clsIni ini;
  ini.set_filename("C:\\bench.ini");
  return ini;
}

void BM_GetIniKeyNearTheEnd(benchmark::State& state) {
  BenchPrefix prefix;
  qorv::carrovan::clsIni ini = BenchIni();
  // This is key_198, the second-to-last key in the section.
  const std::string key = KeyName(kKeys - 2);
  // The lowercase "paths" finds [Paths] only because section lookup ignores case, as the Windows
  // profile functions do.
  for (auto _ : state) benchmark::DoNotOptimize(ini.GetIni("paths", key, ""));
}
BENCHMARK(BM_GetIniKeyNearTheEnd);

void BM_GetIniAllKeys(benchmark::State& state) {
  BenchPrefix prefix;
  qorv::carrovan::clsIni ini = BenchIni();
  for (auto _ : state) {
    // 200 separate reads per iteration; each one goes to the file.
    for (int i = 0; i < kKeys; ++i) benchmark::DoNotOptimize(ini.GetIni("Paths", KeyName(i), ""));
  }
}
BENCHMARK(BM_GetIniAllKeys);

}  // namespace
