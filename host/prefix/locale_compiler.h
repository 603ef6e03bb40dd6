#pragma once

namespace qorv::host {

// Compiles the locale that children of the prefix (QORV_PREFIX) run in, for the ANSI code
// page, into the prefix's locale folder with the machine's localedef, unless it is there
// already or needs no compiling. A locale compiled once is kept in the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache, then qorv-host/locale/<C library version>/) and copied from
// there. False when the machine has no charmap for the code page or localedef fails:
// children then run in the C locale.
bool CompileChildLocale();

}  // namespace qorv::host
