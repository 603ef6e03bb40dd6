/*
 * Implements the plug-in's window. The constructor lays out the controls and reads the
 * start-address box, and the DMX channels come from that box, cached by the text's revision.
 * Connect and disconnect clicks go to the plug-in set through set_MediaPlugin, and do nothing
 * until one is set. Once the helper is set, loading the window fills the box from the project's
 * device of the plug-in's type. The project-data calls of the tool interface do nothing and answer
 * that there is nothing to save.
 */
#include "mediaremote/vidmoor_form.h"

#include "contract/guarded_call.h"
#include "mediaremote/media_command.h"
#include "mediaremote/number_text.h"
#include "mediaremote/vidmoor_plugin.h"
#include "platform/error.h"

namespace qorv::vidmoor {

namespace {

namespace ui = platform::ui;
using ui::ControlKind;

constexpr const char* kOwnDeviceType = "VidmoorPlugin";

}  // namespace

com::ComPtr<VidmoorForm> VidmoorForm::Instance() {
  // A function-local static is built on the first call only and then kept for the rest of the
  // process.
  static const com::ComPtr<VidmoorForm> window = Create();
  return window;
}

com::ComPtr<VidmoorForm> VidmoorForm::Create() { return com::ComPtr<VidmoorForm>(new VidmoorForm); }

VidmoorForm::VidmoorForm()
    : Form("VidmoorForm", "VidmoorPlugin", 3375, 2535),
      LabelCommand(AddControl("LabelCommand", ControlKind::kLabel,
                              "DMX Startadresse:", {120, 150, 1455, 255}, 0)),
      TextCommand(AddControl("TextCommand", ControlKind::kTextBox, "", {2400, 120, 855, 285}, 1)),
      LabelServer(AddControl("LabelServer", ControlKind::kLabel,
                             "Adresse des Vidmoor-Servers:", {120, 480, 3135, 255}, 2)),
      TextServer(AddControl("TextServer", ControlKind::kTextBox, "", {120, 720, 3135, 285}, 3)),
      CommandConnect(AddControl("CommandConnect", ControlKind::kButton, "Verbinden",
                                {120, 1080, 1455, 375}, 4)),
      CommandDisconnect(AddControl("CommandDisconnect", ControlKind::kButton, "Trennen",
                                   {1800, 1080, 1455, 375}, 5)),
      LabelDebug(AddControl("LabelDebug", ControlKind::kLabel, "", {120, 2160, 3135, 255}, 6)),
      CheckActiv(AddControl("CheckActiv", ControlKind::kCheckBox, "Plugin aktiv",
                            {120, 1560, 3015, 255}, 7)),
      Label1(AddControl("Label1", ControlKind::kLabel, "Status:", {120, 1920, 855, 255}, 8)) {
  // Reading the box's starting text here puts the cached number and its revision in step, so
  // DMXChannel1 reads again only after the text changes.
  ReadStartAddress();
  set_min_max_buttons(false);
  CommandConnect.on_click = [this] { CommandConnect_Click(); };
  CommandDisconnect.on_click = [this] { CommandDisconnect_Click(); };
}

// Out of line: the plug-in is only declared in the header.
VidmoorForm::~VidmoorForm() = default;

com::HRESULT VidmoorForm::AskToSaveProjectData(com::VARIANT_BOOL* result) {
  // The lambda always answers false: the window keeps no project data of its own.
  return com::GuardedAnswer(result, [] { return com::VARIANT_FALSE; });
}

void VidmoorForm::set_MediaPlugin(VidmoorPlugin* plugin) {
  media_plugin_ = com::ComPtr<VidmoorPlugin>(plugin);
}

void VidmoorForm::set_PluginHelper(com::ComPtr<com::IQorvPluginHelper> helper) {
  plugin_helper_ = std::move(helper);
}

// A text that is no number in range throws before anything is kept: the next read tries
// again.
void VidmoorForm::ReadStartAddress() {
  // Blanks are dropped before reading, so a text of " 1 2.5" reads as 12.5 and rounds to 12,
  // halves going to the even neighbour.
  start_address_ = RoundToInt32(LeadingNumber(TextCommand.text()));
  start_address_revision_ = TextCommand.text_revision();
}

void VidmoorForm::ThrowChannelOverflow() {
  throw platform::Error(platform::kOverflow, "DMX channel beyond the 32-bit range");
}

bool VidmoorForm::PluginActive() {
  Load();
  return CheckActiv.value() != ui::kUnchecked;
}

void VidmoorForm::ShowStatus(std::string text) {
  Load();
  LabelDebug.set_text(std::move(text));
}

// Before Init there is no helper to ask, and the box keeps its text.
void VidmoorForm::OnLoad() {
  if (!plugin_helper_) return;
  com::ComPtr<com::IQorvDevices> devices;
  com::ThrowIfFailed(plugin_helper_->get_Devices(devices.ReleaseAndGetAddressOf()));
  int32_t count = 0;
  com::ThrowIfFailed(devices->get_Count(&count));
  // Devices are numbered from 1 to count, and the loop stops at the first device whose type
  // matches.
  for (int32_t index = 1; index <= count; ++index) {
    com::ComPtr<com::IQorvDevice> device;
    com::ThrowIfFailed(devices->Item(index, device.ReleaseAndGetAddressOf()));
    std::string type;
    com::ThrowIfFailed(device->get_DeviceType(&type));
    if (type != kOwnDeviceType) continue;
    int32_t start_address = 0;
    com::ThrowIfFailed(device->get_StartAddress(&start_address));
    // FormatNumber writes a non-negative address with a leading blank, such as " 17", and
    // LeadingNumber drops blanks when the box is read again.
    TextCommand.set_text(FormatNumber(start_address));
    return;
  }
}

// A window whose plug-in has not been initialised has nothing to connect.
void VidmoorForm::CommandConnect_Click() {
  if (media_plugin_) media_plugin_->Connect(TextServer.text());
}

void VidmoorForm::CommandDisconnect_Click() {
  if (media_plugin_) media_plugin_->Disconnect();
}

}  // namespace qorv::vidmoor
