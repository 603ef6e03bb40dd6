#include "platform/ui/ui_backend.h"

#include "platform/ui/scripted_ui.h"

namespace qorv::platform::ui {
namespace {

UiBackend* installed = nullptr;

}  // namespace

// Gives the set backend; while none is set, a shared ScriptedUi with no answers queued.
UiBackend& CurrentBackend() {
  static ScriptedUi unanswered;
  return installed ? *installed : unanswered;
}

void SetBackend(UiBackend* backend) { installed = backend; }

}  // namespace qorv::platform::ui
