/*
 * Works out which archive a zip command line writes. It reads the arguments from left to right. An
 * option that takes a value also consumes the next argument. "--out=", -O and --out set the
 * output, and any other argument starting with "-" is skipped. The first argument left over is
 * kept as the operand. An output option wins over the operand. "-" or no name gives none, and
 * otherwise ".zip" may be appended.
 */
#include "platform/zip/zip_arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qorv::platform::zip {
namespace {

// zip's options whose value stands in the next argument.
constexpr std::array<std::string_view, 14> kOptionsWithValue = {
    "-b",  "-n",  "-t",  "-tt", "-P",    "-Z",          "-s",
    "-sp", "-ds", "-lf", "-O",  "--out", "--temp-path", "--password"};

bool TakesValue(std::string_view option) {
  return std::ranges::find(kOptionsWithValue, option) != kOptionsWithValue.end();
}

bool IsOutOption(std::string_view option) { return option == "-O" || option == "--out"; }

std::filesystem::path WithZipExtension(std::filesystem::path archive) {
  // For example, "backup" with no file of that name becomes "backup.zip", while "backup.tar", or
  // an existing file "backup", is kept as given.
  if (!archive.has_extension() && !std::filesystem::exists(archive)) archive += ".zip";
  return archive;
}

}  // namespace

std::optional<std::filesystem::path> WrittenArchive(const std::vector<std::string>& arguments) {
  std::optional<std::string> first_operand;
  std::optional<std::string> out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    if (argument.starts_with("--out=")) {
      // Six is the length of "--out=", so "--out=x.zip" yields "x.zip". A later output option
      // replaces an earlier one.
      out = argument.substr(6);
    } else if (TakesValue(argument) && i + 1 < arguments.size()) {
      if (IsOutOption(argument)) out = arguments[i + 1];
      // Skipping the value keeps, for example, "-b /tmp" from making "/tmp" the archive.
      ++i;
    } else if (argument.size() > 1 && argument.starts_with('-')) {
      continue;
    } else if (!first_operand) {
      first_operand = argument;
    }
  }
  const std::optional<std::string>& written = out ? out : first_operand;
  if (!written || *written == "-") return std::nullopt;
  return WithZipExtension(*written);
}

}  // namespace qorv::platform::zip
