/*
 * Holds what a running host has: the helper object, the scripted UI and the loaded plug-ins, and
 * passes DMX changes and termination to the plug-ins. The constructor registers the module
 * description class, connects the UI to the report function and makes it the platform's UI backend
 * until the destructor removes it. Load and Plugin both find plug-ins through Find, by name
 * ignoring case.
 */
#include "host/host_session.h"

#include <filesystem>

#include "host/objects/module_description.h"
#include "host/script/statement_error.h"
#include "platform/files/winpath.h"
#include "platform/text/textcase.h"
#include "platform/ui/ui_backend.h"

namespace qorv::host {

HostSession::HostSession(std::function<void(const std::string&)> report)
    : helper_(com::MakeComObject<PluginHelper>()), report_(std::move(report)) {
  RegisterModuleDescriptionClass();
  ui_.set_sink(report_);
  platform::ui::SetBackend(&ui_);
}

HostSession::~HostSession() { platform::ui::SetBackend(nullptr); }

// The folder is everything before the last slash or backslash: "C:\Shows\Gala" gives "C:\Shows",
// tested on the host as "C:\Shows\".
void HostSession::OpenProject(std::string_view base_filename) {
  const size_t slash = base_filename.find_last_of("\\/");
  const std::string folder(base_filename.substr(0, slash == std::string_view::npos ? 0 : slash));
  if (!platform::winpath::IsAbsolute(base_filename) ||
      !std::filesystem::is_directory(platform::winpath::ToHost(folder + "\\"))) {
    throw StatementError("no project folder for " + std::string(base_filename));
  }
  helper_->OpenProject(ReadProject(base_filename));
}

void HostSession::CancelLongRunAfter(std::chrono::milliseconds after) {
  // The earlier one goes first: going, it clears the process's one command watcher.
  cancel_.reset();
  // The cancelled command line goes out through the same report as the dialogs.
  cancel_ = std::make_unique<TimedCancel>(after, [this](std::string_view command_line) {
    report_("cancelled " + std::string(command_line));
  });
}

LoadedPlugin& HostSession::Load(std::string_view name) {
  // Ignoring case, so "Foo" after "foo" is refused; a constructor that throws leaves nothing in
  // the list.
  if (Find(name)) throw StatementError(std::string(name) + " is loaded already");
  plugins_.push_back(std::make_unique<LoadedPlugin>(std::string(name), helper_.Get()));
  return *plugins_.back();
}

void HostSession::SendDmx(int32_t channel, int32_t value, const FailureReport& on_failure) {
  const DmxChange change{channel, value};
  SendDmxFrame({&change, 1}, on_failure);
}

void HostSession::SendDmxFrame(std::span<const DmxChange> changes,
                               const FailureReport& on_failure) {
  for (const DmxChange& change : changes) helper_->dmx().Set(change.channel, change.value);
  // Asked once a frame: a frame from a desk may change every channel.
  std::vector<LoadedPlugin*> listeners;
  for (const auto& plugin : plugins_) {
    if (plugin->WantsMessage(com::kMessageDmxChange)) listeners.push_back(plugin.get());
  }
  for (const DmxChange& change : changes) {
    for (LoadedPlugin* plugin : listeners) {
      // The arguments go by pointer, so each plug-in gets fresh copies and what one writes back
      // never reaches the next.
      int32_t message = com::kMessageDmxChange;
      int32_t arg1 = change.channel;
      int32_t arg2 = change.value;
      int32_t result = 0;
      const com::HRESULT hr = plugin->plugin().MessageHandle(&message, &arg1, &arg2, &result);
      // A failure is reported and delivery goes on to the other listeners and changes.
      if (com::Failed(hr)) on_failure(*plugin, hr);
    }
  }
}

void HostSession::TerminatePlugins(const FailureReport& on_failure) {
  for (const auto& plugin : plugins_) {
    com::VARIANT_BOOL result = com::VARIANT_FALSE;
    // Only the call's HRESULT counts; the returned flag is not looked at.
    const com::HRESULT hr = plugin->plugin().Term(&result);
    if (com::Failed(hr)) on_failure(*plugin, hr);
  }
}

LoadedPlugin& HostSession::Plugin(std::string_view name) const {
  LoadedPlugin* plugin = Find(name);
  if (!plugin) throw StatementError("no plug-in " + std::string(name) + " is loaded");
  return *plugin;
}

LoadedPlugin* HostSession::Find(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    // The first plug-in in load order whose name matches wins.
    if (platform::textcase::EqualIgnoringCase(plugin->name(), name)) return plugin.get();
  }
  return nullptr;
}

}  // namespace qorv::host
