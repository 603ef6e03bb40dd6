/*
 * Shared setup for the export scenario tests. SetUp builds a fresh example installation with
 * qorv-host, creates the archive folder and stores settings with music export on, so each test
 * starts from that state. Store, Configure and the test's own preparation change that state before
 * Export or ClickWithArchive runs. Those two write one script to qorv-host's standard input, so
 * the dialog answer has to come before the click. Unpack extracts the result with the machine's
 * bsdtar into a new folder on each call, and ExpectedMembers builds, from the installation's own
 * files, the tree that an archive must equal.
 */
#pragma once

// "Exportieren" as a user runs it: qorv-host on a fresh example installation, the archive
// opened afterwards.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/objects/project.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/example_show.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "tests/host/host_test_support.h"

namespace qorv::host::testing {

namespace fs = std::filesystem;

// The tests expect this folder to be gone after every export, and they expect an archive path
// inside it to be refused.
inline constexpr const char* kStagingRoot = R"(C:\windows\temp\qorv_carrovan)";
inline constexpr const char* kArchiveFolder = R"(C:\Exports)";
// Each box is compared as a whole output line, including the button that answered it, so any
// change in wording breaks the tests.
inline constexpr const char* kDone = R"(msgbox "fertig" "Exportieren abgeschlossen" -> ok)";
inline constexpr const char* kPackingFailed =
    R"(msgbox "Fehler" "Das Archiv konnte nicht erstellt werden" -> ok)";
// The box that names the music references whose files the archive lacks.
inline std::string MusicMissing(const std::vector<std::string>& references) {
  // References are joined with ", " and no separator comes after the last one. For {"A", "B"} the
  // result ends in "Archiv: A, B" -> ok. An empty list puts the closing quote right after the
  // colon and blank.
  std::string line = R"(msgbox "Musik fehlt" "Folgende Musikdateien sind nicht im Archiv: )";
  for (std::size_t i = 0; i < references.size(); ++i) {
    line += (i == 0 ? "" : ", ") + references[i];
  }
  return line + R"(" -> ok)";
}
// For example, ToolPath("zip.exe") is the tool folder joined with zip.exe, and this is what
// Configure stores as the zip path.
inline std::string ToolPath(std::string_view exe) { return Join(kToolFolder, exe); }

// Expected file contents go through this conversion so that names with umlauts compare equal to
// the bytes the export writes in the ANSI code page.
inline std::string Ansi(std::string_view utf8) { return platform::codepage::Utf8ToAnsi(utf8); }

class ExportScenarioTest : public PrefixTest {
 protected:
  void SetUp() override {
    // If the example installation cannot be built, SetUp stops the test here, before any setting
    // is stored.
    ASSERT_EQ(RunQorvHost({"init-prefix", prefix().string(), "--example"}, "", work()).status, 0);
    MakeFolder(kArchiveFolder);
    // Every test begins with music export on. Tests that need it off call Configure("0") again,
    // which overwrites only these same keys.
    Configure("1");
  }

  static void Store(std::string_view section, std::string_view key, std::string_view value) {
    // The settings file lives in the plugin folder, and the export packs it as etc/Carrovan.ini.
    // ExpectedMembers therefore reads it back only after all Store calls are done.
    platform::profile::WriteString(section, key, value, Join(kPluginFolder, "Carrovan.ini"));
  }

  // The settings a user makes in the two dialogs, music export on ("1") or off.
  static void Configure(std::string_view music) {
    Store("Settings", "preferred_fileformat", "bzip2");
    Store("Settings", "export_music", music);
    // All six tool paths are set, even for tools that one kind of archive never runs, because the
    // export's checks look at each of them.
    for (std::string_view tool : {"bsdtar", "zip", "unzip", "tr", "cat", "sed"}) {
      Store("Paths", tool, ToolPath(std::string(tool) + ".exe"));
    }
  }

  static std::string ArchivePath(std::string_view extension) {
    // For example, ".zip" gives C:\Exports\Sommerfest.zip. The extension decides which packer the
    // export uses.
    return std::string(kArchiveFolder) + "\\Sommerfest" + std::string(extension);
  }

  // Opens the example project (or none), answers the save dialog with `archive` and clicks
  // "Exportieren"; `after` runs next in the same script.
  ProgramRun Export(const std::string& archive, const std::string& after = "",
                    bool open_project = true) {
    // No steps run between showing the window and answering the dialog.
    return ClickWithArchive("cmdExport", archive, "", after, open_project);
  }

  // Shows the tool window, runs `before`, answers the file dialog with `archive`, clicks the
  // button of frmMain and runs `after`, all in one script.
  ProgramRun ClickWithArchive(const std::string& button, const std::string& archive,
                              const std::string& before, const std::string& after = "",
                              bool open_project = true) {
    // With open_project false the script opens no project, so the export runs with no project
    // loaded.
    std::string script = open_project ? "project " + ExampleProjectBase() + "\n" : "";
    script += "load Carrovan\nwindow Carrovan load\nwindow Carrovan show\n" + before;
    // The answer is queued before the click so the save dialog that the click opens finds it. An
    // archive of "cancel" makes the dialog cancel.
    script += "answer file " + archive + "\nclick frmMain " + button + "\n" + after;
    // launcher_ is placed in front of qorv-host, which is how a test applies a file size limit to
    // the run.
    return RunQorvHost({"--prefix", prefix().string(), "run", "-"}, script, work(), launcher_);
  }

