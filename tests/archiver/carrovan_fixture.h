#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archiver/support/app_path.h"
#include "platform/files/profile.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui.h"
#include "tests/platform/scratch_prefix.h"

namespace qorv::carrovan {

// A fresh prefix with the host's plug-in folder as the plug-in's own folder, and a
// scripted user interface whose boxes and dialogs are recorded. Every form still loaded at
// the end is closed, so each test opens the windows afresh.
class CarrovanTest : public ::testing::Test {
 protected:
  static constexpr const char* kPluginFolder = R"(C:\Program Files\Quorvane\Plugins)";
  static constexpr const char* kMissing = "<missing>";
  // The line the settings dialogs' question before closing with unsaved changes reports.
  static constexpr const char* kSaveQuestionLine =
      R"(msgbox "Änderungen speichern?" "Änderungen sind nicht gespeichert, soll gespeichert werden")";

  CarrovanTest() {
    std::filesystem::create_directories(PluginFolder());
    SetAppPath(kPluginFolder);
    ui.set_sink([this](const std::string& line) { lines.push_back(line); });
    platform::ui::SetBackend(&ui);
  }

  ~CarrovanTest() override {
    while (!platform::ui::Forms().empty()) platform::ui::Forms().front()->Unload();
    platform::ui::SetBackend(nullptr);
  }

  std::filesystem::path PluginFolder() const {
    return prefix.drive_c() / "Program Files" / "Quorvane" / "Plugins";
  }
  std::filesystem::path SettingsFile() const { return PluginFolder() / "Carrovan.ini"; }
  static std::string SettingsPath() { return std::string(kPluginFolder) + R"(\Carrovan.ini)"; }

  // The stored value, or kMissing.
  static std::string Stored(const char* section, const char* key) {
    return platform::profile::GetString(section, key, kMissing, 1024, SettingsPath());
  }
  static void Store(const char* section, const char* key, const std::string& value) {
    platform::profile::WriteString(section, key, value, SettingsPath());
  }

  testing::ScratchPrefix prefix;
  platform::ui::ScriptedUi ui;
  std::vector<std::string> lines;
};

}  // namespace qorv::carrovan
