// Stage files as a damaged disk, another program or an attacker might leave them: each is
// read without a crash or a hang, gives what the reading rules promise, and keeps every line
// the host does not own when the project is written back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/objects/project.h"
#include "host/prefix/host_files.h"
#include "platform/text/textcase.h"
#include "tests/host/host_test_support.h"
#include "tests/platform/kept_lines.h"
#include "tests/platform/text_files.h"

namespace qorv::host::testing {
namespace {

using namespace std::string_literals;

// A Windows base path; StageFile derives the stage file's name from it.
constexpr const char* kBase = "C:\\Shows\\Stadtfest\\Stadtfest";

// One damaged stage file and what reading it must give. bytes builds the content when the case
// runs. project_name is the expected name, which is the base name's last part, Stadtfest, when no
// ProjectName is read.
struct HostileStage {
  const char* name;
  std::string (*bytes)();
  std::string project_name;
  std::vector<std::string> definitions;  // of the devices read, in order
};

// Names the file in test listings, in place of its bytes.
void PrintTo(const HostileStage& file, std::ostream* out) { *out << file.name; }

// The count cases show the rule. INT_MAX with a single section gives that one device, since
// reading stops at the first missing section. A count beyond any int, a negative count, or one
// with a NUL after the digit counts as no number and gives no device.
const HostileStage kFiles[] = {
    {"BinaryGarbage", [] { return qorv::testing::Garbage(1024 * 1024); }, "Stadtfest", {}},
    {"TenMegabyteLine",
     [] {
       // The 10 MiB value comes before DeviceCount, so reading must get past it to find the one
       // device.
       return "[General]\r\nNotiz=" + std::string(10 * 1024 * 1024, 'n') +
              "\r\nDeviceCount=1\r\n[Device1]\r\nDefinitionName=Spot\r\n";
     },
     "Stadtfest",
     {"Spot"}},
    {"NoFinalLineBreak",
     [] { return "[General]\r\nDeviceCount=1\r\n[Device1]\r\nDefinitionName=Spot"s; },
     "Stadtfest",
     {"Spot"}},
    {"CrLfAndLfMixed",
     [] {
       // LF-only and CR LF endings mixed in one file must split into the same lines.
       return "[General]\nDeviceCount=2\r\n[Device1]\nDefinitionName=Spot\r\n"
              "[Device2]\r\nDefinitionName=PAR64\n"s;
     },
     "Stadtfest",
     {"Spot", "PAR64"}},
    {"ByteOrderMark",
     [] { return "\xEF\xBB\xBF[General]\r\nProjectName=B\xC3\xBChnenfest\r\nDeviceCount=0\r\n"s; },
     "Bühnenfest",
     {}},
    {"DuplicateSectionsAndKeys",
     [] {
       // The first DefinitionName, Spot, wins over Nebel. The later [general] and [DEVICE1]
       // sections differ only in case and give neither the name Zweiter nor the device Laser.
       return "[General]\r\nDeviceCount=1\r\nDeviceCount=5\r\n[Device1]\r\nDefinitionName=Spot\r\n"
              "DefinitionName=Nebel\r\n[general]\r\nProjectName=Zweiter\r\n[DEVICE1]\r\n"
              "DefinitionName=Laser\r\n"s;
     },
     "Stadtfest",
     {"Spot"}},
    {"HugeDeviceCount",
     [] { return "[General]\r\nDeviceCount=2147483647\r\n[Device1]\r\nDefinitionName=Spot\r\n"s; },
     "Stadtfest",
     {"Spot"}},
    {"DeviceCountBeyondAnyNumber",
     [] { return "[General]\r\nDeviceCount=99999999999999999999\r\n[Device1]\r\n"s; },
     "Stadtfest",
     {}},
    {"NegativeDeviceCount",
     [] { return "[General]\r\nDeviceCount=-2147483648\r\n[Device1]\r\n"s; },
     "Stadtfest",
     {}},
    {"NulInTheCount",
     [] { return "[General]\r\nDeviceCount=1\0\r\n[Device1]\r\nDefinitionName=Spot\r\n"s; },
     "Stadtfest",
     {}},
};

// The lines WriteProject replaces: the keys the host owns.
bool OwnedByTheHost(std::string_view line) {
  // The key is the text before the first '=', compared ignoring case. "devicecount=9" is owned,
  // while "Notiz=x" and a section header such as "[Device1]" are not, so those must survive a
  // write.
  std::size_t equals = line.find('=');
  if (equals == line.npos) return false;
  std::string_view key = line.substr(0, equals);
  for (std::string_view owned : {"ProjectName", "DeviceCount", "Background", "DefinitionName",
                                 "DeviceType", "StartAddress", "ALTIMAGE"}) {
    if (platform::textcase::EqualIgnoringCase(key, owned)) return true;
  }
  return false;
}

// Kept in project order, so comparing the lists also checks the order.
std::vector<std::string> Definitions(const Project& project) {
  std::vector<std::string> names;
  for (const Device& device : project.devices) names.push_back(device.definition_name);
  return names;
}

class HostileStageFileTest : public PrefixTest,
                             public ::testing::WithParamInterface<HostileStage> {};

TEST_P(HostileStageFileTest, ReadsWhatTheRulesPromiseAndKeepsForeignLinesOnWrite) {
  const HostileStage& file = GetParam();
  // The original bytes are kept to compare the written file against.
  const std::string before = file.bytes();
  WriteBytes(StageFile(kBase), before);
  Project project = ReadProject(kBase);
  EXPECT_EQ(project.name, file.project_name);
  EXPECT_EQ(Definitions(project), file.definitions);

  // Changing the background and appending a device at address 300 means the write must change
  // owned keys.
  project.background = "neu.jpg";
  project.devices.push_back({"Laser", "Effect", 300, ""});
  WriteProject(project);
  const Project written = ReadProject(kBase);
  EXPECT_EQ(written.background, "neu.jpg");
  EXPECT_EQ(Definitions(written), Definitions(project));
  // OwnedByTheHost tells KeepsOtherLines which lines the write may replace.
  EXPECT_TRUE(
      qorv::testing::KeepsOtherLines(before, ReadWindowsFile(StageFile(kBase)), OwnedByTheHost));
}

// Each case's name becomes its test name, so names must stay letters, digits and underscores, as
// gtest requires.
INSTANTIATE_TEST_SUITE_P(Files, HostileStageFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::host::testing
