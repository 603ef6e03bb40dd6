/*
 * Splits a script line into blank-separated words. It keeps the line and each word's end, so the
 * rest of a line can be taken back with its inner blanks. Word 0 is the keyword, and the accessors
 * check counts and ranges, throwing a StatementError that names the keyword.
 */
#include "host/script/statement.h"

#include <algorithm>
#include <charconv>

#include "host/script/statement_error.h"

namespace qorv::host {
namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

Statement::Statement(std::string line) : line_(std::move(line)) {
  size_t begin = line_.find_first_not_of(kBlanks);
  while (begin != std::string::npos) {
    // For the last word find_first_of returns npos, and min clamps it to the line's length.
    const size_t end = std::min(line_.find_first_of(kBlanks, begin), line_.size());
    words_.push_back(line_.substr(begin, end - begin));
    ends_.push_back(end);
    begin = line_.find_first_not_of(kBlanks, end);
  }
  if (words_.empty()) throw StatementError("empty statement");
}

const std::string& Statement::Word(size_t index) const {
  if (index >= words_.size()) throw StatementError(keyword() + ": missing argument");
  return words_[index];
}

int32_t Statement::Number(size_t index, int64_t min, int64_t max) const {
  const std::string& word = Word(index);
  int64_t number = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  // The whole word must parse, so "12x" and "+5" fail, and Number(2, 0, 255) rejects "256".
  if (error != std::errc() || end != word.data() + word.size() || number < min || number > max) {
    throw StatementError(keyword() + ": " + word + " is not a number from " + std::to_string(min) +
                         " to " + std::to_string(max));
  }
  return static_cast<int32_t>(number);
}

void Statement::ExpectWords(size_t count) const {
  if (words_.size() != count + 1) {
    throw StatementError(keyword() + ": expected " + std::to_string(count) + " argument(s)");
  }
}

std::string Statement::Rest(size_t index) const {
  if (index == 0 || index > words_.size()) throw StatementError(keyword() + ": missing argument");
  // Starts one character past the end of word index-1, so Rest(1) of "echo  a b" is " a b" with
  // its extra blank. With no more words it returns an empty string.
  const size_t after = ends_[index - 1] + 1;
  return after < line_.size() ? line_.substr(after) : std::string();
}

}  // namespace qorv::host
