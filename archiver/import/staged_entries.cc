/*
 * Walks a folder tree and deletes every entry the listing marks as special, descending only into
 * real folders.
 */
#include "archiver/import/staged_entries.h"

#include "platform/fileapi.h"

namespace qorv::carrovan {

namespace fileapi = platform::fileapi;

void RemoveSpecialEntries(const std::string& folder) {
  for (const fileapi::FoundFile& entry : fileapi::FindFiles(folder + "\\*")) {
    const std::string path = folder + "\\" + entry.name;
    if (entry.special) {
      fileapi::DeleteFile(path);
    } else if (entry.directory) {
      // A special entry is deleted before the folder test, so a special folder is never entered.
      RemoveSpecialEntries(path);
    }
  }
}

}  // namespace qorv::carrovan
