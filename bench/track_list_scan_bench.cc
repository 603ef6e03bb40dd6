#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "archiver/export/track_list_scan.h"

namespace {

constexpr std::size_t kTextSize = 50u << 20;

// The printable text of a large track list: records of title, file and duration, some of
// them pauses with the skip marker, as tr -cd [:print:] leaves them.
std::string GeneratedTrackListText() {
  std::string text;
  text.reserve(kTextSize + 256);
  for (int track = 0; text.size() < kTextSize; ++track) {
    const std::string number = std::to_string(track);
    text += "01L$keyname$titleTitel Nummer " + number + " mit etwas mehr Text";
    text += track % 10 == 9 ? "02L$keyname$associatedfilenameE\xFCL"
                            : "02L$keyname$associatedfilenameC:\\Musik\\Sommer\\Lied " + number +
                                  " Fr\xFChling.wav";
    text += "03L$keyname$duration" + std::to_string(180000 + track) + "04L$keyname$fade0";
  }
  return text;
}

void BM_ScanTrackList(benchmark::State& state) {
  unsetenv("QORV_ACP");
  const std::string text = GeneratedTrackListText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorv::carrovan::ScanTrackList(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanTrackList)->Unit(benchmark::kMillisecond);

}  // namespace
