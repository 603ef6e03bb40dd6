/*
 * Answers the host's module and plug-in calls for the archiver. Each answer is computed inside
 * GuardedAnswer or GuardedCall. get_ModuleInfo builds a fresh description for each request and
 * attaches the single tool window. Init keeps the host's helper for the window's commands. Enable,
 * Configure and Term answer True, and Disable answers False.
 */
#include "archiver/plugin/cls_carrovan.h"

#include "archiver/dialogs/frm_config.h"
#include "archiver/plugin/frm_main.h"
#include "archiver/plugin/qorv_helper.h"
#include "contract/class_registry.h"
#include "contract/guarded_call.h"
#include "contract/module_author.h"

namespace qorv::carrovan {

using com::E_POINTER;
using com::HRESULT;
using com::S_OK;

namespace {

using com::ThrowIfFailed;
using com::VARIANT_BOOL;
using com::VARIANT_FALSE;
using com::VARIANT_TRUE;

// Handed to put_Kind in DescribeModule.
constexpr int32_t kToolModuleKind = 2;

}  // namespace

HRESULT clsCarrovan::get_ModuleInfo(com::IModuleDescription** description) {
  // Detach hands the description's reference to the caller, so the local ComPtr does not release
  // it on return.
  return com::GuardedAnswer(description, [this] { return DescribeModule().Detach(); });
}

// The setters run in the order the host declares them; the first failure ends the request.
com::ComPtr<com::IModuleDescription> clsCarrovan::DescribeModule() const {
  // ReleaseAndGetAddressOf lets CreateInstance fill this empty pointer with a new object for each
  // request.
  com::ComPtr<com::IModuleDescription> description;
  ThrowIfFailed(
      com::CreateInstance(com::kModuleDescriptionClsid, com::IModuleDescription::kIid,
                          reinterpret_cast<void**>(description.ReleaseAndGetAddressOf())));
  ThrowIfFailed(description->put_ModuleGuid(com::ToString(kClsCarrovanClsid)));
  ThrowIfFailed(description->put_ModuleName(PluginName()));
  ThrowIfFailed(
      description->put_ModuleDescription("Allows you to import and export Qorv Projects"));
  ThrowIfFailed(description->put_ModuleAuthor(com::kModuleAuthor));
  ThrowIfFailed(description->put_Flag1(VARIANT_TRUE));
  ThrowIfFailed(description->put_Flag2(VARIANT_TRUE));
  ThrowIfFailed(description->put_Kind(kToolModuleKind));
  ThrowIfFailed(description->put_WindowName("frmCarrovanMain"));
  // Instance creates the window once, so every description carries the same window object.
  com::ComPtr<com::IQorvTool> window = frmMain::Instance();
  ThrowIfFailed(description->putref_Window(window.Get()));
  ThrowIfFailed(description->put_Flag3(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag4(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag5(VARIANT_FALSE));
  ThrowIfFailed(description->put_Flag6(VARIANT_FALSE));
  return description;
}

HRESULT clsCarrovan::Disable(VARIANT_BOOL* result) {
  // Disabling is answered False.
  return com::GuardedAnswer(result, [] { return VARIANT_FALSE; });
}

HRESULT clsCarrovan::Enable(VARIANT_BOOL* result) {
  return com::GuardedAnswer(result, [] { return VARIANT_TRUE; });
}

HRESULT clsCarrovan::Configure(VARIANT_BOOL* result) {
  return com::GuardedAnswer(result, [] {
    // Configure opens the settings dialog and answers True whatever the user does there.
    frmConfig::Instance().Show();
    return VARIANT_TRUE;
  });
}

// Answers False together with the error when the helper cannot be kept.
HRESULT clsCarrovan::Init(std::string*, std::string*, com::IQorvPluginHelper** helper,
                          VARIANT_BOOL* result) {
  // Without a place for the answer, nothing else is done.
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  const HRESULT outcome = com::GuardedCall([helper] {
    // A missing helper pointer ends the call with E_POINTER, and the answer stays False.
    if (!helper) throw com::HresultError(E_POINTER);
    // Replaces any helper kept by an earlier Init.
    KeepQorvHelper(com::ComPtr<com::IQorvPluginHelper>(*helper));
  });
  // True is set only after the helper has been kept.
  if (com::Succeeded(outcome)) *result = VARIANT_TRUE;
  return outcome;
}

HRESULT clsCarrovan::MessageHandle(int32_t*, int32_t*, int32_t*, int32_t* result) {
  // No host message is handled; the answer is always 0.
  return com::GuardedAnswer(result, [] { return 0; });
}

HRESULT clsCarrovan::get_PluginName(std::string* name) {
  return com::GuardedAnswer(name, [this] { return PluginName(); });
}

HRESULT clsCarrovan::Term(VARIANT_BOOL* result) {
  // Termination releases neither the helper nor the window; it only answers True.
  return com::GuardedAnswer(result, [] { return VARIANT_TRUE; });
}

}  // namespace qorv::carrovan
