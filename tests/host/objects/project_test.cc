/*
 * Tests of reading and writing a project's stage file under a fresh prefix, and of PluginHelper,
 * which shows an opened project to plug-ins. The stage tests write lines with WriteStage, then
 * check what ReadProject derives. That covers devices ordered by section number, defaults for
 * missing keys, an empty list for a broken count, and a write-then-read round trip. The helper
 * tests open a project in memory and walk it through its COM-style interfaces, where items and
 * channels are numbered from 1.
 */
#include "host/objects/project.h"

#include <gmock/gmock.h>

#include "contract/hresult.h"
#include "host/objects/plugin_helper.h"
#include "host/prefix/host_files.h"
#include "tests/host/host_test_support.h"

namespace qorv::host::testing {
namespace {

constexpr const char* kBase = "C:\\Shows\\Stadtfest\\Stadtfest";

class ProjectTest : public PrefixTest {
 protected:
  // Each test's prefix is new, so the stage file exists only once a test writes it.
  void WriteStage(const std::vector<std::string>& lines) {
    WriteTextLines(StageFile(kBase), lines);
  }
};

TEST_F(ProjectTest, ReadsTheDevicesInTheOrderOfTheStageFile) {
  // Device2 comes first in the file but is read second, because order follows the section numbers.
  // Device3 has no DeviceType and a StartAddress that is no number.
  WriteStage({"[General]", "DeviceCount=3", "Background=.\\buehne.jpg", "[Device2]",
              "DefinitionName=PAR64", "DeviceType=Par", "StartAddress=9", "[Device1]",
              "DefinitionName=Spot", "DeviceType=MovingHead", "StartAddress=1", "ALTIMAGE=spot.png",
              "[Device3]", "DefinitionName=Nebel", "StartAddress=x"});
  const Project project = ReadProject(kBase);
  EXPECT_EQ(project.base_filename, kBase);
  // The background comes back as written; the relative path is not resolved.
  EXPECT_EQ(project.background, ".\\buehne.jpg");
  ASSERT_EQ(project.devices.size(), 3u);
  EXPECT_EQ(project.devices[0].definition_name, "Spot");
  EXPECT_EQ(project.devices[0].alt_image, "spot.png");
  EXPECT_EQ(project.devices[1].definition_name, "PAR64");
  EXPECT_EQ(project.devices[1].start_address, 9);
  EXPECT_EQ(project.devices[2].device_type, "");
  EXPECT_EQ(project.devices[2].start_address, 0) << "an address that is no number counts 0";
}

TEST_F(ProjectTest, TheNameDefaultsToTheBaseName) {
  WriteStage({"[General]", "DeviceCount=0"});
  // With no ProjectName, the name is the base path's last part, Stadtfest.
  EXPECT_EQ(ReadProject(kBase).name, "Stadtfest");
  WriteStage({"[General]", "ProjectName=Stadtfest Köln", "DeviceCount=0"});
  EXPECT_EQ(ReadProject(kBase).name, "Stadtfest Köln");
}

TEST_F(ProjectTest, AMissingOrBrokenStageFileGivesAnEmptyProject) {
  // Nothing has been written yet, and a missing file still gives a project named after the base.
  EXPECT_EQ(ReadProject(kBase).name, "Stadtfest");
  EXPECT_TRUE(ReadProject(kBase).devices.empty());
  WriteStage({"[General]", "DeviceCount=zwei", "[Device1]", "DefinitionName=Spot"});
  // The count "zwei" is no number, so no device is read even though [Device1] is there.
  EXPECT_TRUE(ReadProject(kBase).devices.empty());
}

TEST_F(ProjectTest, DevicesEndAtTheFirstMissingSectionWhateverTheCount) {
  for (const char* count : {"3", "2147483647"}) {
    // Both counts give two devices. [device2] matches despite its case, but [Device3] is missing,
    // so reading stops and [Device4] is never reached.
    WriteStage({"[General]", std::string("DeviceCount=") + count, "[Device1]",
                "DefinitionName=Spot", "[device2]", "[Device4]", "DefinitionName=Nebel"});
    const Project project = ReadProject(kBase);
    ASSERT_EQ(project.devices.size(), 2u) << count;
    EXPECT_EQ(project.devices[0].definition_name, "Spot");
    EXPECT_EQ(project.devices[1].definition_name, "") << "a section without keys is a device";
  }
  // -1 and INT_MIN are negative, and 2147483648 is one past INT_MAX, so none of them counts.
  for (const char* count : {"-1", "-2147483648", "2147483648"}) {
    WriteStage({"[General]", std::string("DeviceCount=") + count, "[Device1]"});
    EXPECT_TRUE(ReadProject(kBase).devices.empty()) << count;
  }
}

TEST_F(ProjectTest, WritingAndReadingGiveTheSameProject) {
  // The base's folder is made before WriteProject writes into it.
  MakeFolder("C:\\Shows\\Stadtfest");
  // Non-ASCII text in the name and the background has to survive the round trip.
  const Project written{
      .name = "Stadtfest Süd",
      .base_filename = kBase,
      .background = "D:\\Bilder\\bühne.png",
      .devices = {{"Spot", "MovingHead", 1, "spot.png"}, {"PAR64", "Par", 17, ""}}};
  WriteProject(written);
  const Project read = ReadProject(kBase);
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.background, written.background);
  ASSERT_EQ(read.devices.size(), 2u);
  EXPECT_EQ(read.devices[1].definition_name, "PAR64");
  EXPECT_EQ(read.devices[1].start_address, 17);
  EXPECT_EQ(read.devices[0].alt_image, "spot.png");
}

// The helper object as a plug-in sees it.
class PluginHelperTest : public ::testing::Test {
 protected:
  // The project is opened in memory only and no stage file is read, so this fixture needs no
  // prefix.
  PluginHelperTest() {
    helper_->OpenProject(
        {.name = "Probe",
         .base_filename = "C:\\Shows\\Probe\\Probe",
         .background = "",
         .devices = {{"Spot", "MovingHead", 1, ""}, {"Vidmoor", "VidmoorPlugin", 101, ""}}});
  }

