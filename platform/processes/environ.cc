/*
 * Answers Windows environment variables and special folders from fixed Windows-form defaults, each
 * of which a QORV_-prefixed variable of the process environment can replace. GetVariable finds its
 * entry by case-insensitive name in a table of names paired with value functions. SpecialFolder
 * picks a default by CSIDL. The user folders build on the Linux user name unless QORV_USERNAME
 * replaces it.
 */
#include "platform/processes/environ.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "platform/text/textcase.h"

namespace qorv::platform::environ {
namespace {

std::optional<std::string> Override(const std::string& qorv_name) {
  const char* value = std::getenv(qorv_name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

std::string LinuxUserName() {
  // Falls back to "user" when the passwd database has no entry for the real user id.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr) return entry->pw_name;
  return "user";
}

std::string UserName() { return Override("QORV_USERNAME").value_or(LinuxUserName()); }

std::string UserFolder() { return "C:\\users\\" + UserName(); }

struct Variable {
  std::string_view name;
  std::string (*value)();
};

const std::array<Variable, 4> kVariables{{
    {"TEMP", [] { return std::string("C:\\windows\\temp"); }},
    {"SystemDrive", [] { return std::string("C:"); }},
    {"ALLUSERSPROFILE", [] { return std::string("C:\\ProgramData"); }},
    {"USERNAME", LinuxUserName},
}};

std::string DefaultSpecialFolder(int csidl) {
  switch (csidl) {
    case kCsidlPersonal:
      return UserFolder() + "\\Documents";
    case kCsidlAppData:
      return UserFolder() + "\\AppData\\Roaming";
    case kCsidlCommonAppData:
      return "C:\\ProgramData";
    default:
      return {};
  }
}

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string GetVariable(std::string_view name) {
  for (const Variable& variable : kVariables) {
    if (!textcase::EqualIgnoringCase(variable.name, name)) continue;
    // The override's name is built from the table's spelling, not the caller's, so asking for
    // "temp" reads QORV_TEMP.
    return Override("QORV_" + Upper(variable.name)).value_or(variable.value());
  }
  return {};
}

std::string SpecialFolder(int csidl) {
  return Override("QORV_CSIDL_" + std::to_string(csidl)).value_or(DefaultSpecialFolder(csidl));
}

}  // namespace qorv::platform::environ
