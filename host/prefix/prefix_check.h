#pragma once

#include <string>
#include <string_view>

// Whether the prefix that QORV_PREFIX names can serve this host. Each problem comes back as
// a message that says how to mend it, "" when there is none.
namespace qorv::host {

// Notes in the prefix which kind of build (with or without the sanitizers) installed its
// programs: a plug-in of one kind cannot be loaded into a host of the other.
void RecordBuildKind();

// The prefix has not been laid out.
std::string PrefixProblem();

// Plugins\<name>.dll is not installed (the message names the plug-ins that are), or was
// installed by the other kind of build.
std::string PluginProblem(std::string_view name);

}  // namespace qorv::host
