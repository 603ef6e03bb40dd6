#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv::tools {

// Cuts a byte stream into commands at each "|", however the stream arrives in pieces.
class CommandSplitter {
 public:
  // The commands that `bytes` completes, each with its "|"; the rest waits for more.
  std::vector<std::string> Feed(std::string_view bytes);
  // Bytes of a command not yet ended by "|".
  const std::string& pending() const { return pending_; }

 private:
  std::string pending_;
};

}  // namespace qorv::tools
