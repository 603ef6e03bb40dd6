#pragma once

#include "contract/com_ptr.h"
#include "contract/plugin_helper.h"

namespace qorv::carrovan {

// The host's helper object kept by the last Init, for the tool window's commands to reach
// the open project; empty before the first Init. It is replaced by each Init and never
// cleared.
com::ComPtr<com::IQorvPluginHelper> QorvHelper();
void KeepQorvHelper(com::ComPtr<com::IQorvPluginHelper> helper);

}  // namespace qorv::carrovan
