/*
 * Builds a child process's locale entries from the ANSI code page. Only a page other than UTF-8
 * depends on a compiled locale folder under the prefix, and that folder is checked anew on each
 * call.
 */
#include "platform/child_locale.h"

#include "platform/codepage.h"
#include "platform/winpath.h"

namespace qorv::platform::child_locale {
namespace {

constexpr int kUtf8 = 65001;

}  // namespace

std::filesystem::path LocaleFolder() { return winpath::Prefix() / "locale"; }

std::string CharmapName(int code_page) { return "CP" + std::to_string(code_page); }

bool NeedsCompiling(int code_page) { return code_page != kUtf8; }

std::string LocaleName(int code_page) {
  if (!NeedsCompiling(code_page)) return "C.UTF-8";
  return "de_DE." + CharmapName(code_page);
}

std::vector<std::string> ChildEnvironmentEntries() {
  const int code_page = codepage::AnsiCodePage();
  const std::string name = LocaleName(code_page);
  if (!NeedsCompiling(code_page)) return {"LC_ALL=" + name};
  std::error_code ignored;
  // For code page 1252 without <prefix>/locale/de_DE.CP1252, a missing folder or a failed check
  // gives LC_ALL=C alone.
  if (!std::filesystem::is_directory(LocaleFolder() / name, ignored)) return {"LC_ALL=C"};
  return {"LC_ALL=" + name, "LOCPATH=" + LocaleFolder().string()};
}

}  // namespace qorv::platform::child_locale
