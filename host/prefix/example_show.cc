/*
 * Supplies the example show's fixtures, icons and patch as static tables and renders a fixture's
 * XML definition. Each table is built once on first use and returned by reference. Every icon file
 * named by a fixture or one of its functions appears in ExampleIcons, and the patch refers to each
 * fixture by its name in ExampleFixtures.
 */
#include "host/prefix/example_show.h"

namespace qorv::host {
namespace {

std::string Attribute(std::string_view name, std::string_view value) {
  // Yields a leading space, the name and the value in double quotes, for example channel="3"; the
  // value is inserted as given.
  return std::string(" ").append(name).append("=\"").append(value).append("\"");
}

std::string FunctionLine(int channel, const FixtureFunction& function) {
  return "    <function" + Attribute("channel", std::to_string(channel)) +
         Attribute("name", function.name) + Attribute("icon", function.icon) + "/>";
}

}  // namespace

const std::vector<Fixture>& ExampleFixtures() {
  // Fields in order: definition name, device type, icon, stage image (empty for none), channel
  // count and the functions on channels 1 upward; the declared count can exceed the functions, as
  // the first fixture declares 12 channels but names five.
  static const std::vector<Fixture> fixtures{
      {"MH Spot 575",
       "MovingHead",
       "mh_spot.png",
       "mh_spot_top.png",
       12,
       {{"Pan", "pan.png"},
        {"Tilt", "tilt.png"},
        {"Dimmer", "dimmer.png"},
        {"Farbrad", "color.png"},
        {"Goborad", "gobo.png"}}},
      {"MH Wash 300",
       "MovingHead",
       "mh_wash.png",
       "",
       14,
       {{"Pan", "pan.png"},
        {"Tilt", "tilt.png"},
        {"Dimmer", "dimmer.png"},
        {"Rot", "red.png"},
        {"Grün", "green.png"},
        {"Blau", "blue.png"}}},
      {"PAR56 RGB",
       "Par",
       "par56.png",
       "par56_top.png",
       4,
       {{"Rot", "red.png"}, {"Grün", "green.png"}, {"Blau", "blue.png"}, {"Dimmer", "dimmer.png"}}},
      {"Hazer HZ-1", "Hazer", "hazer.png", "", 2, {{"Nebel", "haze.png"}, {"Lüfter", "fan.png"}}},
      {"Vidmoor Mediaserver",
       "VidmoorPlugin",
       "mediaserver.png",
       "",
       4,
       {{"Befehl", "command.png"},
        {"Parameter", "parameter.png"},
        {"Position grob", "seek.png"},
        {"Position fein", "seek.png"}}},
  };
  return fixtures;
}

const std::vector<Icon>& ExampleIcons() {
  static const std::vector<Icon> icons{
      {"mh_spot.png", {40, 40, 160}},    {"mh_wash.png", {40, 120, 160}},
      {"par56.png", {160, 120, 40}},     {"hazer.png", {120, 120, 120}},
      {"mediaserver.png", {90, 40, 90}}, {"pan.png", {200, 100, 0}},
      {"tilt.png", {0, 100, 200}},       {"dimmer.png", {230, 230, 200}},
      {"color.png", {200, 0, 200}},      {"gobo.png", {60, 60, 60}},
      {"red.png", {220, 0, 0}},          {"green.png", {0, 200, 0}},
      {"blue.png", {0, 0, 220}},         {"haze.png", {180, 180, 190}},
      {"fan.png", {100, 140, 100}},      {"command.png", {150, 60, 30}},
      {"parameter.png", {30, 60, 150}},  {"seek.png", {150, 150, 30}},
  };
  return icons;
}

const std::vector<Patch>& ExamplePatch() {
  // Start addresses are spaced by each fixture's channel count: the 12-channel fixtures at 1 and
  // 13 end at 24, the 14-channel ones take 25 to 38 and 39 to 52, the four-channel ones start
  // every 4 from 53, and the two-channel one takes 69 and 70.
  static const std::vector<Patch> patch{
      {"MH Spot 575", 1},  {"MH Spot 575", 13},
      {"MH Wash 300", 25}, {"MH Wash 300", 39},
      {"PAR56 RGB", 53},   {"PAR56 RGB", 57},
      {"PAR56 RGB", 61},   {"PAR56 RGB", 65},
      {"Hazer HZ-1", 69},  {"Vidmoor Mediaserver", 101},
  };
  return patch;
}

std::vector<std::string> DefinitionLines(const Fixture& fixture) {
  std::vector<std::string> lines{"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                 "<device" + Attribute("name", fixture.definition_name) +
                                     Attribute("type", fixture.device_type) +
                                     Attribute("channels", std::to_string(fixture.channel_count)) +
                                     Attribute("icon", fixture.icon) + ">",
                                 "  <functions>"};
  // Functions are numbered from 1 in list order, so the four-channel fixture writes Rot as channel
  // 1 and Dimmer as channel 4.
  int channel = 1;
  for (const FixtureFunction& function : fixture.functions) {
    lines.push_back(FunctionLine(channel++, function));
  }
  lines.insert(lines.end(), {"  </functions>", "</device>"});
  return lines;
}

}  // namespace qorv::host