  // This is initialized before the constructor's body runs, so OpenProject has an object to work
  // on.
  com::ComPtr<PluginHelper> helper_ = com::MakeComObject<PluginHelper>();
};

TEST_F(PluginHelperTest, AnswersForTheOpenProject) {
  com::ComPtr<com::IQorvProject> project;
  ASSERT_EQ(helper_->get_project(project.ReleaseAndGetAddressOf()), com::S_OK);
  std::string text;
  project->get_name(&text);
  EXPECT_EQ(text, "Probe");
  project->get_BaseFilename(&text);
  EXPECT_EQ(text, "C:\\Shows\\Probe\\Probe");
}

TEST_F(PluginHelperTest, WalksTheDevicesInOrderFromOne) {
  com::ComPtr<com::IQorvDevices> devices;
  ASSERT_EQ(helper_->get_Devices(devices.ReleaseAndGetAddressOf()), com::S_OK);
  int32_t count = 0;
  devices->get_Count(&count);
  ASSERT_EQ(count, 2);
  com::ComPtr<com::IQorvDevice> device;
  ASSERT_EQ(devices->Item(2, device.ReleaseAndGetAddressOf()), com::S_OK);
  std::string text;
  device->get_DefinitionName(&text);
  EXPECT_EQ(text, "Vidmoor");
  device->get_DeviceType(&text);
  EXPECT_EQ(text, "VidmoorPlugin");
  int32_t address = 0;
  device->get_StartAddress(&address);
  EXPECT_EQ(address, 101);
  // ReleaseAndGetAddressOf empties device before each call, so EXPECT_FALSE shows that nothing was
  // handed out for 0, 3 or -1.
  for (int32_t outside : {0, 3, -1}) {
    EXPECT_EQ(devices->Item(outside, device.ReleaseAndGetAddressOf()), com::E_INVALIDARG);
    EXPECT_FALSE(device);
  }
}

TEST_F(PluginHelperTest, ReadsTheCurrentChannelValues) {
  // 512 is the last channel; ReadChannel takes the channel by pointer.
  int32_t channel = 512;
  int32_t value = -1;
  ASSERT_EQ(helper_->ReadChannel(&channel, &value), com::S_OK);
  EXPECT_EQ(value, 0) << "every channel starts at 0";
  helper_->dmx().Set(512, 255);
  helper_->ReadChannel(&channel, &value);
  EXPECT_EQ(value, 255);
  for (int32_t outside : {0, 513}) {
    channel = outside;
    // Channels 0 and 513 fall outside 1 to 512 and give the HRESULT made from error number 5.
    EXPECT_EQ(helper_->ReadChannel(&channel, &value), com::FromErrorNumber(5)) << outside;
  }
}

TEST(PluginHelperBeforeAProject, ShowsANewUnsavedProject) {
  const auto helper = com::MakeComObject<PluginHelper>();
  com::ComPtr<com::IQorvProject> project;
  ASSERT_EQ(helper->get_project(project.ReleaseAndGetAddressOf()), com::S_OK);
  // These start as values a call would overwrite, "x" and -1, so an empty name and a count of zero
  // show that both were written.
  std::string text = "x";
  project->get_BaseFilename(&text);
  EXPECT_EQ(text, "");
  com::ComPtr<com::IQorvDevices> devices;
  helper->get_Devices(devices.ReleaseAndGetAddressOf());
  int32_t count = -1;
  devices->get_Count(&count);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qorv::host::testing
