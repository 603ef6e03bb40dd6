/*
 * Loads one plug-in library and makes its plug-in object. OpenLibrary checks the plug-in and opens
 * its library, ClassObject registers the library's classes and gets the factory for the class of
 * its first ProgId, and the constructor creates the plug-in, reads its module description and
 * calls Init with the helper. The description, kept in description_, answers which messages the
 * plug-in wants and which window it has; that window is either an external window or a platform
 * Form, and the show and hide methods treat the two apart.
 */
#include "host/loaded_plugin.h"

#include <dlfcn.h>

#include "contract/class_registry.h"
#include "contract/external_window.h"
#include "contract/qorv_module.h"
#include "contract/server_exports.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_check.h"
#include "host/script/contract_error.h"
#include "host/script/statement_error.h"
#include "platform/files/winpath.h"
#include "platform/ui/form.h"

namespace qorv::host {
namespace {

template <typename Function>
Function Export(void* library, const std::string& plugin, const char* symbol) {
  // Null when the library has no such symbol.
  void* address = dlsym(library, symbol);
  if (!address) throw StatementError(plugin + ".dll exports no " + symbol);
  return reinterpret_cast<Function>(address);
}

com::GUID ClassIdOf(const std::string& plugin) {
  const std::vector<std::string> progids = com::ProgIdsOfLibrary(plugin);
  if (progids.empty()) throw StatementError(plugin + ".dll registers no class");
  // The first ProgId the library registered picks the class.
  return *com::ClsidFromProgId(progids.front());
}

}  // namespace

LoadedPlugin::LoadedPlugin(std::string name, com::IQorvPluginHelper* helper)
    : name_(std::move(name)) {
  const com::ComPtr<com::IClassFactory> factory = ClassObject(OpenLibrary());
  CheckCall(factory->CreateInstance(nullptr, com::IQorvPlugin::kIid,
                                    reinterpret_cast<void**>(plugin_.ReleaseAndGetAddressOf())),
            "load.create");
  // The module description comes through IQorvModule; a plug-in without it cannot be loaded.
  const auto module = plugin_.As<com::IQorvModule>();
  if (!module) throw ContractError("load.moduleinfo", com::E_NOINTERFACE);
  CheckCall(module->get_ModuleInfo(description_.ReleaseAndGetAddressOf()), "load.moduleinfo");
  if (!description_) throw ContractError("load.moduleinfo", com::E_POINTER);
  std::string title = "Quorvane";
  std::string file_name = PluginFile(name_);
  // Init takes every argument by pointer, so it gets local copies: the title, the plug-in's file
  // name and the helper.
  com::IQorvPluginHelper* helper_argument = helper;
  com::VARIANT_BOOL result = com::VARIANT_FALSE;
  CheckCall(plugin_->Init(&title, &file_name, &helper_argument, &result), "load.init");
}

void* LoadedPlugin::OpenLibrary() const {
  if (const std::string problem = PluginProblem(name_); !problem.empty()) {
    throw StatementError("load " + name_ + ": " + problem);
  }
  const std::string path = platform::winpath::ToHost(PluginFile(name_)).string();
  // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than at a later
  // call; RTLD_LOCAL keeps one plug-in's symbols from the next.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw StatementError("cannot load " + PluginFile(name_) + ": " + dlerror());
  return library;
}

com::ComPtr<com::IClassFactory> LoadedPlugin::ClassObject(void* library) const {
  const auto register_server =
      Export<com::DllRegisterServerFn>(library, name_, "DllRegisterServer");
  const auto get_class_object =
      Export<com::DllGetClassObjectFn>(library, name_, "DllGetClassObject");
  // Registration comes before ClassIdOf, which reads the ProgIds registered for this library.
  CheckCall(register_server(), "load.register");
  com::ComPtr<com::IClassFactory> factory;
  CheckCall(get_class_object(ClassIdOf(name_), com::IClassFactory::kIid,
                             reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())),
            "load.classobject");
  return factory;
}

bool LoadedPlugin::WantsMessage(int32_t message) const {
  com::ComPtr<com::IMessageList> messages;
  // A failed call or no list counts as wanting no message.
  if (com::Failed(description_->get_Messages(messages.ReleaseAndGetAddressOf())) || !messages) {
    return false;
  }
  int32_t count = 0;
  // Should this call fail, count stays 0 and no message is wanted.
  messages->get_Count(&count);
  // Items are numbered from 1 to Count; an item that fails is skipped.
  for (int32_t index = 1; index <= count; ++index) {
    int32_t number = 0;
    if (com::Succeeded(messages->Item(index, &number)) && number == message) return true;
  }
  return false;
}

com::ComPtr<com::IUnknown> LoadedPlugin::DescribedWindow(const std::string& operation) const {
  com::ComPtr<com::IUnknown> window;
  CheckCall(description_->get_Window(window.ReleaseAndGetAddressOf()), operation);
  return window;
}

bool LoadedPlugin::ShowOrHideForm(bool show) const {
  const std::string operation = show ? "window.show" : "window.hide";
  const auto window = DescribedWindow(operation);
  // False when there is no window or it is an external one: only a Form is shown or hidden here.
  if (!window || window.As<com::IExternalWindow>()) return false;
  // The window must be a platform Form object of this process, reached through its IUnknown
  // pointer.
  auto* form = dynamic_cast<platform::ui::Form*>(window.Get());
  if (!form) throw ContractError(operation, com::E_NOINTERFACE);
  if (show) {
    form->Show();
  } else {
    form->Hide();
  }
  return true;
}

// The host loads a window before it shows it, as the window contract expects: a window
// shown without a load (never opened, or closed by its title bar) would stay away.
void LoadedPlugin::ShowWindow() const {
  const auto window = DescribedWindow("window.show");
  if (!window) throw ContractError("window.show", com::E_POINTER);
  // An external window is loaded, then shown, each step checked.
  if (const auto external = window.As<com::IExternalWindow>()) {
    com::VARIANT_BOOL result = com::VARIANT_FALSE;
    CheckCall(external->loadWindow(&result), "window.load");
    CheckCall(external->showWindow(&result), "window.show");
    return;
  }
  auto* form = dynamic_cast<platform::ui::Form*>(window.Get());
  if (!form) throw ContractError("window.show", com::E_NOINTERFACE);
  form->Show();  // a form loads on its first show
}

}  // namespace qorv::host
