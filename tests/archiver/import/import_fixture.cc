/*
 * Builds the common starting state for import tests and the helpers they use around the tool
 * window's import button. The constructor puts cmd.exe, drive Z:, the machine settings, the tool
 * paths, the music setting and the host project in place, and calls the window's Load last. Import
 * queues the archive's Windows path as the next file-dialog answer and then clicks the button.
 * Snapshot and MessageLines read back the results.
 */
#include "tests/archiver/import/import_fixture.h"

#include "archiver/plugin/qorv_helper.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"

namespace qorv::carrovan {

namespace fs = std::filesystem;
using qorv::testing::ScratchPrefix;

ImportTest::ImportTest() {
  prefix.Link("windows/system32/cmd.exe", QORV_CMD_EXE);
  fs::create_directories(prefix.prefix() / "dosdevices");
  fs::create_directory_symlink("/", prefix.prefix() / "dosdevices" / "z:");
  ScratchPrefix::Write(HostSettingsFolder(35) / "Qorv_Machine_Settings.ini",
                       "[General]\r\nInstallPath=C:\\Program Files\\Quorvane\r\n");
  Store("Paths", "bsdtar", R"(Z:\usr\bin\bsdtar)");
  Store("Paths", "unzip", R"(Z:\usr\bin\unzip)");
  Store("Settings", "ask_where_save_music", "0");
  KeepQorvHelper(com::ComPtr<com::IQorvPluginHelper>(new HostProject(kProjectBase)));
  window->Load();
}

void ImportTest::Import(const fs::path& archive_path) {
  // The answer is queued before the click, because the click opens the dialog that takes it.
  ui.QueueFileAnswer(platform::winpath::ToWindows(archive_path));
  window->cmdImport.UserClick();
}

fs::path ImportTest::SpecialFolder(int csidl) {
  return platform::winpath::ToHost(platform::environ::SpecialFolder(csidl));
}

fs::path ImportTest::HostSettingsFolder(int csidl) {
  return SpecialFolder(csidl) / "Fennoria" / "Quorvane";
}

std::map<std::string, std::string> ImportTest::Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // The symlink check comes first, so a link is recorded by its target rather than by what it
    // reaches. With default options, recursive_directory_iterator does not descend into linked
    // folders.
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else {
      // Files are recorded by their full contents, so two snapshots compare byte for byte.
      entries[name] = ScratchPrefix::Read(entry.path());
    }
  }
  return entries;
}

std::string ImportTest::LinksNotTaken(const std::string& members) {
  return "msgbox \"Carrovan\" \"Folgende Einträge des Archivs sind Verweise und wurden nicht "
         "übernommen: " +
         members + "\" -> ok";
}

std::vector<std::string> ImportTest::MessageLines() const {
  std::vector<std::string> messages;
  for (const std::string& line : lines) {
    // Only lines starting with "msgbox" count; dialog answers and other output lines are dropped.
    if (line.starts_with("msgbox")) messages.push_back(line);
  }
  return messages;
}

}  // namespace qorv::carrovan
