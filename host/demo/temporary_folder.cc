/*
 * Makes a uniquely named folder with mkdtemp from the name start plus six X's, and on destruction
 * removes it recursively unless kept, ignoring removal errors.
 */
#include "host/demo/temporary_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace qorv::host {

TemporaryFolder::TemporaryFolder(std::string_view name_start) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(name_start) + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  if (!keep_) Remove();
}

void TemporaryFolder::Remove() const {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qorv::host
