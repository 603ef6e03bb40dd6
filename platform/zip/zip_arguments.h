#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qorv::platform::zip {

// The archive a zip command line writes: the value of --out (-O) when given, else the first
// argument that is neither an option nor an option's value; ".zip" appended, as zip does,
// when that name has no extension and no file of that name exists. None when zip writes to
// standard output ("-") or the line names no archive (zip -v, zip -h).
std::optional<std::filesystem::path> WrittenArchive(const std::vector<std::string>& arguments);

}  // namespace qorv::platform::zip
