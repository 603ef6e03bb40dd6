#pragma once

#include <string>

#include "contract/com_ptr.h"
#include "contract/module_description.h"
#include "contract/plugin_helper.h"
#include "contract/qorv_plugin.h"

namespace qorv::host {

// A plug-in the host has brought up from Plugins\<name>.dll: the library is loaded and
// registered, its class found by ProgID ("<name>.<Class>") and created through its class
// factory, its module description read and Init called with the helper. The library
// stays loaded for the life of the process: its windows live in the shared forms
// collection.
class LoadedPlugin {
 public:
  // Throws StatementError when the library cannot be loaded or offers no class, and
  // ContractError when a contract call fails.
  LoadedPlugin(std::string name, com::IQorvPluginHelper* helper);

  const std::string& name() const { return name_; }
  com::IQorvPlugin& plugin() const { return *plugin_.Get(); }
  com::IModuleDescription& description() const { return *description_.Get(); }
  // Whether the description's Messages list holds that message number.
  bool WantsMessage(int32_t message) const;

  // The window the description names (none may be named). ContractError, naming
  // `operation`, when the description fails.
  com::ComPtr<com::IUnknown> DescribedWindow(const std::string& operation) const;
  // A tool window without IExternalWindow is a form that the host shows and hides itself,
  // loading it on first show. Answers false for a window that drives itself; ContractError
  // for one that is neither.
  bool ShowOrHideForm(bool show) const;
  // Opens the tool window as the user's "open" does: loads it (when it is not loaded) and
  // shows it, through IExternalWindow or as a form. ContractError when the description names
  // no window, or a window that is neither, or a window call fails.
  void ShowWindow() const;

 private:
  void* OpenLibrary() const;
  com::ComPtr<com::IClassFactory> ClassObject(void* library) const;

  std::string name_;
  com::ComPtr<com::IQorvPlugin> plugin_;
  com::ComPtr<com::IModuleDescription> description_;
};

}  // namespace qorv::host
