/*
 * Tests the plugin's main window through two interfaces: the window interface the host calls and
 * the tool interface. The fixture takes the object from frmMain::Instance() and queries its
 * IExternalWindow from it, so both pointers reach one object. Every window operation is called
 * through a member pointer and must answer S_OK with False. The tests cover load and unload
 * bookkeeping, the settings file bound on load, visibility, the 16-bit range of the window state,
 * project-data calls that never load the window, the design-time properties, and ShortPath.
 */
#include "archiver/plugin/frm_main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/archiver/carrovan_fixture.h"

namespace qorv::carrovan {
namespace {

namespace ui = platform::ui;
using com::HRESULT;
using com::VARIANT_BOOL;

class FrmMainTest : public CarrovanTest {
 protected:
  bool IsOpen() {
    // Seeded with 1, which equals neither VARIANT_TRUE nor VARIANT_FALSE, so the answer depends on
    // what get_isOpen writes.
    VARIANT_BOOL open = 1;
    EXPECT_EQ(external->get_isOpen(&open), com::S_OK);
    return open == com::VARIANT_TRUE;
  }

  // Runs one window operation, which answers False.
  void Run(HRESULT (com::IExternalWindow::*operation)(VARIANT_BOOL*)) {
    // Seeded with 1 so the check below fails if the operation leaves the flag unwritten.
    VARIANT_BOOL result = 1;
    EXPECT_EQ((external.Get()->*operation)(&result), com::S_OK);
    EXPECT_EQ(result, com::VARIANT_FALSE);
  }

