#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/archiver/import/checksum_listing.h"
#include "tests/archiver/import/import_fixture.h"

namespace qorv::carrovan {

// An import watched from outside: a checksum listing of the whole prefix and of the decoy
// folder before and after shows that nothing changed but the files it was meant to place.
class GuardedImportTest : public ImportTest {
 public:
  // Stands for the user's documents folder, where music goes, in a placed file's path.
  static constexpr std::string_view kDocuments = "<documents>/";

 protected:
  GuardedImportTest();

  // Imports the archive, expecting exactly the files `placed` (relative to drive C:) to
  // change or appear, with the folders above them, and the messages in their order.
  void ImportAndExpect(const std::filesystem::path& archive, const std::vector<std::string>& placed,
                       const std::vector<std::string>& messages);

 private:
  static bool IsKeptAsItWas(const std::string& entry, const ChecksumListing& before,
                            const ChecksumListing& after);
  static void ExpectPlain(const std::filesystem::path& path, const std::string& name);
  std::filesystem::path Placed(const std::string& file) const;
  std::set<std::string> MayChange(const std::vector<std::string>& placed) const;
};

}  // namespace qorv::carrovan
