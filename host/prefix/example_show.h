#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/prefix/sample_media.h"

// The content of the example installation: a small open-air show.
namespace qorv::host {

struct FixtureFunction {
  std::string_view name;
  std::string_view icon;
};

// One device definition file, Devices\<definition_name>.xml.
struct Fixture {
  std::string_view definition_name;
  std::string_view device_type;
  std::string_view icon;
  std::string_view stage_image;  // alternative image under Devices\Images, or ""
  int channel_count = 0;
  std::vector<FixtureFunction> functions;
};

struct Icon {
  std::string_view file_name;
  Rgb colour;
};

// One device of the example project.
struct Patch {
  std::string_view definition_name;
  int start_address = 0;
};

const std::vector<Fixture>& ExampleFixtures();
// Every icon the definitions name, once.
const std::vector<Icon>& ExampleIcons();
const std::vector<Patch>& ExamplePatch();

// The definition file's lines: one element a line, each naming its icon as icon="...".
std::vector<std::string> DefinitionLines(const Fixture& fixture);

}  // namespace qorv::host
