#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::host {

// One line of a host script: a keyword and words separated by blanks. Anything wrong with
// its words raises StatementError.
class Statement {
 public:
  explicit Statement(std::string line);

  // Word 0 is the keyword.
  const std::string& keyword() const { return words_.front(); }
  size_t size() const { return words_.size(); }
  const std::string& Word(size_t index) const;
  // A whole number from `min` to `max`.
  int32_t Number(size_t index, int64_t min, int64_t max) const;
  // Raises StatementError unless the statement has exactly `count` words after its keyword.
  void ExpectWords(size_t count) const;
  // The text after word `index - 1` and the one blank behind it, as written: it may hold
  // blanks and may be empty.
  std::string Rest(size_t index) const;

 private:
  std::string line_;
  std::vector<std::string> words_;
  std::vector<size_t> ends_;  // where each word ends in line_
};

}  // namespace qorv::host
