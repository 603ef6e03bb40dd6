#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The locale console programs run in. On Windows they run in the user's locale, whose
// character set is the ANSI code page; here a single-byte locale of that code page is
// compiled into the prefix, so that "tr -cd [:print:]" keeps an umlaut as the Windows tool
// does.
namespace qorv::platform::child_locale {

// The prefix's folder of compiled locales: <prefix>/locale.
std::filesystem::path LocaleFolder();

// The locale of a code page, e.g. "de_DE.CP1252", and the charmap it is compiled from,
// e.g. "CP1252". UTF-8 (65001) needs no compiling: "C.UTF-8".
std::string LocaleName(int code_page);
std::string CharmapName(int code_page);
// False for UTF-8, which every C library knows.
bool NeedsCompiling(int code_page);

// The entries a child's environment gets for the ANSI code page: LC_ALL with the matching
// locale, and LOCPATH when it lies in the prefix; LC_ALL=C when the prefix holds none.
std::vector<std::string> ChildEnvironmentEntries();

}  // namespace qorv::platform::child_locale
