#pragma once

#include <optional>
#include <string>

#include "archiver/export/music_export.h"
#include "archiver/export/open_project.h"
#include "archiver/export/packing.h"
#include "archiver/support/cls_ini.h"
#include "platform/ui/common_dialog.h"

namespace qorv::carrovan {

// What the export's checks settled before anything is gathered.
struct ExportPlan {
  std::string archive_path;
  packing::Packer packer = packing::Packer::kBsdtar;
  std::string packer_short_path;
  // Set when music export is on.
  std::optional<music_export::TrackListTools> music;
};

// The export's checks, up to and including its save dialog: the settings file, the archive
// path the user picks (its extension chooses the packer; a path inside the staging tree is
// refused) and the tool paths. A check that fails tells the user and gives nullopt, as does
// a cancelled dialog, quietly; nothing is created.
std::optional<ExportPlan> PlanExport(const clsIni& settings, platform::ui::CommonDialog& dlgSave,
                                     const OpenProject& project);

}  // namespace qorv::carrovan
