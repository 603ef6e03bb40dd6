#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contract/com_ptr.h"
#include "host/loaded_plugin.h"
#include "host/objects/plugin_helper.h"
#include "host/timed_cancel.h"
#include "platform/ui/scripted_ui.h"

namespace qorv::host {

// What a running host holds: its helper object (open project, DMX values), the plug-ins
// it has loaded, in load order, and the scripted user interface that answers their boxes
// and dialogs. Every box and dialog shown is reported as one line to `report`.
class HostSession {
 public:
  explicit HostSession(std::function<void(const std::string&)> report);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  PluginHelper& helper() const { return *helper_.Get(); }
  platform::ui::ScriptedUi& ui() { return ui_; }

  // Opens the project of that BaseFilename; its folder must exist.
  void OpenProject(std::string_view base_filename);

  // Loads a plug-in once; StatementError when it is loaded already.
  LoadedPlugin& Load(std::string_view name);
  // A loaded plug-in by name ignoring case; StatementError when there is none.
  LoadedPlugin& Plugin(std::string_view name) const;
  const std::vector<std::unique_ptr<LoadedPlugin>>& plugins() const { return plugins_; }

  // The first console command still running that long after its start is ended, as a user
  // pressing "Abbrechen" would, and reported as "cancelled <command line>"; replaces an
  // earlier such request.
  void CancelLongRunAfter(std::chrono::milliseconds after);

  using FailureReport = std::function<void(const LoadedPlugin&, com::HRESULT)>;

  // Sets a DMX channel (1 to helper().dmx().channels()) to a value (0 to 255) and hands the
  // change to every plug-in that asked for DMX changes; `on_failure` hears each plug-in
  // whose call failed. A channel or value out of range raises
  // platform::Error(kInvalidArgument).
  void SendDmx(int32_t channel, int32_t value, const FailureReport& on_failure);

  struct DmxChange {
    int32_t channel;
    int32_t value;
  };
  // A frame of changes: sets every channel first, then hands the changes one by one, in
  // order, as SendDmx does. A plug-in that reads another channel of the frame while it
  // handles one (the two bytes of a seek position) sees the whole frame. Changes after
  // one out of range are not made.
  void SendDmxFrame(std::span<const DmxChange> changes, const FailureReport& on_failure);

  // Calls Term on every loaded plug-in, in load order.
  void TerminatePlugins(const FailureReport& on_failure);

 private:
  LoadedPlugin* Find(std::string_view name) const;

  com::ComPtr<PluginHelper> helper_;
  platform::ui::ScriptedUi ui_;
  std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
  std::function<void(const std::string&)> report_;
  std::unique_ptr<TimedCancel> cancel_;
};

}  // namespace qorv::host
