#pragma once

// text/: the text rules of Windows, without any file system: the ANSI and OEM code pages
// (MultiByteToWideChar, OemToCharBuff) through iconv, names and keys compared ignoring case
// as Windows compares them (textcase), UTF-8 counted in characters (utf8), and the INI
// document that the profile functions read and write (ini_document).

#include <string>
#include <string_view>

// The Windows 8-bit code pages, converted through iconv. The ANSI code page (default 1252,
// QORV_ACP) is used for file contents Windows writes; the OEM code page (default 850,
// QORV_OEMCP) for console output. 65001 is UTF-8.
namespace qorv::platform::codepage {

int AnsiCodePage();
int OemCodePage();

// Bytes in a code page to UTF-8. Every byte decodes to some character, as on Windows.
std::string ToUtf8(std::string_view bytes, int code_page);
// UTF-8 to a code page; characters the code page lacks become "?".
std::string FromUtf8(std::string_view utf8, int code_page);

inline std::string AnsiToUtf8(std::string_view bytes) { return ToUtf8(bytes, AnsiCodePage()); }
inline std::string Utf8ToAnsi(std::string_view utf8) { return FromUtf8(utf8, AnsiCodePage()); }
inline std::string OemToUtf8(std::string_view bytes) { return ToUtf8(bytes, OemCodePage()); }

}  // namespace qorv::platform::codepage
