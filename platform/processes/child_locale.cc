/*
 * Chooses the locale a child runs in by its program. ChildEnvironmentEntries and OutputCodePage
 * both branch on IsTextFilter, so the locale a child is given and the code page its output is read
 * in stay in step.
 */
#include "platform/processes/child_locale.h"

#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "platform/text/textcase.h"

namespace qorv::platform::child_locale {
namespace {

constexpr int kUtf8 = 65001;

std::vector<std::string> AnsiCodePageEntries() {
  const int code_page = codepage::AnsiCodePage();
  const std::string name = LocaleName(code_page);
  if (!NeedsCompiling(code_page)) return {"LC_ALL=" + name};
  std::error_code ignored;
  // A locale other than UTF-8 must exist compiled under the prefix; without its folder the child
  // gets LC_ALL=C instead of naming a locale that is not there.
  if (!std::filesystem::is_directory(LocaleFolder() / name, ignored)) return {"LC_ALL=C"};
  return {"LC_ALL=" + name, "LOCPATH=" + LocaleFolder().string()};
}

}  // namespace

std::filesystem::path LocaleFolder() { return winpath::Prefix() / "locale"; }

std::string CharmapName(int code_page) { return "CP" + std::to_string(code_page); }

bool NeedsCompiling(int code_page) { return code_page != kUtf8; }

std::string LocaleName(int code_page) {
  if (!NeedsCompiling(code_page)) return "C.UTF-8";
  return "de_DE." + CharmapName(code_page);
}

bool IsTextFilter(const std::filesystem::path& program) {
  std::string name = program.filename().string();
  // Only a name longer than four characters loses its ".exe", so "TR.EXE" becomes "TR" and matches
  // "tr", while a name that is just ".exe" stays as it is.
  if (name.size() > 4 && textcase::EqualIgnoringCase(name.substr(name.size() - 4), ".exe")) {
    name.resize(name.size() - 4);
  }
  for (std::string_view filter : {"tr", "cat", "sed"}) {
    if (textcase::EqualIgnoringCase(name, filter)) return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironmentEntries(const std::filesystem::path& program) {
  if (IsTextFilter(program)) return AnsiCodePageEntries();
  return {"LC_ALL=" + LocaleName(kUtf8)};
}

int OutputCodePage(const std::filesystem::path& program) {
  return IsTextFilter(program) ? codepage::AnsiCodePage() : kUtf8;
}

}  // namespace qorv::platform::child_locale
