#pragma once

namespace qorv::com {

// The author every plug-in of this project names in its module description.
inline constexpr const char* kModuleAuthor = "Quorvane plug-ins on Linux project";

}  // namespace qorv::com