  // The archive's members, unpacked with the machine's bsdtar (which reads tar and zip).
  Tree Unpack(const std::string& archive) {
    // The counter gives each call its own folder. A second Unpack in the same test therefore never
    // mixes its members with those of the first.
    const fs::path into = work() / ("unpacked-" + std::to_string(++unpacked_));
    fs::create_directories(into);
    // This uses EXPECT and not ASSERT, so a failed extraction still returns whatever reached the
    // folder, and the comparison that follows shows the difference.
    EXPECT_EQ(RunTool({"bsdtar", "-xf", platform::winpath::ToHost(archive).string(), "-C",
                       into.string()}),
              0);
    return TreeOf(into);
  }

  static std::string Windows(std::string_view path) { return ReadWindowsFile(std::string(path)); }

  static bool Exists(std::string_view windows_path) {
    return fs::exists(platform::winpath::ToHost(windows_path));
  }

  static std::string ProjectFolder() {
    const std::string base = ExampleProjectBase();
    // The part before the last backslash is kept, for example C:\a\Sommerfest gives C:\a. If there
    // is no backslash, rfind gives npos and the whole string is returned.
    return base.substr(0, base.rfind('\\'));
  }

  // What the example installation's archive holds, from the installation itself.
  static Tree ExpectedMembers(bool music) {
    Tree tree;
    // The top-level folders appear as directory entries even when nothing is placed in them.
    for (const char* folder : {"etc", "custom", "ddfs", "icons", "images", "music", "outplugins",
                               "plugins", "project", "stgimage"}) {
      tree[folder] = kDirectory;
    }
    for (const Fixture& fixture : ExampleFixtures()) {
      const std::string file = std::string(fixture.definition_name) + ".xml";
      tree["ddfs/" + file] = Windows(Join(kDeviceFolder, file));
    }
    for (const Icon& icon : ExampleIcons()) {
      tree["icons/" + std::string(icon.file_name)] =
          Windows(Join(Join(kDeviceFolder, "Icons"), icon.file_name));
    }
    for (const Device& device : ReadProject(ExampleProjectBase()).devices) {
      // An alternative image that is empty or contains a backslash is expected to stay out of the
      // archive.
      if (device.alt_image.empty() || device.alt_image.find('\\') != std::string::npos) continue;
      tree["images/" + device.alt_image] =
          Windows(Join(Join(kDeviceFolder, "Images"), device.alt_image));
    }
    const std::string background = ReadProject(ExampleProjectBase()).background;
    // The background is expected under this fixed member name, whatever file the project names. A
    // test that changes the background checks stgimage on its own.
    tree["stgimage/Gartenbühne.png"] = Windows(background);
    for (const fs::directory_entry& entry :
         fs::directory_iterator(platform::winpath::ToHost(kPluginFolder))) {
      const std::string name = entry.path().filename().string();
      // A DLL is expected only if it is active in the user settings, or if it is the plug-in
      // itself. Names starting with a dot are left out even when marked active.
      const bool active = IniValue(UserSettingsFile(), "Plugins\\" + name, "Active") == "1";
      const bool hidden = name.starts_with('.');
      if (name.ends_with(".dll") && !hidden && (active || name == "Carrovan.dll")) {
        tree["plugins/" + name] = Windows(Join(kPluginFolder, name));
      }
    }
    tree["outplugins/Qorvnet.out.dll"] = Windows(Join(kHostFolder, "Qorvnet.out.dll"));
    for (const char* extension : {".stg", ".TrackList", ".cues"}) {
      tree["project/Sommerfest" + std::string(extension)] =
          Windows(ExampleProjectBase() + extension);
    }
    for (const char* name : {"Quorvane.cfg", "MIDIRemote.dat", "ColorLists.dat", "GoboLists.dat"}) {
      tree["etc/" + std::string(name)] = Windows(Join(kHostFolder, name));
    }
    tree["etc/Carrovan.ini"] = Windows(Join(kPluginFolder, "Carrovan.ini"));
    tree["etc/Qorv_User_Settings.ini"] = Windows(UserSettingsFile());
    tree["etc/Qorv_Machine_Settings.ini"] = Windows(MachineSettingsFile());
    // settings.ini is built by the export, not copied, so its exact CR LF bytes are written out
    // here.
    tree["settings.ini"] =
        Ansi("[General]\r\nstgimgname=Gartenbühne.png\r\nprojectname=Sommerfest\r\n");
    // With music off, neither tracks.conf nor any music file is expected, but the empty music
    // folder still is.
    if (music) {
      tree["etc/tracks.conf"] = Ansi(
          ".\\Musik\\Einlass.wav\r\n..\\..\\Musik\\Walzer.wav\r\nC:\\Musik\\Frühling.wav\r\n"
          "C:\\Musik\\Finale.wav\r\n");
      tree["music/Einlass.wav"] = Windows(ProjectFolder() + "\\Musik\\Einlass.wav");
      tree["music/Walzer.wav"] = Windows(ProjectFolder() + "\\..\\..\\Musik\\Walzer.wav");
      tree["music/Frühling.wav"] = Windows("C:\\Musik\\Frühling.wav");
      tree["music/Finale.wav"] = Windows("C:\\Musik\\Finale.wav");
    }
    return tree;
  }

  // What qorv-host runs under, such as a file size limit.
  std::vector<std::string> launcher_;

 private:
  // This counts Unpack calls within one test object and names each extraction folder.
  int unpacked_ = 0;
};

}  // namespace qorv::host::testing
