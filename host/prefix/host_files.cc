#include "host/prefix/host_files.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/codepage.h"
#include "platform/winpath.h"

namespace qorv::host {

void MakeFolder(std::string_view windows_path) {
  std::filesystem::create_directories(platform::winpath::ToHost(windows_path));
}

void WriteBytes(std::string_view windows_path, std::string_view bytes) {
  const std::filesystem::path path = platform::winpath::ToHost(windows_path);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file)
    throw std::filesystem::filesystem_error("cannot write", path,
                                            std::make_error_code(std::errc::io_error));
}

void WriteTextLines(std::string_view windows_path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  WriteBytes(windows_path, platform::codepage::Utf8ToAnsi(text));
}

}  // namespace qorv::host