  // external is queried from window with As<>, so calls through either pointer act on the same
  // state.
  com::ComPtr<frmMain> window = frmMain::Instance();
  com::ComPtr<com::IExternalWindow> external = window.As<com::IExternalWindow>();
};

TEST_F(FrmMainTest, LoadBindsTheSettingsFileAndSeparatorsOnce) {
  EXPECT_FALSE(IsOpen());
  Run(&com::IExternalWindow::loadWindow);
  EXPECT_TRUE(IsOpen());
  EXPECT_FALSE(window->visible());
  // Loading binds IniFile to the fixture's SettingsPath().
  EXPECT_EQ(window->IniFile.filename(), SettingsPath());
  EXPECT_EQ(window->Separators, (std::vector<std::string>{".", "\\", ",", "_", " ", "-"}));

  // The file is rebound by hand before a second load, so the name that survives shows that loading
  // an open window rebinds nothing.
  window->IniFile.set_filename("C:\\elsewhere.ini");
  Run(&com::IExternalWindow::loadWindow);
  EXPECT_EQ(window->IniFile.filename(), "C:\\elsewhere.ini") << "loading again runs no load";

  // After an unload the next load runs in full, so the hand-set name is replaced by SettingsPath()
  // again.
  Run(&com::IExternalWindow::unloadWindow);
  EXPECT_FALSE(IsOpen());
  Run(&com::IExternalWindow::loadWindow);
  EXPECT_EQ(window->IniFile.filename(), SettingsPath()) << "each load binds a new file";
}

TEST_F(FrmMainTest, ShowAndUnloadOfAWindowThatIsNotLoadedDoNothing) {
  // Showing a window that was never loaded neither loads it nor makes it visible.
  Run(&com::IExternalWindow::showWindow);
  EXPECT_FALSE(IsOpen());
  EXPECT_FALSE(window->visible());
  Run(&com::IExternalWindow::unloadWindow);
  EXPECT_FALSE(IsOpen());
}

TEST_F(FrmMainTest, HideLoadsAHiddenWindowAndShowMakesItVisible) {
  // hideWindow on an unloaded window loads it, binding IniFile as loadWindow does, but keeps it
  // hidden.
  Run(&com::IExternalWindow::hideWindow);
  EXPECT_TRUE(IsOpen());
  EXPECT_FALSE(window->visible());
  EXPECT_EQ(window->IniFile.filename(), SettingsPath());

  // Show and hide toggle visibility while the window stays loaded.
  Run(&com::IExternalWindow::showWindow);
  EXPECT_TRUE(window->visible());
  Run(&com::IExternalWindow::hideWindow);
  EXPECT_FALSE(window->visible());
  EXPECT_TRUE(IsOpen());
}

TEST_F(FrmMainTest, WindowStateTakesOnlySixteenBitValues) {
  struct Case {
    int32_t value;
    HRESULT result;
    int32_t state_after;
  };
  // Each row writes a value and reads the state back, and a rejected value leaves the state of the
  // row before. For example, 32768 is one above the int16 maximum of 32767, so it fails with the
  // overflow result and the state stays kMinimized. In the same way, -32769 is one below -32768.
  const Case cases[] = {
      {ui::kMaximized, com::S_OK, ui::kMaximized},
      {ui::kMinimized, com::S_OK, ui::kMinimized},
      {32768, com::FromErrorNumber(platform::kOverflow), ui::kMinimized},
      {-32769, com::FromErrorNumber(platform::kOverflow), ui::kMinimized},
      {32767, com::S_OK, 32767},
      {-32768, com::S_OK, -32768},
      {ui::kNormal, com::S_OK, ui::kNormal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(external->put_WindowState(c.value), c.result) << c.value;
    int32_t state = -1;
    EXPECT_EQ(external->get_WindowState(&state), com::S_OK);
    EXPECT_EQ(state, c.state_after) << c.value;
  }
}

TEST_F(FrmMainTest, ProjectDataCallsChangeNothing) {
  // The same object answers the tool interface. Its project-data calls all succeed,
  // AskToSaveProjectData answers False, and none of them loads the window.
  com::ComPtr<com::IQorvTool> tool = window;
  EXPECT_EQ(tool->ClearProjectData(), com::S_OK);
  EXPECT_EQ(tool->LoadProjectData(), com::S_OK);
  EXPECT_EQ(tool->SaveProjectData(), com::S_OK);
  EXPECT_EQ(tool->put_ViewMode(3), com::S_OK);
  VARIANT_BOOL ask = 1;
  EXPECT_EQ(tool->AskToSaveProjectData(&ask), com::S_OK);
  EXPECT_EQ(ask, com::VARIANT_FALSE);
  EXPECT_FALSE(IsOpen());
}

TEST_F(FrmMainTest, DesignMatchesTheToolWindow) {
  EXPECT_EQ(window->caption(), "Projekt imporieren/exportieren");
  EXPECT_EQ(window->client_width(), 2535);
  EXPECT_EQ(window->client_height(), 615);
  EXPECT_FALSE(window->min_max_buttons());
  EXPECT_EQ(window->cmdImport.text(), "Importieren");
  EXPECT_EQ(window->cmdImport.tab_index(), 0);
  EXPECT_EQ(window->cmdImport.rect().left, 120);
  EXPECT_EQ(window->cmdExport.text(), "Exportieren");
  EXPECT_EQ(window->cmdExport.tab_index(), 1);
  EXPECT_EQ(window->cmdExport.rect().left, 1320);

  // Description and pattern pairs separated by '|'; both dialogs share this filter.
  const std::string filter =
      "BZip2 komprimiertes Archiv (*.tar.bz2)|*.tar.bz2|Zip komprimiertes Archiv (*.zip)|*.zip";
  EXPECT_EQ(window->dlgSave.dialog_title, "Zielort wählen");
  EXPECT_EQ(window->dlgSave.default_ext, "*.tar.bz2");
  EXPECT_EQ(window->dlgSave.filter, filter);
  EXPECT_EQ(window->dlgSave.init_dir, "C:\\");
  EXPECT_EQ(window->dlgOpen.default_ext, "*.bz2");
  EXPECT_EQ(window->dlgOpen.filter, filter);
  EXPECT_EQ(window->dlgOpen.init_dir, "c:\\");
  EXPECT_TRUE(window->dlgSave.cancel_error);
  EXPECT_TRUE(window->dlgOpen.cancel_error);
}

TEST_F(FrmMainTest, ShortPathGivesExistingPathsBackAndMissingOnesEmpty) {
  // A file is written in the plugin folder so that ShortPath has an existing path to return
  // unchanged; a path to a file that is not there gives an empty string.
  testing::ScratchPrefix::Write(PluginFolder() / "Carrovan.dll", "ELF");
  EXPECT_EQ(window->ShortPath(std::string(kPluginFolder) + "\\Carrovan.dll"),
            std::string(kPluginFolder) + "\\Carrovan.dll");
  EXPECT_EQ(window->ShortPath(std::string(kPluginFolder) + "\\missing.exe"), "");
}

}  // namespace
}  // namespace qorv::carrovan
