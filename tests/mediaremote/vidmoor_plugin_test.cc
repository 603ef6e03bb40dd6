/*
 * Drives the plug-in through the fixture the way the host does and checks what it exposes: the
 * module description it builds, its answers to the tool calls, the start address it takes from the
 * project, and how DMX change messages update its stored command, parameter and seek values. Its
 * channels are the start address and the three after it: command, parameter, then two seek bytes.
 * The first message loads the form when needed, so the start address is known. A failing host
 * call, a missing helper and a start-address overflow each come back as the HRESULT of the request
 * or message.
 */
#include "mediaremote/vidmoor_plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contract/external_window.h"
#include "contract/module_author.h"
#include "mediaremote/vidmoor_form.h"
#include "platform/error.h"
#include "tests/archiver/plugin/fake_module_description.h"
#include "tests/mediaremote/vidmoor_fixture.h"

namespace qorv::vidmoor {
namespace {

using ::testing::ElementsAre;
using testing::VidmoorTest;

// The HRESULT made from platform error number 6, which a message returns when the start address
// overflows.
constexpr com::HRESULT kOverflowFailure = com::FromErrorNumber(6);

com::ComPtr<com::IModuleDescription> Describe(VidmoorPlugin& plugin) {
  com::IModuleDescription* description = nullptr;
  EXPECT_EQ(plugin.get_ModuleInfo(&description), com::S_OK);
  // Attach takes over the reference get_ModuleInfo handed out, so the description is released with
  // the ComPtr.
  return com::ComPtr<com::IModuleDescription>::Attach(description);
}

std::vector<int32_t> Messages(com::IModuleDescription& description) {
  com::ComPtr<com::IMessageList> list;
  description.get_Messages(list.ReleaseAndGetAddressOf());
  int32_t count = 0;
  list->get_Count(&count);
  std::vector<int32_t> messages;
  // The message list is indexed from 1 up to Count inclusive.
  for (int32_t index = 1; index <= count; ++index) {
    int32_t message = 0;
    list->Item(index, &message);
    messages.push_back(message);
  }
  return messages;
}

// Reads one property through a getter member pointer and checks that the getter succeeded; value
// starts value-initialised, so a failed getter yields the default.
template <typename Value>
Value Field(com::IModuleDescription& description,
            com::HRESULT (com::IModuleDescription::*getter)(Value*)) {
  Value value{};
  EXPECT_EQ((description.*getter)(&value), com::S_OK);
  return value;
}

com::VARIANT_BOOL Flag(com::IModuleDescription& description, int32_t number) {
  com::VARIANT_BOOL value = 0;
  EXPECT_EQ(description.get_Flag(number, &value), com::S_OK);
  return value;
}

using VidmoorPluginTest = VidmoorTest;

TEST_F(VidmoorPluginTest, DescribesItselfAndItsWindowWithMessageFifteenOnce) {
  const auto first_description = Describe(*plugin_.Get());
  const auto second_description = Describe(*plugin_.Get());
  ASSERT_TRUE(first_description && second_description);
  com::IModuleDescription& first = *first_description.Get();
  com::IModuleDescription& second = *second_description.Get();
  using D = com::IModuleDescription;
  EXPECT_EQ(Field(first, &D::get_ModuleGuid), "{5225EF31-1E11-4F5D-86C2-A19D655A8495}");
  EXPECT_EQ(Field(first, &D::get_ModuleName), "VidmoorPlugin");
  EXPECT_EQ(Field(first, &D::get_ModuleDescription), "Vidmoor Plugin");
  EXPECT_EQ(Field(first, &D::get_ModuleAuthor), com::kModuleAuthor);
  EXPECT_EQ(Field(first, &D::get_Kind), 2);
  EXPECT_EQ(Field(first, &D::get_WindowName), "VidmoorForm");
  // Flags 1 to 6 in order, where -1 is VARIANT_TRUE.
  const com::VARIANT_BOOL expected_flags[] = {0, -1, 0, 0, -1, -1};
  for (int32_t number = 1; number <= 6; ++number) {
    EXPECT_EQ(Flag(first, number), expected_flags[number - 1]) << "flag " << number;
  }
  EXPECT_THAT(Messages(first), ElementsAre(com::kMessageDmxChange));
  EXPECT_THAT(Messages(second), ElementsAre(com::kMessageDmxChange));
  // Each request builds a new description object.
  EXPECT_NE(&first, &second);

  const auto window_of = [](com::IModuleDescription& description) {
    com::IUnknown* window = nullptr;
    description.get_Window(&window);
    return com::ComPtr<com::IUnknown>::Attach(window);
  };
  const auto window = window_of(first);
  // Both descriptions hand out the same window object.
  EXPECT_EQ(window, window_of(second));
  const auto tool = window.As<com::IQorvTool>();
  // The window is the fixture's form, reached as a tool and not as an external window.
  EXPECT_EQ(tool.Get(), static_cast<com::IQorvTool*>(window_.Get()));
  const bool external = static_cast<bool>(window.As<com::IExternalWindow>());
  EXPECT_FALSE(external);
  // Describing the plug-in does not load its form.
  EXPECT_FALSE(window_->loaded());
}

// The host's setter order, and a failing host call ends the request with its error.
TEST_F(VidmoorPluginTest, FillsTheDescriptionInTheHostsOrderUpToAFailingCall) {
  using carrovan::FakeModuleDescription;
  // With the fake class registered, get_ModuleInfo builds a FakeModuleDescription that records
  // each call as name=value and fails the call named in fail_at; all lists the expected record in
  // the host's order.
  const carrovan::FakeModuleDescriptionClass fake;
  const std::vector<std::string> all = {"ModuleGuid={5225EF31-1E11-4F5D-86C2-A19D655A8495}",
                                        "ModuleName=VidmoorPlugin",
                                        "ModuleDescription=Vidmoor Plugin",
                                        std::string("ModuleAuthor=") + com::kModuleAuthor,
                                        "Flag1=0",
                                        "Flag2=-1",
                                        "Kind=2",
                                        "WindowName=VidmoorForm",
                                        "Window=set",
                                        "Flag3=0",
                                        "Flag4=0",
                                        "Flag5=-1",
                                        "Flag6=-1",
                                        "Messages=read"};
  // Each pass fails a different call; the record must stop at that call, the request must return
  // the fake's failure and description must stay null.
  for (size_t failing = 0; failing < all.size(); ++failing) {
    FakeModuleDescription::calls.clear();
    // A call's name is the text before '='.
    FakeModuleDescription::fail_at = all[failing].substr(0, all[failing].find('='));
    SCOPED_TRACE(FakeModuleDescription::fail_at);
    com::IModuleDescription* description = nullptr;
    EXPECT_EQ(plugin_->get_ModuleInfo(&description), FakeModuleDescription::kSetterFailure);
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(FakeModuleDescription::calls,
              std::vector<std::string>(all.begin(), all.begin() + failing + 1));
  }
  // A message list the host does not hand over fails the request too.
  FakeModuleDescription::fail_at.clear();
  com::IModuleDescription* description = nullptr;
  EXPECT_EQ(plugin_->get_ModuleInfo(&description), com::E_POINTER);
}

TEST_F(VidmoorPluginTest, AnswersTheHostsCallsAsAToolWithoutSettings) {
  std::string name;
  EXPECT_EQ(plugin_->get_PluginName(&name), com::S_OK);
  EXPECT_EQ(name, "VidmoorPlugin");
  EXPECT_EQ(plugin_->PluginName(), "VidmoorPlugin");
  // Each call succeeds and writes false into result, which starts true, so an untouched result
  // fails the check.
  for (auto call : {&VidmoorPlugin::Enable, &VidmoorPlugin::Disable, &VidmoorPlugin::Configure}) {
    com::VARIANT_BOOL result = com::VARIANT_TRUE;
    EXPECT_EQ(((*plugin_.Get()).*call)(&result), com::S_OK);
    EXPECT_EQ(result, com::VARIANT_FALSE);
  }
  com::VARIANT_BOOL asked = com::VARIANT_TRUE;
  // The form declines to save project data.
  EXPECT_EQ(window_->AskToSaveProjectData(&asked), com::S_OK);
  EXPECT_EQ(asked, com::VARIANT_FALSE);
  // None of these calls changes the status line.
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(VidmoorPluginTest, TermShowsDisconnectedEvenWithoutAConnection) {
  ASSERT_EQ(Init(), com::S_OK);
  com::VARIANT_BOOL result = com::VARIANT_TRUE;
  // Term succeeds and sets the status although Connect was never pressed.
  EXPECT_EQ(plugin_->Term(&result), com::S_OK);
  EXPECT_EQ(result, com::VARIANT_FALSE);
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
}

TEST_F(VidmoorPluginTest, TrennenWithoutAConnectionStillShowsDisconnected) {
  ASSERT_EQ(Init(), com::S_OK);
  window_->Show();
  // The click goes to a form loaded by Show.
  window_->CommandDisconnect.UserClick();
  EXPECT_THAT(statuses_, ElementsAre("Disconnected"));
}

TEST_F(VidmoorPluginTest, LoadingTakesTheStartAddressOfTheFirstDeviceOfItsType) {
  struct Case {
    std::vector<host::Device> devices;
    std::string start_text;
  };
  // The device type must match VidmoorPlugin exactly: another letter case or a trailing space
  // finds no device and the box stays empty. Of two matching devices the first wins; a
  // non-negative address is shown with a leading space, a negative one with its minus sign.
  const Case cases[] = {
      {{{"Spot", "MovingHead", 1, ""}, {"Media", "VidmoorPlugin", 101, ""}}, " 101"},
      {{{"A", "VidmoorPlugin", 20, ""}, {"B", "VidmoorPlugin", 40, ""}}, " 20"},
      {{{"A", "vidmoorplugin", 20, ""}, {"B", "VidmoorPlugin ", 40, ""}}, ""},
      {{{"A", "VidmoorPlugin", -3, ""}}, "-3"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("expecting \"" + c.start_text + "\"");
    OpenProject(c.devices);
    ASSERT_EQ(Init(), com::S_OK);
    // Init alone does not load the form; Show loads it and fills the box.
    EXPECT_FALSE(window_->loaded());
    window_->Show();
    EXPECT_EQ(window_->TextCommand.text(), c.start_text);
    // Unloading lets the next case load the form afresh from its own project.
    window_->Unload();
  }
}

TEST_F(VidmoorPluginTest, AWindowLoadedBeforeInitKeepsItsEmptyBox) {
  // Without Init there is no helper and no project, so loading leaves the box empty.
  window_->Show();
  EXPECT_EQ(window_->TextCommand.text(), "");
}

TEST_F(VidmoorPluginTest, TheFirstMessageLoadsTheWindowBeforeComparingChannels) {
  OpenProject({{"Media", "VidmoorPlugin", 101, ""}});
  ASSERT_EQ(Init(), com::S_OK);
  ASSERT_FALSE(window_->loaded());
  // Channel 102 is start address 101 plus one, the parameter channel; it matches only because the
  // message loaded the form first, which filled the box with 101.
  EXPECT_EQ(Dmx(102, 9), com::S_OK);
  EXPECT_TRUE(window_->loaded());
  EXPECT_EQ(plugin_->ParameterValue(), 9);
}

TEST_F(VidmoorPluginTest, ASecondInitReplacesTheHelperInPluginAndWindow) {
  OpenProject({{"Media", "VidmoorPlugin", 101, ""}});
  ASSERT_EQ(Init(), com::S_OK);
  const auto other = com::MakeComObject<host::PluginHelper>();
  other->OpenProject({.name = "Other",
                      .base_filename = "C:\\Other\\Other",
                      .background = {},
                      .devices = {{"Media", "VidmoorPlugin", 7, ""}}});
  other->dmx().Set(7, 130);
  // The second helper's project puts the device at 7, and its channel 7 holds 130.
  ASSERT_EQ(Init(other.Get()), com::S_OK);
  window_->Show();
  // The form is shown only now, so it fills the box from the new helper's project.
  EXPECT_EQ(window_->TextCommand.text(), " 7");
  // The seek reads the command value from the new helper: 130 is in the seek band, but
  // without a connection nothing goes out; the position is computed all the same.
  EXPECT_EQ(Message(com::kMessageDmxChange, 9, 128), com::S_OK);
  EXPECT_EQ(plugin_->SeekPosition(), 5000);
}

TEST_F(VidmoorPluginTest, StartAddressesMoveAllFourChannelsWithTheNextMessage) {
  ASSERT_EQ(Init(), com::S_OK);
  // An empty box gives start address 0, so the channels are 0 to 3 and channel 1 is the parameter.
  SetStartAddress("");
  EXPECT_EQ(window_->DMXChannel1(), 0);
  EXPECT_EQ(window_->DMXChannel4(), 3);
  EXPECT_EQ(Message(com::kMessageDmxChange, 1, 33), com::S_OK);
  EXPECT_EQ(plugin_->ParameterValue(), 33);

  // Leading spaces are skipped and the trailing letters ignored: start 12, command on 12,
  // parameter on 13.
  SetStartAddress("  12xyz");
  EXPECT_EQ(Dmx(13, 44), com::S_OK);
  EXPECT_EQ(plugin_->ParameterValue(), 44);
  EXPECT_EQ(Dmx(12, 60), com::S_OK);
  EXPECT_EQ(plugin_->LastCommandValue(), 60);

  // Unloading empties the box without a Change; without a device the reload keeps it empty.
  window_->Unload();
  // Back at start 0, channel 1 is the parameter again.
  EXPECT_EQ(Dmx(1, 55), com::S_OK);
  EXPECT_EQ(plugin_->ParameterValue(), 55);
}

TEST_F(VidmoorPluginTest, StartAddressOverflowFailsTheMessageAndKeepsWhatWasStored) {
  ASSERT_EQ(Init(), com::S_OK);
  SetStartAddress("2147483647");
  // The command channel 2147483647 matches and its value is stored, then deriving a further
  // channel from the start address overflows and the message fails.
  EXPECT_EQ(Message(com::kMessageDmxChange, 2147483647, 52), kOverflowFailure);
  EXPECT_EQ(plugin_->LastCommandValue(), 52);
  // 3000000000 does not fit in 32 bits, so the message fails at once and DMXChannel1 itself
  // throws.
  SetStartAddress("3000000000");
  EXPECT_EQ(Message(com::kMessageDmxChange, 1, 1), kOverflowFailure);
  EXPECT_THROW(window_->DMXChannel1(), platform::Error);
}

TEST_F(VidmoorPluginTest, OnlyMessageFifteenIsHandled) {
  ASSERT_EQ(Init(), com::S_OK);
  SetStartAddress("1");
  // Messages 14 and 16 succeed but store nothing, though they hit the command and parameter
  // channels of start 1.
  EXPECT_EQ(Message(14, 1, 60), com::S_OK);
  EXPECT_EQ(Message(16, 2, 60), com::S_OK);
  EXPECT_EQ(plugin_->LastCommandValue(), 0);
  EXPECT_EQ(plugin_->ParameterValue(), 0);
}

TEST_F(VidmoorPluginTest, ChannelValuesAreStoredWhetherOrNotThePluginIsActive) {
  ASSERT_EQ(Init(), com::S_OK);
  SetStartAddress("10");
  // The check box is never set, yet every value is stored.
  EXPECT_EQ(Dmx(10, 60), com::S_OK);
  EXPECT_EQ(Dmx(11, 7), com::S_OK);
  EXPECT_EQ(Dmx(13, 4), com::S_OK);  // the high byte on channel 12 is still 0
  EXPECT_EQ(plugin_->LastCommandValue(), 60);
  EXPECT_EQ(plugin_->ParameterValue(), 7);
  // The low byte alone, 4, gives seek position 1; with the high byte 128 on channel 12 it becomes
  // 5001.
  EXPECT_EQ(plugin_->SeekPosition(), 1);
  EXPECT_EQ(Dmx(12, 128), com::S_OK);
  EXPECT_EQ(plugin_->SeekPosition(), 5001);
  EXPECT_EQ(Dmx(10, 0), com::S_OK);
  EXPECT_EQ(plugin_->LastCommandValue(), 0);
  // Storing values shows no status.
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(VidmoorPluginTest, SeekBytesWithoutAHelperFailTheMessage) {
  // No Init, so the plug-in has no helper.
  SetStartAddress("10");
  // Channel 12 is a seek byte for start 10 and the seek reads the command value through the
  // helper, so the message fails with E_POINTER; the parameter channel 11 needs no helper.
  EXPECT_EQ(Message(com::kMessageDmxChange, 12, 1), com::E_POINTER);
  EXPECT_EQ(Message(com::kMessageDmxChange, 11, 5), com::S_OK);
  EXPECT_EQ(plugin_->ParameterValue(), 5);
}

}  // namespace
}  // namespace qorv::vidmoor
