/*
 * Implements the description object a plug-in fills: put_ calls store its GUID, names, six flags,
 * kind, window name and window, and get_ calls hand them back to the host. The message list is
 * created with the description and handed to whoever asks, so numbers added through get_Messages
 * land in this description. RegisterModuleDescriptionClass registers a class factory for it, so
 * plug-ins can create it by class ID.
 */
#include "host/objects/module_description.h"

#include "contract/class_factory.h"
#include "contract/class_registry.h"
#include "contract/guarded_call.h"
#include "contract/guid.h"

namespace qorv::host {
namespace {

// String assignment can allocate, so every string put_ stores through GuardedCall rather than
// assigning directly.
com::HRESULT Store(std::string& field, const std::string& value) {
  return com::GuardedCall([&] { field = value; });
}

}  // namespace

ModuleDescription::ModuleDescription() : messages_(com::MakeComObject<MessageList>()) {}

com::HRESULT ModuleDescription::put_ModuleGuid(const std::string& value) {
  // The GUID is checked before it is stored, so a refused value leaves the previous one in place.
  if (!com::ParseGuid(value)) return com::E_INVALIDARG;
  return Store(guid_, value);
}

com::HRESULT ModuleDescription::put_ModuleName(const std::string& value) {
  return Store(name_, value);
}

com::HRESULT ModuleDescription::put_ModuleDescription(const std::string& value) {
  return Store(description_, value);
}

com::HRESULT ModuleDescription::put_ModuleAuthor(const std::string& value) {
  return Store(author_, value);
}

com::HRESULT ModuleDescription::put_Kind(int32_t value) {
  kind_ = value;
  return com::S_OK;
}

com::HRESULT ModuleDescription::put_WindowName(const std::string& value) {
  return Store(window_name_, value);
}

com::HRESULT ModuleDescription::putref_Window(com::IUnknown* window) {
  // The description holds its own reference to the window; passing null leaves no window, so
  // get_Window then answers null.
  window_ = com::ComPtr<com::IUnknown>(window);
  return com::S_OK;
}

com::HRESULT ModuleDescription::get_Messages(com::IMessageList** messages) {
  return com::GuardedAnswer(
      messages, [&] { return com::ComPtr<com::IMessageList>(messages_.Get()).Detach(); });
}

com::HRESULT ModuleDescription::get_ModuleGuid(std::string* value) {
  return com::GuardedAnswer(value, [&] { return guid_; });
}

com::HRESULT ModuleDescription::get_ModuleName(std::string* value) {
  return com::GuardedAnswer(value, [&] { return name_; });
}

com::HRESULT ModuleDescription::get_ModuleDescription(std::string* value) {
  return com::GuardedAnswer(value, [&] { return description_; });
}

com::HRESULT ModuleDescription::get_ModuleAuthor(std::string* value) {
  return com::GuardedAnswer(value, [&] { return author_; });
}

com::HRESULT ModuleDescription::get_Flag(int32_t number, com::VARIANT_BOOL* value) {
  if (!value) return com::E_POINTER;
  // Flag numbers are one-based: flag 1 is flags_[0], so only 1 to 6 are accepted.
  if (number < 1 || number > static_cast<int32_t>(flags_.size())) return com::E_INVALIDARG;
  *value = flags_[static_cast<size_t>(number - 1)];
  return com::S_OK;
}

com::HRESULT ModuleDescription::get_Kind(int32_t* value) {
  return com::GuardedAnswer(value, [&] { return kind_; });
}

com::HRESULT ModuleDescription::get_WindowName(std::string* value) {
  return com::GuardedAnswer(value, [&] { return window_name_; });
}

com::HRESULT ModuleDescription::get_Window(com::IUnknown** window) {
  // The copy of window_ is what gets detached, so the description keeps its own reference.
  return com::GuardedAnswer(window, [&] { return com::ComPtr(window_).Detach(); });
}

com::HRESULT ModuleDescription::SetFlag(int32_t number, com::VARIANT_BOOL value) {
  // No range check here: the only callers are put_Flag1 to put_Flag6, which pass 1 to 6.
  flags_[static_cast<size_t>(number - 1)] = value;
  return com::S_OK;
}

void RegisterModuleDescriptionClass() {
  const auto factory = com::MakeComObject<com::ClassFactory<ModuleDescription>>();
  com::RegisterClassObject(com::kModuleDescriptionClsid, factory.Get());
}

}  // namespace qorv::host
