#pragma once

#include <string>
#include <string_view>

// The Windows environment as the plug-ins see it, in Windows form. Every answer can be
// overridden by a QORV_-prefixed variable of the process environment (QORV_TEMP,
// QORV_CSIDL_26, ...); the Linux environment's own TEMP never leaks in.
namespace qorv::platform::environ {

// Special folder identifiers in use.
constexpr int kCsidlPersonal = 5;        // C:\users\<user>\Documents
constexpr int kCsidlAppData = 26;        // C:\users\<user>\AppData\Roaming
constexpr int kCsidlCommonAppData = 35;  // C:\ProgramData

// TEMP (C:\windows\temp), SystemDrive (C:), ALLUSERSPROFILE (C:\ProgramData),
// USERNAME (the Linux user's name); names compare ignoring case. Unknown names give "".
std::string GetVariable(std::string_view name);

// The folder of a special folder identifier without trailing backslash; "" for an
// identifier this platform does not know.
std::string SpecialFolder(int csidl);

}  // namespace qorv::platform::environ
