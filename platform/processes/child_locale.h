#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The locale console programs run in. On Windows they run in the user's locale, whose
// character set is the ANSI code page, and see file names as characters. Here the text
// filters get a single-byte locale of that code page, compiled into the prefix, so that
// "tr -cd [:print:]" keeps an umlaut as the Windows tool does; every other program gets a
// UTF-8 locale, the character set of the names on our disk, so that the archives it writes
// carry standard names and the names it unpacks arrive as they were meant.
namespace qorv::platform::child_locale {

// The prefix's folder of compiled locales: <prefix>/locale.
std::filesystem::path LocaleFolder();

// The locale of a code page, e.g. "de_DE.CP1252", and the charmap it is compiled from,
// e.g. "CP1252". UTF-8 (65001) needs no compiling: "C.UTF-8".
std::string LocaleName(int code_page);
std::string CharmapName(int code_page);
// False for UTF-8, which every C library knows.
bool NeedsCompiling(int code_page);

// True for the programs that filter the text of ANSI files (tr, cat, sed), by the program
// file's name, ignoring case and an ".exe".
bool IsTextFilter(const std::filesystem::path& program);

// The entries the environment of a child running `program` gets. A text filter: LC_ALL with
// the locale of the ANSI code page, and LOCPATH when it lies in the prefix; LC_ALL=C when the
// prefix holds none. Any other program: LC_ALL=C.UTF-8.
std::vector<std::string> ChildEnvironmentEntries(const std::filesystem::path& program);

// The code page of the text a child running `program` writes, by its locale: the ANSI code
// page for a text filter, UTF-8 (65001) for any other program.
int OutputCodePage(const std::filesystem::path& program);

}  // namespace qorv::platform::child_locale
