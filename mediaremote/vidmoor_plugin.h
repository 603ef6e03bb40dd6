#pragma once

#include <cstdint>
#include <string>

#include "contract/com_object.h"
#include "contract/qorv_module.h"
#include "contract/qorv_plugin.h"

namespace qorv::vidmoor {

class VidmoorForm;

constexpr com::GUID kVidmoorPluginClsid = com::MakeGuid("{5225EF31-1E11-4F5D-86C2-A19D655A8495}");
constexpr const char* kVidmoorPluginProgId = "VidmoorPlugin.VidmoorPlugin";

// The media server's command port.
constexpr uint16_t ServerPort = 12679;

// The media remote's plug-in class, as the host creates it: turns the DMX changes of four
// channels into commands for the media server and connects to it on the window's
// buttons. It holds the values the mapping carries from one message to the next.
class VidmoorPlugin : public com::ComObject<com::IQorvModule, com::IQorvPlugin> {
 public:
  // With the host process's one window.
  VidmoorPlugin();
  // With a window of the caller's, which must outlive the plug-in (for tests).
  explicit VidmoorPlugin(VidmoorForm& window);

  void Main() {}
  std::string PluginName() const { return "VidmoorPlugin"; }
  // Closes any earlier connection and connects to `host` at ServerPort, waiting at most
  // about five seconds; the status line tells how it went.
  void Connect(const std::string& host);
  void Disconnect();

  int32_t LastCommandValue() const { return last_command_value_; }
  int32_t ParameterValue() const { return parameter_value_; }
  int32_t SeekPosition() const { return seek_position_; }

  com::HRESULT get_ModuleInfo(com::IModuleDescription** description) override;

  com::HRESULT Disable(com::VARIANT_BOOL* result) override;
  com::HRESULT Enable(com::VARIANT_BOOL* result) override;
  com::HRESULT Configure(com::VARIANT_BOOL* result) override;
  com::HRESULT Init(std::string* calling_app_title, std::string* my_filename,
                    com::IQorvPluginHelper** helper, com::VARIANT_BOOL* result) override;
  com::HRESULT MessageHandle(int32_t* msg, int32_t* arg1, int32_t* arg2, int32_t* result) override;
  com::HRESULT get_PluginName(std::string* name) override;
  com::HRESULT Term(com::VARIANT_BOOL* result) override;

 private:
  VidmoorForm& Window();
  com::ComPtr<com::IModuleDescription> DescribeModule();
  void KeepHelper(com::ComPtr<com::IQorvPluginHelper> helper);

  void HandleDmxChange(int32_t channel, int32_t value);
  void HandleCommandValue(int32_t value);
  void HandleSeekByte(int32_t high, int32_t low);
  void ComputeSeekPosition(int32_t high, int32_t low);
  int32_t ReadChannel(int32_t channel) const;

  void WaitForConnection();
  void SendCommand(const std::string& text);

  VidmoorForm* window_ = nullptr;  // the window lives longer than the plug-in
  com::ComPtr<com::IQorvPluginHelper> helper_;
  int32_t last_command_value_ = 0;
  int32_t parameter_value_ = 0;
  int32_t seek_position_ = 0;
  bool waiting_for_connection_ = false;
};

}  // namespace qorv::vidmoor
