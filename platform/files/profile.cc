/*
 * Implements the private-profile calls on INI files given by Windows path. The bytes are parsed by
 * IniDocument in the ANSI code page, and a lookup falls back to the caller's default. A write
 * rebuilds the whole text and hands it to file_bytes::Replace.
 */
#include "platform/files/profile.h"

#include "platform/error.h"
#include "platform/files/file_bytes.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "platform/text/ini_document.h"
#include "platform/text/utf8.h"

namespace qorv::platform::profile {
namespace {

// buffer_size counts a terminating NUL, so at most buffer_size - 1 bytes remain: buffer 4 with
// "hello" gives "hel", and buffer 0 gives "".
std::string Cut(std::string_view text, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  return std::string(utf8::Head(text, buffer_size - 1));
}

// A path ToHost rejects is treated like a missing file.
std::optional<std::filesystem::path> HostFile(std::string_view file) {
  try {
    return winpath::ToHost(file);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::string> FileBytes(std::string_view file) {
  std::optional<std::filesystem::path> host = HostFile(file);
  return host ? file_bytes::Read(*host) : std::nullopt;
}

}  // namespace

std::string GetString(std::string_view section, std::string_view key,
                      std::string_view default_value, std::size_t buffer_size,
                      std::string_view file) {
  std::optional<std::string> bytes = FileBytes(file);
  // A missing or unreadable file still yields the default, cut to size.
  if (!bytes) return Cut(default_value, buffer_size);
  std::optional<std::string> value =
      IniDocument(*bytes, codepage::AnsiCodePage()).Find(section, key);
  return Cut(value ? *value : default_value, buffer_size);
}

std::vector<std::string> SectionNames(std::string_view file) {
  std::optional<std::string> bytes = FileBytes(file);
  if (!bytes) return {};
  return IniDocument(*bytes, codepage::AnsiCodePage()).SectionNames();
}

bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file) {
  // Checked before the file is touched, so an unstorable entry changes nothing.
  if (!IniDocument::CanStore(section, key, value)) return false;
  std::optional<std::filesystem::path> host = HostFile(file);
  if (!host) return false;
  std::error_code error;
  bool exists = std::filesystem::exists(*host, error);
  // A missing file starts from empty text and is created, while an existing file that cannot be
  // read stops the write.
  std::optional<std::string> bytes = exists ? file_bytes::Read(*host) : std::string();
  if (!bytes) return false;
  std::string edited = IniDocument(*bytes, codepage::AnsiCodePage()).With(section, key, value);
  return file_bytes::Replace(*host, edited);
}

}  // namespace qorv::platform::profile
