#pragma once

#include <cstdint>
#include <string>

#include "contract/com_object.h"
#include "contract/plugin_helper.h"
#include "contract/qorv_tool.h"
#include "platform/net/winsock.h"
#include "platform/ui/form.h"

namespace qorv::vidmoor {

class VidmoorPlugin;

// The plug-in's only window: the DMX start address, the server address, the connect and
// disconnect buttons, the "Plugin aktiv" box and the status line, with the socket the
// plug-in talks to the server through. The host shows it as a tool window; it has no
// IExternalWindow.
class VidmoorForm : public com::ComObject<com::IQorvTool>, public platform::ui::Form {
 public:
  // The one window of the host process, created by the first call.
  static com::ComPtr<VidmoorForm> Instance();
  // A window of its own, for tests; the plug-in uses Instance().
  static com::ComPtr<VidmoorForm> Create();

  com::HRESULT ClearProjectData() override { return com::S_OK; }
  com::HRESULT LoadProjectData() override { return com::S_OK; }
  com::HRESULT SaveProjectData() override { return com::S_OK; }
  com::HRESULT AskToSaveProjectData(com::VARIANT_BOOL* result) override;
  com::HRESULT put_ViewMode(int32_t) override { return com::S_OK; }

  // Held until set again. Setting them does not load the window.
  void set_MediaPlugin(VidmoorPlugin* plugin);
  void set_PluginHelper(com::ComPtr<com::IQorvPluginHelper> helper);

  // The start address read from TextCommand (loading the window first), and the three
  // channels after it. Throw Error(kOverflow) beyond the 32-bit range. Every DMX message
  // reads them, and a desk's frame brings 512 messages: the number is worked out again
  // only when the text has changed since the last read.
  int32_t DMXChannel1() {
    Load();
    if (TextCommand.text_revision() != start_address_revision_) ReadStartAddress();
    return start_address_;
  }
  int32_t DMXChannel2() { return ChannelAfterStart(1); }
  int32_t DMXChannel3() { return ChannelAfterStart(2); }
  int32_t DMXChannel4() { return ChannelAfterStart(3); }
  // "Plugin aktiv" in any state but cleared (loads the window first).
  bool PluginActive();
  // Writes the status line (loading the window first).
  void ShowStatus(std::string text);

  platform::ui::Control& LabelCommand;
  platform::ui::Control& TextCommand;
  platform::ui::Control& LabelServer;
  platform::ui::Control& TextServer;
  platform::ui::Control& CommandConnect;
  platform::ui::Control& CommandDisconnect;
  platform::ui::Control& LabelDebug;
  platform::ui::Control& CheckActiv;
  platform::ui::Control& Label1;
  platform::winsock::TcpClient wskMain;

 protected:
  // Fills in the start address of the project's first device of type "VidmoorPlugin".
  void OnLoad() override;

 private:
  VidmoorForm();
  ~VidmoorForm() override;

  void ReadStartAddress();
  int32_t ChannelAfterStart(int32_t offset) {
    int32_t channel = 0;
    if (__builtin_add_overflow(DMXChannel1(), offset, &channel)) ThrowChannelOverflow();
    return channel;
  }
  [[noreturn]] static void ThrowChannelOverflow();
  void CommandConnect_Click();
  void CommandDisconnect_Click();

  com::ComPtr<VidmoorPlugin> media_plugin_;
  com::ComPtr<com::IQorvPluginHelper> plugin_helper_;
  // The revision of TextCommand's text last read and its number, from the design-time
  // text on.
  uint64_t start_address_revision_ = 0;
  int32_t start_address_ = 0;
};

}  // namespace qorv::vidmoor
