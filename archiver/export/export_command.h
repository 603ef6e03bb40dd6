#pragma once

#include "archiver/support/cls_ini.h"
#include "contract/plugin_helper.h"
#include "platform/ui/common_dialog.h"

namespace qorv::carrovan {

// "Exportieren": checks the settings, asks where the archive goes, gathers the open
// project with its devices, images, plug-ins, the host's settings and (when switched on)
// its music into the staging tree, packs the tree into the archive, removes the tree and
// tells the user whether the archive was made. Runs to its end inside the call.
void ExportProject(const clsIni& settings, platform::ui::CommonDialog& dlgSave,
                   com::IQorvPluginHelper* helper);

}  // namespace qorv::carrovan
