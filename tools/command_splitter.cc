/*
 * Each bar appends the bytes up to and including it to pending_, moves that string out as a
 * command and clears it; whatever follows the last bar stays pending.
 */
#include "tools/command_splitter.h"

namespace qorv::tools {

std::vector<std::string> CommandSplitter::Feed(std::string_view bytes) {
  std::vector<std::string> commands;
  for (size_t end = bytes.find('|'); end != std::string_view::npos; end = bytes.find('|')) {
    pending_.append(bytes.substr(0, end + 1));
    commands.push_back(std::move(pending_));
    pending_.clear();
    bytes.remove_prefix(end + 1);
  }
  pending_.append(bytes);
  return commands;
}

}  // namespace qorv::tools
