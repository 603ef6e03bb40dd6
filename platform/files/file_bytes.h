#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole files read in one go and replaced without ever leaving a half-written file.
namespace qorv::platform::file_bytes {

// The file's bytes; nullopt when it is missing or unreadable.
std::optional<std::string> Read(const std::filesystem::path& file);

// Writes the bytes to a temporary file beside `file` and renames it over `file`, keeping the
// permission bits of an existing file. A symlink is followed and its target replaced. False,
// with nothing changed, when the folder is missing or the file or folder is not writable.
bool Replace(const std::filesystem::path& file, std::string_view bytes);

}  // namespace qorv::platform::file_bytes
