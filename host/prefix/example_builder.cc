/*
 * Lays a small example show into the prefix by running four writers in order: device definitions
 * with images and icons, the project folder with stage file, track list, music and cue list, the
 * host's configuration files, and two output plug-ins with their settings. The stage file is
 * written only when none exists, so a second run keeps the user's project. ExampleProjectBase ties
 * the project, the last-project settings and the track list to one BaseFilename.
 */
#include "host/prefix/example_builder.h"

#include <algorithm>
#include <filesystem>

#include "host/objects/project.h"
#include "host/prefix/example_show.h"
#include "host/prefix/host_files.h"
#include "host/prefix/host_layout.h"
#include "host/prefix/sample_media.h"
#include "host/prefix/track_list.h"
#include "platform/files/winpath.h"
#include "platform/processes/environ.h"

namespace qorv::host {
namespace {

constexpr std::string_view kBackgroundFolder =
    "C:\\Program Files\\Quorvane\\Resources\\Stage Images";
constexpr std::string_view kBackgroundName = "Gartenbühne.png";

std::string DocumentsFolder() {
  return platform::environ::SpecialFolder(platform::environ::kCsidlPersonal);
}

std::string ProjectFolder() { return Join(DocumentsFolder(), "Quorvane\\Projects\\Sommerfest"); }

void WriteDeviceDefinitions() {
  for (const Fixture& fixture : ExampleFixtures()) {
    AddTextLines(Join(kDeviceFolder, std::string(fixture.definition_name) + ".xml"),
                 DefinitionLines(fixture));
    // Fixtures with no stage image get only an XML definition.
    if (!fixture.stage_image.empty()) {
      AddBytes(Join(Join(kDeviceFolder, "Images"), fixture.stage_image),
               FramedPng(32, 32, {200, 200, 200}));
    }
  }
  for (const Icon& icon : ExampleIcons()) {
    AddBytes(Join(Join(kDeviceFolder, "Icons"), icon.file_name), FramedPng(16, 16, icon.colour));
  }
}

const Fixture& FixtureNamed(std::string_view definition_name) {
  // Expects a name present in ExampleFixtures; each name in ExamplePatch is one of them.
  return *std::ranges::find(ExampleFixtures(), definition_name, &Fixture::definition_name);
}

Project ExampleProject() {
  Project project{.name = std::string(kExampleProjectName),
                  .base_filename = ExampleProjectBase(),
                  .background = Join(kBackgroundFolder, kBackgroundName),
                  .devices = {}};
  // Each patch entry becomes a device taking its type and stage image from its fixture, so two
  // patches of one fixture differ only in start address.
  for (const Patch& patch : ExamplePatch()) {
    const Fixture& fixture = FixtureNamed(patch.definition_name);
    project.devices.push_back({.definition_name = std::string(fixture.definition_name),
                               .device_type = std::string(fixture.device_type),
                               .start_address = patch.start_address,
                               .alt_image = std::string(fixture.stage_image)});
  }
  return project;
}

// Music referred to relative to the project folder, relative to a folder above it, and
// by absolute paths, one with an umlaut; a pause has the host's no-file mark in place of a
// file.
const std::vector<Track>& ExampleTracks() {
  static const std::vector<Track> tracks{
      {"Einlass", ".\\Musik\\Einlass.wav", 250}, {"Walzer", "..\\..\\Musik\\Walzer.wav", 250},
      {"Pause", std::string(kNoFileMark), 0},    {"Frühling", "C:\\Musik\\Frühling.wav", 250},
      {"Finale", "C:\\Musik\\Finale.wav", 250},
  };
  return tracks;
}

// A pause carries kNoFileMark instead of a path, so it gets no music file.
bool HasMusicFile(const Track& track) { return track.file != kNoFileMark; }

std::string MusicFileOf(const Track& track) {
  // Paths starting with a dot, such as .\Musik\Einlass.wav and ..\..\Musik\Walzer.wav, are joined
  // to the project folder; absolute ones are used as they are.
  return track.file.starts_with('.') ? Join(ProjectFolder(), track.file) : track.file;
}

void WriteProjectFiles() {
  // The folder must exist before WriteProject, which does not create it.
  MakeFolder(ProjectFolder());
  // An existing stage file is left alone, so edits to the project survive another build.
  if (!std::filesystem::exists(platform::winpath::ToHost(StageFile(ExampleProjectBase())))) {
    WriteProject(ExampleProject());
  }
  AddBytes(Join(kBackgroundFolder, kBackgroundName), FramedPng(120, 60, {20, 90, 30}));
  AddBytes(ExampleProjectBase() + ".TrackList", EncodeTrackList(ExampleTracks()));
  int pitch = 330;
  // Pitch rises by 110 only for tracks that get a file: Einlass 330, Walzer 440, Frühling 550,
  // Finale 660; the pause neither gets a tone nor moves the pitch.
  for (const Track& track : ExampleTracks()) {
    if (!HasMusicFile(track)) continue;
    AddBytes(MusicFileOf(track), ToneWav(pitch, track.duration_ms));
    pitch += 110;
  }
  AddTextLines(ExampleProjectBase() + ".cues",
               {"[Cues]", "1=Einlass", "2=Begrüßung", "3=Walzer", "4=Finale"});
}

void WriteHostFiles() {
  const std::string config = Join(kHostFolder, "Quorvane.cfg");
  AddIniValue(config, "Quorvane", "Language", "Deutsch");
  AddIniValue(config, "Quorvane", "Universes", "1");
  AddIniValue(config, "Quorvane", "LastProject", ExampleProjectBase());
  AddTextLines(Join(kHostFolder, "ColorLists.dat"),
               {"Rot=255,0,0", "Grün=0,255,0", "Blau=0,0,255", "Bernstein=255,191,0"});
  AddTextLines(Join(kHostFolder, "GoboLists.dat"), {"Offen", "Punkte", "Sterne", "Wolken"});
  AddBytes(Join(kHostFolder, "MIDIRemote.dat"), std::string("QMR\x01\x90\x3C\x01\x00", 8));
  AddIniValue(UserSettingsFile(), "General", "LastProject", ExampleProjectBase());
}

void WriteOutputPlugins() {
  for (const auto& [file_name, active] :
       {std::pair{"Qorvnet.out.dll", "1"}, std::pair{"Seriell.out.dll", "0"}}) {
    AddBytes(Join(kHostFolder, file_name),
             std::string("MZ\x90\x00", 4) + "DMX output plug-in " + file_name);
    AddIniValue(MachineSettingsFile(), std::string("Plugins\\") + file_name, "Active", active);
  }
}

}  // namespace

std::string ExampleProjectBase() { return Join(ProjectFolder(), "Sommerfest"); }

void BuildExample() {
  WriteDeviceDefinitions();
  WriteProjectFiles();
  WriteHostFiles();
  WriteOutputPlugins();
}

}  // namespace qorv::host
