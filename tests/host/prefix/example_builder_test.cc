/*
 * Tests of the example show, built after a prefix has been built. They check that every definition
 * file names icons that exist as PNG files. They also check that the project has distinct
 * addresses, the device types it needs, and images that exist. Then they check that the track list
 * points at WAV files that exist, and that the host folder holds its files with Qorvnet as the
 * active output plug-in. Paths are Windows paths, which Exists and ReadWindowsFile turn into host
 * paths.
 */
#include "host/prefix/example_builder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "host/objects/project.h"
#include "host/prefix/example_show.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "tests/host/host_test_support.h"

namespace qorv::host::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Field;

class ExampleBuilderTest : public PrefixTest {
 protected:
  void SetUp() override {
    // The example is written into the prefix, so the prefix is built first.
    PrefixBuilder({}).Build();
    BuildExample();
  }

  static bool Exists(std::string_view windows_path) {
    // Only regular files count; a folder at the path gives false.
    return fs::is_regular_file(platform::winpath::ToHost(windows_path));
  }
};

// The name after each line's first icon=", as a reader of definition files takes it.
std::vector<std::string> IconsNamedIn(const std::string& definition) {
  std::vector<std::string> icons;
  for (const std::string& line : Lines(definition)) {
    const size_t at = line.find("icon=\"");
    if (at == std::string::npos) continue;
    // 6 is the length of icon=", so `<i icon="spot.png"/>` gives spot.png. Without a closing
    // quote, the rest of the line is taken.
    const size_t start = at + 6;
    icons.push_back(line.substr(start, line.find('"', start) - start));
  }
  return icons;
}

// What the track list looks like after deleting every unprintable byte.
// What tr -cd [:print:] keeps in a single-byte locale of the ANSI code page.
std::string PrintableText(const std::string& bytes) {
  std::string text;
  std::ranges::copy_if(bytes, std::back_inserter(text), [](char c) {
    // Keeps bytes 0x20 to 0x7E and 0xA0 to 0xFF, so "\x01A\xFC" becomes "A\xFC".
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
  });
  return text;
}

TEST_F(ExampleBuilderTest, DefinitionFilesNameIconsThatExist) {
  for (const Fixture& fixture : ExampleFixtures()) {
    const std::string file = Join(kDeviceFolder, std::string(fixture.definition_name) + ".xml");
    const std::vector<std::string> icons = IconsNamedIn(ReadWindowsFile(file));
    // Each definition file must name at least two icons.
    EXPECT_GT(icons.size(), 1u) << file;
    for (const std::string& icon : icons) {
      const std::string path = Join(Join(kDeviceFolder, "Icons"), icon);
      ASSERT_TRUE(Exists(path)) << path;
      // The eight-byte PNG signature starts every PNG file.
      EXPECT_TRUE(ReadWindowsFile(path).starts_with("\x89PNG\r\n\x1a\n")) << path;
    }
  }
}

TEST_F(ExampleBuilderTest, TheProjectIsASmallShowWithStageImagesAndABackground) {
  const Project project = ReadProject(ExampleProjectBase());
  EXPECT_EQ(project.name, "Sommerfest 2026") << "the display name differs from the base name";
  EXPECT_TRUE(
      ExampleProjectBase().ends_with("\\Documents\\Quorvane\\Projects\\Sommerfest\\Sommerfest"));
  EXPECT_THAT(project.devices, Contains(Field(&Device::device_type, "VidmoorPlugin")));
  for (const char* type : {"MovingHead", "Par", "Hazer"}) {
    EXPECT_THAT(project.devices, Contains(Field(&Device::device_type, type)));
  }
  std::set<int32_t> addresses;
  for (const Device& device : project.devices) {
    EXPECT_TRUE(Exists(Join(kDeviceFolder, device.definition_name + ".xml")))
        << device.definition_name;
    if (!device.alt_image.empty()) {
      EXPECT_TRUE(Exists(Join(Join(kDeviceFolder, "Images"), device.alt_image)));
    }
    addresses.insert(device.start_address);
  }
  // A set drops duplicates, so equal sizes mean no two devices share a start address.
  EXPECT_EQ(addresses.size(), project.devices.size()) << "every device has its own address";
  EXPECT_TRUE(
      std::ranges::any_of(project.devices, [](const Device& d) { return !d.alt_image.empty(); }));
  // The background is a Windows path and is checked like the other files.
  EXPECT_TRUE(Exists(project.background)) << project.background;
}

