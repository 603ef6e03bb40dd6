/*
 * Creates prefix folders and files named by Windows paths, which winpath::ToHost turns into host
 * paths. WriteBytes is the one writer: it makes the parent folders, truncates the file and throws
 * when the stream fails. WriteTextLines ends each line with CR LF and converts the text from UTF-8
 * to the ANSI code page before handing it to WriteBytes. The Add variants and AddIniValue write
 * only what is absent, so running again keeps whatever the user edited.
 */
#include "host/prefix/host_files.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"

namespace qorv::host {
namespace {

bool Exists(std::string_view windows_path) {
  return std::filesystem::exists(platform::winpath::ToHost(windows_path));
}

}  // namespace

void MakeFolder(std::string_view windows_path) {
  std::filesystem::create_directories(platform::winpath::ToHost(windows_path));
}

void WriteBytes(std::string_view windows_path, std::string_view bytes) {
  const std::filesystem::path path = platform::winpath::ToHost(windows_path);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked once, after the write, so a failed open is caught here too and
  // reported as an I/O error.
  if (!file)
    throw std::filesystem::filesystem_error("cannot write", path,
                                            std::make_error_code(std::errc::io_error));
}

void WriteTextLines(std::string_view windows_path, const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its terminator as well; an empty list gives an empty file.
  for (const std::string& line : lines) text.append(line).append("\r\n");
  WriteBytes(windows_path, platform::codepage::Utf8ToAnsi(text));
}

void AddBytes(std::string_view windows_path, std::string_view bytes) {
  if (!Exists(windows_path)) WriteBytes(windows_path, bytes);
}

void AddTextLines(std::string_view windows_path, const std::vector<std::string>& lines) {
  if (!Exists(windows_path)) WriteTextLines(windows_path, lines);
}

void AddIniValue(std::string_view windows_file, std::string_view section, std::string_view key,
                 std::string_view value) {
  // No value holds a line break, so this default tells a missing key.
  constexpr std::string_view kMissing = "\n";
  // Only equality with the one-character marker matters, so a buffer of 2, the marker plus its
  // terminator, is enough for the test.
  if (platform::profile::GetString(section, key, kMissing, 2, windows_file) != kMissing) return;
  if (!platform::profile::WriteString(section, key, value, windows_file)) {
    throw std::runtime_error("cannot write " + std::string(windows_file));
  }
}

}  // namespace qorv::host
