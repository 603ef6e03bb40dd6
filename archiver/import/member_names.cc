#include "archiver/import/member_names.h"

#include <fcntl.h>
#include <stdio.h>

#include "platform/files/tree_walk.h"
#include "platform/files/winpath.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace qorv::carrovan {
namespace {

void Repair(int folder, const std::string& name) {
  if (platform::utf8::IsValid(name)) return;
  const std::string meant = platform::codepage::AnsiToUtf8(name);
  // A name that is taken stays with its owner; the entry keeps the name it came with.
  renameat2(folder, name.c_str(), folder, meant.c_str(), RENAME_NOREPLACE);
}

// Names are repaired as each folder is entered, before its entries are listed, so the walk
// descends into folders under their repaired names.
class NameRepair : public platform::tree_walk::Visitor {
 public:
  void EnterFolder(int folder) override {
    for (const std::string& name : platform::tree_walk::EntryNames(folder)) Repair(folder, name);
  }
};

}  // namespace

void RepairMemberNames(const std::string& staging_folder) {
  NameRepair repair;
  platform::tree_walk::Walk(platform::winpath::ToHost(staging_folder), repair);
}

}  // namespace qorv::carrovan
