// zip.exe as the export starts it: the machine's zip, then the UTF-8 mark on every non-ASCII
// UTF-8 name, and not one byte more changed.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/winpath.h"
#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "tests/platform/descriptors.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::platform::zip {
namespace {

namespace fs = std::filesystem;
using testing::ScratchPrefix;

constexpr const char* kZipExe = R"(C:\Program Files\GnuWin32\bin\zip.exe)";

// Every entry of a zip archive as Python's zipfile reads it, which checks each local header's
// name against its central record: name, whether bit 11 is set, bytes.
constexpr const char* kZipfileListing = R"(
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    data = b"" if info.is_dir() else zipfile.ZipFile(sys.argv[1]).read(info)
    print(info.filename, "utf8" if info.flag_bits & 0x800 else "-", data.decode(errors="replace"))
)";

class ZipStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_.Link("Program Files/GnuWin32/bin/zip.exe", QORV_ZIP_EXE);
    fs::create_directories(prefix_.prefix() / "dosdevices");
    fs::create_directory_symlink("/", prefix_.prefix() / "dosdevices" / "z:");
    ScratchPrefix::Write(ListingScript(), kZipfileListing);
    fs::create_directories(Staging());
    previous_folder_ = fs::current_path();
    fs::current_path(Staging());
  }
  void TearDown() override { fs::current_path(previous_folder_); }

  struct Result {
    int status;
    std::string output;
  };

  // Runs a command line as the platform starts the packer, in the staging folder.
  static Result Run(const std::string& command_line) {
    std::optional<process::Pipe> output = process::Pipe::Create();
    process::Process child = process::Process::Start(
        command_line, {process::kNullStream, output->write_end.get(), output->write_end.get()});
    output->write_end.Reset();
    std::string text = testing::ReadToEnd(output->read_end.get());
    return {child.Wait(), text};
  }

  fs::path Staging() const { return prefix_.drive_c() / "staging"; }
  fs::path Exports() const { return prefix_.drive_c() / "Exports"; }

  // The staging folder's files, with a modification time of their own that no run changes.
  void AddFiles(const std::vector<std::string>& names) const {
    for (const std::string& name : names) {
      ScratchPrefix::Write(Staging() / name, "bytes of " + name);
      const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
      utimensat(AT_FDCWD, (Staging() / name).c_str(), times, 0);
    }
  }

  fs::path ListingScript() const { return prefix_.folder() / "listing.py"; }

  std::vector<std::string> Listing(const fs::path& archive) const {
    const Result run = Run("Z:\\usr\\bin\\python3 " + winpath::ToWindows(ListingScript()) + " " +
                           winpath::ToWindows(archive));
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines;
    std::istringstream text(run.output);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  ScratchPrefix prefix_;
  fs::path previous_folder_;
};

TEST_F(ZipStandInTest, NonAsciiUtf8NamesAreMarkedAndNoOtherByteChanges) {
  AddFiles({"music/Frühling.wav", "ddfs/Grün.xml", "ddfs/日本.xml", "ddfs/plain.xml",
            "ddfs/Gr\xfc"
            "n-1252.xml"});
  // -X leaves out the access time, which the first run would change for the second.
  const std::string members = " -X -r -9 \"C:\\Exports\\%.zip\" music ddfs";
  fs::create_directories(Exports());
  std::string ours = std::string(kZipExe) + members;
  std::string machines = "Z:\\usr\\bin\\zip" + members;
  ours.replace(ours.find('%'), 1, "ours");
  machines.replace(machines.find('%'), 1, "machines");
  ASSERT_EQ(Run(machines).status, 0);

  const Result run = Run(ours);

  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("adding: music/Frühling.wav"));
  const std::string marked = ScratchPrefix::Read(Exports() / "ours.zip");
  const std::string plain = ScratchPrefix::Read(Exports() / "machines.zip");
  ASSERT_EQ(marked.size(), plain.size());
  int differing = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == plain[i]) continue;
    ++differing;
    EXPECT_EQ(marked[i] ^ plain[i], 0x08) << "byte " << i << " is more than bit 11 of a flag";
  }
  // Local header and central record of each of the three names.
  EXPECT_EQ(differing, 6);
  EXPECT_THAT(
      Listing(Exports() / "ours.zip"),
      ::testing::UnorderedElementsAre(
          "music/ - ", "ddfs/ - ", "music/Frühling.wav utf8 bytes of music/Frühling.wav",
          "ddfs/Grün.xml utf8 bytes of ddfs/Grün.xml", "ddfs/日本.xml utf8 bytes of ddfs/日本.xml",
          "ddfs/plain.xml - bytes of ddfs/plain.xml",
          // Not UTF-8: left for the reader's code page, as zip wrote it.
          ::testing::AllOf(::testing::StartsWith("ddfs/Gr"),
                           ::testing::HasSubstr("n-1252.xml - bytes of ddfs/Gr"))));
}

