#include "mediaremote/vidmoor_plugin.h"

#include <chrono>

#include "contract/class_registry.h"
#include "contract/guarded_call.h"
#include "contract/module_author.h"
#include "mediaremote/command_bands.h"
#include "mediaremote/media_command.h"
#include "mediaremote/vidmoor_form.h"
#include "platform/ui/event_loop.h"

namespace qorv::vidmoor {

using com::HRESULT;

namespace {

namespace ui = platform::ui;
using com::ThrowIfFailed;
using com::VARIANT_BOOL;
using com::VARIANT_FALSE;
using com::VARIANT_TRUE;
using platform::winsock::SocketState;

constexpr int32_t kToolModuleKind = 2;

// The connect wait: at most this many passes of the event loop, each waiting a little for
// the socket so that a server on the local network has time to answer, and never longer
// than the whole wait.
constexpr uint16_t kConnectPasses = 1000;
constexpr int kPassWaitMilliseconds = 5;
constexpr std::chrono::seconds kConnectWait(5);

// Sets a flag for its own lifetime, however the scope is left.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

HRESULT AnswerFalse(VARIANT_BOOL* result) {
  return com::GuardedAnswer(result, [] { return VARIANT_FALSE; });
}

}  // namespace

VidmoorPlugin::VidmoorPlugin() = default;

VidmoorPlugin::VidmoorPlugin(VidmoorForm& window) : window_(&window) {}

VidmoorForm& VidmoorPlugin::Window() {
  if (!window_) window_ = VidmoorForm::Instance().Get();
  return *window_;
}

HRESULT VidmoorPlugin::get_ModuleInfo(com::IModuleDescription** description) {
  return com::GuardedAnswer(description, [this] { return DescribeModule().Detach(); });
}

// The setters run in the order the host declares them; the first failure ends the request.
com::ComPtr<com::IModuleDescription> VidmoorPlugin::DescribeModule() {
  com::ComPtr<com::IModuleDescription> description;
  ThrowIfFailed(
      com::CreateInstance(com::kModuleDescriptionClsid, com::IModuleDescription::kIid,
                          reinterpret_cast<void**>(description.ReleaseAndGetAddressOf())));
  ThrowIfFailed(description->put_ModuleGuid(com::ToString(kVidmoorPluginClsid)));
  ThrowIfFailed(description->put_ModuleName(PluginName()));
  ThrowIfFailed(description->put_ModuleDescription("Vidmoor Plugin"));
  ThrowIfFailed(description->put_ModuleAuthor(com::kModuleAuthor));
  ThrowIfFailed(description->put_Flag1(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag2(VARIANT_TRUE));
  ThrowIfFailed(description->put_Kind(kToolModuleKind));
  ThrowIfFailed(description->put_WindowName("VidmoorForm"));
  com::ComPtr<com::IQorvTool> window(&Window());
  ThrowIfFailed(description->putref_Window(window.Get()));
  ThrowIfFailed(description->put_Flag3(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag4(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag5(VARIANT_TRUE));
  ThrowIfFailed(description->put_Flag6(VARIANT_TRUE));
  com::ComPtr<com::IMessageList> messages;
  ThrowIfFailed(description->get_Messages(messages.ReleaseAndGetAddressOf()));
  if (!messages) throw com::HresultError(com::E_POINTER);
  ThrowIfFailed(messages->Add(com::kMessageDmxChange));
  return description;
}

HRESULT VidmoorPlugin::Disable(VARIANT_BOOL* result) { return AnswerFalse(result); }

HRESULT VidmoorPlugin::Enable(VARIANT_BOOL* result) { return AnswerFalse(result); }

HRESULT VidmoorPlugin::Configure(VARIANT_BOOL* result) { return AnswerFalse(result); }

HRESULT VidmoorPlugin::Init(std::string*, std::string*, com::IQorvPluginHelper** helper,
                            VARIANT_BOOL* result) {
  return com::GuardedAnswer(result, [&] {
    if (!helper) throw com::HresultError(com::E_POINTER);
    KeepHelper(com::ComPtr<com::IQorvPluginHelper>(*helper));
    return VARIANT_FALSE;
  });
}

void VidmoorPlugin::KeepHelper(com::ComPtr<com::IQorvPluginHelper> helper) {
  helper_ = helper;
  Window().set_PluginHelper(std::move(helper));
  Window().set_MediaPlugin(this);
}

HRESULT VidmoorPlugin::MessageHandle(int32_t* msg, int32_t* arg1, int32_t* arg2, int32_t* result) {
  return com::GuardedAnswer(result, [&] {
    if (!msg || !arg1 || !arg2) throw com::HresultError(com::E_POINTER);
    if (*msg == com::kMessageDmxChange) HandleDmxChange(*arg1, *arg2);
    return 0;
  });
}

HRESULT VidmoorPlugin::get_PluginName(std::string* name) {
  return com::GuardedAnswer(name, [this] { return PluginName(); });
}

HRESULT VidmoorPlugin::Term(VARIANT_BOOL* result) {
  return com::GuardedAnswer(result, [this] {
    Disconnect();
    return VARIANT_FALSE;
  });
}

// Each test reads its channel afresh from the window, so an edit of the start address
// takes effect with the next message; the four channels differ, so one test at most
// matches.
void VidmoorPlugin::HandleDmxChange(int32_t channel, int32_t value) {
  VidmoorForm& window = Window();
  if (channel == window.DMXChannel1() && value != last_command_value_) {
    last_command_value_ = value;
    if (window.PluginActive()) HandleCommandValue(value);
  }
  if (channel == window.DMXChannel2()) parameter_value_ = value;
  if (channel == window.DMXChannel3()) HandleSeekByte(value, ReadChannel(window.DMXChannel4()));
  if (channel == window.DMXChannel4()) HandleSeekByte(ReadChannel(window.DMXChannel3()), value);
}

void VidmoorPlugin::HandleCommandValue(int32_t value) {
  const std::string command = CommandText(value, parameter_value_, seek_position_);
  if (!command.empty()) SendCommand(command);
}

// Seeks follow the host's current command value, whether or not "Plugin aktiv" is ticked.
void VidmoorPlugin::HandleSeekByte(int32_t high, int32_t low) {
  const int32_t command_value = ReadChannel(Window().DMXChannel1());
  ComputeSeekPosition(high, low);
  if (IsSeekValue(command_value)) SendCommand(CommandWithNumber("seek ", seek_position_));
}

void VidmoorPlugin::ComputeSeekPosition(int32_t high, int32_t low) {
  seek_position_ = vidmoor::SeekPosition(high, low);
}

int32_t VidmoorPlugin::ReadChannel(int32_t channel) const {
  if (!helper_) throw com::HresultError(com::E_POINTER);
  int32_t value = 0;
  ThrowIfFailed(helper_->ReadChannel(&channel, &value));
  return value;
}

void VidmoorPlugin::Connect(const std::string& host) {
  VidmoorForm& window = Window();
  platform::winsock::TcpClient& socket = window.wskMain;
  if (socket.state() != SocketState::kClosed) {
    Disconnect();
    return Connect(host);
  }
  // The socket keeps the plug-in alive for its handlers.
  com::ComPtr<VidmoorPlugin> self(this);
  socket.on_connect = [self] {
    if (!self->waiting_for_connection_) self->Window().ShowStatus("Connected!");
  };
  socket.on_close = [self] { self->Window().ShowStatus("Disconnected"); };
  {
    const ScopedFlag waiting(waiting_for_connection_);
    socket.Connect(host, ServerPort);
    ui::DoEvents();
    window.ShowStatus("Connecting");
    WaitForConnection();
  }
  window.ShowStatus(socket.state() == SocketState::kConnected ? "Connected!" : "Failed To Connect");
}

// Ends as soon as the attempt has an outcome; a connection that completes later reports
// itself through the socket's connect event.
void VidmoorPlugin::WaitForConnection() {
  const platform::winsock::TcpClient& socket = Window().wskMain;
  const auto deadline = std::chrono::steady_clock::now() + kConnectWait;
  for (uint16_t pass = 0; pass < kConnectPasses && socket.state() == SocketState::kConnecting &&
                          std::chrono::steady_clock::now() < deadline;
       ++pass) {
    ui::DoEventsWaiting(kPassWaitMilliseconds);
  }
}

void VidmoorPlugin::Disconnect() {
  Window().wskMain.Close();
  Window().ShowStatus("Disconnected");
  ui::DoEvents();
}

// A command the socket cannot take (not connected, or a full queue to a server that does
// not read) is dropped and leaves the status line as it is. So does a connection that the
// server ended while the command was handed over: the status line says "Disconnected"
// then, not that the command went out.
void VidmoorPlugin::SendCommand(const std::string& text) {
  platform::winsock::TcpClient& socket = Window().wskMain;
  if (!socket.Send(text)) return;
  ui::DoEvents();
  if (socket.state() == SocketState::kConnected) Window().ShowStatus("Sending: " + text);
}

}  // namespace qorv::vidmoor
