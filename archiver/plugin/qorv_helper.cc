/*
 * Holds the host's helper in one module-level pointer: KeepQorvHelper overwrites it, and
 * QorvHelper returns a reference to it.
 */
#include "archiver/plugin/qorv_helper.h"

namespace qorv::carrovan {
namespace {

com::ComPtr<com::IQorvPluginHelper> kept_helper;

}  // namespace

com::ComPtr<com::IQorvPluginHelper> QorvHelper() { return kept_helper; }

void KeepQorvHelper(com::ComPtr<com::IQorvPluginHelper> helper) { kept_helper = std::move(helper); }

}  // namespace qorv::carrovan