// What the machine's zip does besides making a new archive: each case is run through zip.exe.
struct ZipRun {
  const char* name;
  const char* arguments;              // after the program
  const char* archive;                // in C:\Exports, which the run must leave marked
  int status;                         // zip's own exit status, passed on
  std::vector<std::string> expected;  // its listing
};

void PrintTo(const ZipRun& run, std::ostream* out) { *out << run.name; }

class ZipRunTest : public ZipStandInTest, public ::testing::WithParamInterface<ZipRun> {};

TEST_P(ZipRunTest, TheArchiveZipWroteIsMarkedAndItsStatusPassedOn) {
  AddFiles({"music/Frühling.wav", "ddfs/Grün.xml"});
  fs::create_directories(Exports());
  // An archive made earlier by the machine's zip, which an update reads in.
  ASSERT_EQ(Run("Z:\\usr\\bin\\zip -r \"C:\\Exports\\earlier.zip\" ddfs").status, 0);

  const Result run = Run(std::string(kZipExe) + " " + GetParam().arguments);

  EXPECT_EQ(run.status, GetParam().status) << run.output;
  const fs::path archive = Exports() / GetParam().archive;
  if (GetParam().expected.empty()) {
    EXPECT_FALSE(fs::exists(archive));
  } else {
    EXPECT_THAT(Listing(archive), ::testing::UnorderedElementsAreArray(GetParam().expected));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ZipRunTest,
    ::testing::Values(
        ZipRun{"NameWithoutExtension",
               R"(-r -9 "C:\Exports\Gala" music)",
               "Gala.zip",
               0,
               {"music/ - ", "music/Frühling.wav utf8 bytes of music/Frühling.wav"}},
        ZipRun{"UpdateOfAnUnmarkedArchive",
               R"(-r "C:\Exports\earlier.zip" music)",
               "earlier.zip",
               0,
               {"ddfs/ - ", "ddfs/Grün.xml utf8 bytes of ddfs/Grün.xml", "music/ - ",
                "music/Frühling.wav utf8 bytes of music/Frühling.wav"}},
        ZipRun{"CopyToAnotherArchive",
               R"(-b C:\Exports "C:\Exports\earlier.zip" --out "C:\Exports\copy.zip")",
               "copy.zip",
               0,
               {"ddfs/ - ", "ddfs/Grün.xml utf8 bytes of ddfs/Grün.xml"}},
        ZipRun{"CopyNamedWithAnEqualsSign",
               R"(-b C:\Exports "C:\Exports\earlier.zip" --out=../Exports/copy.zip)",
               "copy.zip",
               0,
               {"ddfs/ - ", "ddfs/Grün.xml utf8 bytes of ddfs/Grün.xml"}},
        ZipRun{"NothingToPack", R"(-r -9 "C:\Exports\none.zip" missing)", "none.zip", 12, {}},
        ZipRun{"NoArchiveNamed", "-v", "none.zip", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::platform::zip