TEST_F(ExampleBuilderTest, TheTrackListRefersToMusicFilesThatExist) {
  const std::string base = ExampleProjectBase();
  // Once the unprintable bytes are stripped, the marker and its value sit side by side in plain
  // text.
  const std::string text = PrintableText(ReadWindowsFile(base + ".TrackList"));
  // The folder keeps its trailing backslash, so a relative reference can be appended directly.
  const std::string folder = base.substr(0, base.rfind('\\') + 1);
  const std::string marker = "associatedfilename";
  std::vector<std::string> references;
  int skipped = 0;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    // An entry whose value begins with these three bytes is counted as skipped rather than as a
    // reference, and exactly one must be.
    if (text.compare(at + marker.size(), 3, "E\xFCL") == 0) {
      ++skipped;
      continue;
    }
    const size_t end = text.find("L$keyname$", at);
    ASSERT_NE(end, std::string::npos);
    // The value ends two bytes before L$keyname$. With the marker at 10 (18 bytes long) and
    // L$keyname$ at 40, the value runs from 28 for 40 - 2 - 28 = 10 bytes. The value is ANSI code
    // page text and is turned into UTF-8 before comparing.
    references.push_back(platform::codepage::AnsiToUtf8(
        text.substr(at + marker.size(), end - 2 - at - marker.size())));
  }
  EXPECT_EQ(skipped, 1);
  EXPECT_THAT(references, Contains(R"(C:\Musik\Frühling.wav)"));
  EXPECT_THAT(references, Contains(::testing::StartsWith("..\\")));
  EXPECT_THAT(references, Contains(::testing::StartsWith(".\\")));
  // There are four references in all, besides the one skipped.
  EXPECT_EQ(references.size(), 4u);
  for (const std::string& reference : references) {
    // References starting with '.' are relative to the project's folder; the others are full
    // paths.
    const std::string file = reference.starts_with('.') ? folder + reference : reference;
    ASSERT_TRUE(Exists(file)) << reference;
    // Every reference must be a RIFF file, as WAV files are.
    EXPECT_TRUE(ReadWindowsFile(file).starts_with("RIFF")) << reference;
  }
}

TEST_F(ExampleBuilderTest, TheHostFolderHoldsItsFilesAndOneActiveOutputPlugin) {
  for (const char* name : {"Quorvane.cfg", "MIDIRemote.dat", "ColorLists.dat", "GoboLists.dat"}) {
    EXPECT_TRUE(Exists(Join(kHostFolder, name))) << name;
  }
  EXPECT_TRUE(ReadWindowsFile(Join(kHostFolder, "ColorLists.dat"))
                  .starts_with("Rot=255,0,0\r\nGr\xFCn=0,255,0\r\n"))
      << "Windows text: ANSI code page, CR LF";
  EXPECT_TRUE(Exists(Join(kHostFolder, "Qorvnet.out.dll")));
  // Of the two output plug-ins checked, only Qorvnet is marked active in the machine settings.
  EXPECT_EQ(IniValue(MachineSettingsFile(), "Plugins\\Qorvnet.out.dll", "Active"), "1");
  EXPECT_EQ(IniValue(MachineSettingsFile(), "Plugins\\Seriell.out.dll", "Active"), "0");
}

}  // namespace
}  // namespace qorv::host::testing
