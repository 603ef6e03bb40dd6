#include "host/demo/demo.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "host/demo/interrupt_cleanup.h"
#include "host/demo/media_server_child.h"
#include "host/demo/temporary_folder.h"
#include "host/host_session.h"
#include "host/prefix/built_programs.h"
#include "host/prefix/example_builder.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/prefix_builder.h"
#include "host/script/script_runner.h"
#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"

namespace qorv::host {
namespace {

// A tool program's Windows path is the tool folder joined with its file name, for example
// "zip.exe".
std::string ToolPath(std::string_view exe_name) { return Join(kToolFolder, exe_name); }

// The archiver's settings, Carrovan.ini in the plug-in folder: DemoScript prints it, and
// PrepareSecondInstallation writes into it.
std::string SettingsFile() { return Join(kPluginFolder, "Carrovan.ini"); }

// Where the demo saves the example project's archives: the user's documents folder.
std::string ArchivePath(std::string_view extension) {
  // Both DemoScript's exports and RunDemoIn's import name the archive through here, so the file
  // the import reads is the one the export wrote.
  return Join(platform::environ::SpecialFolder(platform::environ::kCsidlPersonal),
              "QorvProject_" + std::string(kExampleProjectName) + std::string(extension));
}

// The project the second installation opens before importing; ImportScript looks in its folder for
// the imported project file.
constexpr const char* kOtherProjectBase = R"(C:\Shows\Probe\Probe)";
// The folder given when the plug-in asks where the music goes; ImportScript lists it afterwards.
constexpr const char* kMusicFolder = R"(C:\Musik\Import)";

// The host's settings folder below the special folder that csidl names; ImportScript lists the
// per-user and the common one.
std::string HostSettingsFolder(int csidl) {
  return platform::environ::SpecialFolder(csidl) + "\\Fennoria\\Quorvane";
}

// The second installation: the plug-in set up for unpacking and asking where the music
// goes, and a project of its own open.
void PrepareSecondInstallation() {
  // Builds a fresh prefix where QORV_PREFIX now points; unlike the first installation, no example
  // project is added.
  PrefixBuilder(BuiltPrograms()).Build();
  // Setting the unpacking tools and ask_where_save_music to 1 before the plug-in loads lets the
  // import unpack the archive and ask for a music folder, which ImportScript answers with
  // kMusicFolder.
  for (const auto& [section, key, value] :
       {std::tuple{"Paths", "bsdtar", ToolPath("bsdtar.exe")},
        std::tuple{"Paths", "unzip", ToolPath("unzip.exe")},
        std::tuple{"Settings", "ask_where_save_music", std::string("1")}}) {
    platform::profile::WriteString(section, key, value, SettingsFile());
  }
  // The project opened by ImportScript must exist on disk: its folder and a minimal .stg with CRLF
  // line ends.
  MakeFolder(R"(C:\Shows\Probe)");
  WriteBytes(std::string(kOtherProjectBase).append(".stg"), "[General]\r\nName=Probe\r\n");
}

// Runs a script in a session of its own, echoing its statements.
int RunScript(std::istream& script, std::ostream& out, std::ostream& err) {
  // A fresh session for each call, so the export script and the import script share no session
  // state; every line the session reports goes to out.
  HostSession session([&out](const std::string& line) { out << line << '\n'; });
  ScriptRunner runner(session, out, err);
  runner.set_echo_statements(true);
  return runner.Run(script);
}

// Both installations under `folder`: the example with its exports and the media remote,
// then the second one that imports the exported archive.
int RunDemoIn(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
  const std::string prefix = (folder / "prefix").string();
  // Set before the build so that the first installation lands in folder/prefix; it is changed
  // again for the second one.
  setenv("QORV_PREFIX", prefix.c_str(), 1);
  out << "Example installation in " << prefix << std::endl;
  PrefixBuilder(BuiltPrograms()).Build();
  BuildExample();
  MediaServerChild media_server;
  std::istringstream script(DemoScript(ExampleProjectBase()));
  // A failing first script does not stop the import; its status is only kept for the result.
  const int status = RunScript(script, out, err);

  // Both this and the archive's host path are read while QORV_PREFIX still names the first
  // installation, because the archive and the project belong to it.
  const std::string project_base = ExampleProjectBase();
  const std::filesystem::path archive = platform::winpath::ToHost(ArchivePath(".tar.bz2"));
  const std::string second = (folder / "second").string();
  setenv("QORV_PREFIX", second.c_str(), 1);
  out << "Second installation in " << second << std::endl;
  PrepareSecondInstallation();
  // The archive goes in as a Windows path under the second prefix, and the project by its base
  // name only: for a base of C:\a\b\Show, the part after the last backslash is Show.
  std::istringstream import_script(ImportScript(platform::winpath::ToWindows(archive),
                                                project_base.substr(project_base.rfind('\\') + 1)));
  const int import_status = RunScript(import_script, out, err);

  out << "== What the stand-in media server received, one command a line\n"
      << media_server.Received() << std::flush;
  // The first script's failure takes precedence; otherwise the import's status is returned, so 0
  // means both succeeded.
  return status != 0 ? status : import_status;
}

}  // namespace

// The answer lines are queued before the click on cmdImport that asks for them. After the import,
// the script lists each folder an import may fill and prints the project file that the import
// placed beside the open project.
std::string ImportScript(const std::string& archive, const std::string& project_base_name) {
  std::ostringstream script;
  script << "echo == Import the .tar.bz2 archive into a second installation, where another\n"
         << "echo    project is open and the plug-in asks where the music goes\n"
         << "project " << kOtherProjectBase << "\n"
         << "load Carrovan\n"
         << "window Carrovan load\n"
         << "window Carrovan show\n"
         << "answer file " << archive << "\n"
         << "answer folder " << kMusicFolder << "\n"
         << "click frmMain cmdImport\n"
         << "echo == What arrived where\n";
  // Lists the device folder and its icon and image folders, the host's stage images, the plug-in
  // and host folders, the open project, the music folder and both host settings folders.
  for (const std::string& folder :
       {Join(kDeviceFolder, ""), Join(kDeviceFolder, "Icons"), Join(kDeviceFolder, "Images"),
        Join(kHostFolder, "Resources\\Stage Images"), std::string(kPluginFolder),
        std::string(kHostFolder), std::string(R"(C:\Shows\Probe)"), std::string(kMusicFolder),
        HostSettingsFolder(platform::environ::kCsidlAppData),
        HostSettingsFolder(platform::environ::kCsidlCommonAppData)}) {
    script << "files " << folder << "\n";
  }
  script << "echo == The project file names the stage image at its new place\n"
         << "cat "
         << R"(C:\Shows\Probe\)" << project_base_name << ".stg\n"
         << "term Carrovan\n";
  return script.str();
}

// The first installation's script, in order: the plug-in's info and window states, the settings
// and tool-path dialogs, both exports, and then the media remote driven by DMX values. Each answer
// line comes before the click that consumes it, for example "answer msgbox cancel" before
// cmdClose.
std::string DemoScript(const std::string& project_base) {
  std::ostringstream script;
  script << "echo == Open the example project and load the archiver\n"
         << "project " << project_base << "\n"
         << "load Carrovan\n"
         << "echo == What the plug-in says about itself\n"
         << "info Carrovan\n"
         << "echo == Its tool window, driven by the host\n"
         << "window Carrovan isopen\n"
         << "window Carrovan load\n"
         << "window Carrovan isopen\n"
         << "window Carrovan show\n"
         << "window Carrovan state 2\n"
         << "window Carrovan state\n"
         << "echo (a state beyond 16 bits is refused with an overflow)\n"
         << "window Carrovan state 70000\n"
         << "window Carrovan hide\n"
         << "window Carrovan unload\n"
         << "window Carrovan isopen\n"
         << "echo == Configure: the behaviour settings dialog; its first opening writes the\n"
         << "echo    settings file with what it shows\n"
         << "configure Carrovan\n"
         << "cat " << SettingsFile() << "\n"
         << "show frmConfig chkWm\n"
         << "show frmConfig optBsdtar\n"
         << "click frmConfig optZip\n"
         << "echo (with unsaved changes, closing asks first; Cancel keeps the dialog open)\n"
         << "answer msgbox cancel\n"
         << "click frmConfig cmdClose\n"
         << "click frmConfig cmdSave\n"
         << "echo == The tool paths dialog: browse for zip, type the other five\n"
         << "echo (a label turns green, 65280, when its path names a file, else red, 255)\n"
         << "click frmConfig mnuPath\n"
         << "show frmPath lblZip\n"
         << "answer file " << ToolPath("zip.exe") << "\n"
         << "click frmPath cmdZip\n"
         << "show frmPath lblZip\n"
         << "type frmPath txtPathunzip " << ToolPath("unzip.exe") << "\n"
         << "type frmPath txtPathbsdtar " << ToolPath("bsdtar.exe") << "\n"
         << "type frmPath txtPathtr " << ToolPath("tr.exe") << "\n"
         << "type frmPath txtPathcat " << ToolPath("cat.exe") << "\n"
         << "type frmPath txtPathsed " << ToolPath("sed.exe") << "\n"
         << "show frmPath lblSed\n"
         << "click frmPath cmdSave\n"
         << "click frmPath cmdClose\n"
         << "click frmConfig cmdClose\n"
         << "echo == The settings file the dialogs wrote\n"
         << "cat " << SettingsFile() << "\n"
         << "echo == Export the example project, once as .tar.bz2 and once as .zip\n"
         << "window Carrovan load\n"
         << "window Carrovan show\n"
         << "answer file " << ArchivePath(".tar.bz2") << "\n"
         << "click frmMain cmdExport\n"
         << "answer file " << ArchivePath(".zip") << "\n"
         << "click frmMain cmdExport\n"
         << "echo == What each archive holds\n"
         << "members " << ArchivePath(".tar.bz2") << "\n"
         << "members " << ArchivePath(".zip") << "\n"
         << "window Carrovan unload\n"
         << "term Carrovan\n"
         << "echo == The media remote: the host shows its window, which takes the start\n"
         << "echo    address of the project's media server device\n"
         << "load VidmoorPlugin\n"
         << "info VidmoorPlugin\n"
         << "window VidmoorPlugin show\n"
         << "show VidmoorForm TextCommand\n"
         << "echo == Connect to the stand-in media server and switch command output on\n"
         << "type VidmoorForm TextServer 127.0.0.1\n"
         << "click VidmoorForm CommandConnect\n"
         << "show VidmoorForm LabelDebug\n"
         << "click VidmoorForm CheckActiv\n"
         << "echo == A short cue list on channels 101 (command), 102 (parameter), 103 and 104\n"
         << "echo    (seek position): load clip 3, play, seek to the middle, fade, stop\n"
         << "dmx 102 3\n"
         << "dmx 101 40\n"
         << "show VidmoorForm LabelDebug\n"
         << "dmx 101 60\n"
         << "dmx 103 128\n"
         << "dmx 104 0\n"
         << "dmx 101 128\n"
         << "show VidmoorForm LabelDebug\n"
         << "dmx 102 1\n"
         << "dmx 101 160\n"
         << "dmx 101 75\n"
         << "show VidmoorForm LabelDebug\n"
         << "click VidmoorForm CommandDisconnect\n"
         << "show VidmoorForm LabelDebug\n"
         << "window VidmoorPlugin hide\n"
         << "term VidmoorPlugin\n"
         << "echo (to play it from a lighting desk through OLA: start olad, then run a script "
            "with qorv-host run --dmx-in ola:1 SCRIPT; the README says how)\n";
  return script.str();
}

// With kYes the folder is never removed, so only the other path installs an interrupt handler.
int RunDemo(std::ostream& out, std::ostream& err, KeepDemo keep) {
  TemporaryFolder folder("qorv-demo-");
  if (keep == KeepDemo::kYes) {
    // The folder is marked as kept before the run, so it stays whatever status the run returns,
    // and its paths are printed for later use.
    folder.Keep();
    const int status = RunDemoIn(folder.path(), out, err);
    out << "The example installation stays in " << (folder.path() / "prefix").string()
        << "; the second one in " << (folder.path() / "second").string()
        << "; run scripts on it with: qorv-host --prefix " << (folder.path() / "prefix").string()
        << " run SCRIPT" << std::endl;
    return status;
  }
  // Written straight to the descriptor: the standard streams may be held by the interrupted
  // main thread.
  const std::string removed = "qorv-host: interrupted; removed " + folder.path().string() + "\n";
  // The handler is active only while on_interrupt lives. It captures folder and removed by
  // reference, and both are declared before it, so they outlive it.
  const InterruptCleanup on_interrupt([&folder, &removed] {
    folder.Remove();
    (void)!write(STDERR_FILENO, removed.data(), removed.size());
  });
  const int status = RunDemoIn(folder.path(), out, err);
  // The folder is removed before the message is printed, so the message is already true when it
  // appears.
  folder.Remove();
  out << "Removed the example installations (demo --keep leaves it in place)" << std::endl;
  return status;
}

}  // namespace qorv::host
