// The INI reader and writer on any bytes: the input's first five lines name a section, a key,
// a value and a second section and key; the rest is the file. In both the Windows ANSI code
// page and UTF-8 the written value must read back, the second key keep its value, and every
// other line its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/text/codepage.h"
#include "platform/text/ini_document.h"
#include "platform/text/textcase.h"
#include "tests/platform/text_files.h"

namespace {

using qorv::platform::profile::IniDocument;

struct Input {
  std::string section, key, value, other_section, other_key;
  std::string_view file;
};

bool TakeLine(std::string_view& rest, std::string& line) {
  std::size_t newline = rest.find('\n');
  if (newline == rest.npos) return false;
  line = rest.substr(0, newline);
  rest.remove_prefix(newline + 1);
  return true;
}

bool Split(std::string_view bytes, Input& input) {
  for (std::string* line :
       {&input.section, &input.key, &input.value, &input.other_section, &input.other_key}) {
    if (!TakeLine(bytes, *line)) return false;
  }
  input.file = bytes;
  return true;
}

// An edit replaces at most one line and adds at most a section line and a key line.
void CheckOtherLinesKept(std::string_view before, std::string_view after) {
  std::vector<std::string_view> old_lines = qorv::testing::FileLines(before);
  std::vector<std::string_view> new_lines = qorv::testing::FileLines(after);
  std::size_t head = 0;
  while (head < old_lines.size() && head < new_lines.size() && old_lines[head] == new_lines[head]) {
    ++head;
  }
  std::size_t tail = 0;
  while (tail < old_lines.size() - head && tail < new_lines.size() - head &&
         old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail]) {
    ++tail;
  }
  FUZZ_CHECK(old_lines.size() - head - tail <= 1);
  FUZZ_CHECK(new_lines.size() - head - tail <= 2);
}

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Values are read back with outer blanks and one pair of outer quotes removed.
std::string_view ReadBackForm(std::string_view value) {
  value = Trim(value);
  bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

bool SameName(std::string_view a, std::string_view b) {
  return qorv::platform::textcase::EqualIgnoringCase(Trim(a), Trim(b));
}

void Exercise(const Input& raw, int code_page) {
  // Names and values come from the file's own code page, so each can be stored exactly.
  auto text = [code_page](std::string_view bytes) {
    return qorv::platform::codepage::ToUtf8(bytes, code_page);
  };
  const std::string section = text(raw.section), key = text(raw.key), value = text(raw.value);
  const std::string other_section = text(raw.other_section), other_key = text(raw.other_key);

  const IniDocument before(raw.file, code_page);
  std::optional<std::string> other_before = before.Find(other_section, other_key);
  if (!IniDocument::CanStore(section, key, value)) return;

  const std::string edited = before.With(section, key, value);
  const IniDocument after(edited, code_page);
  FUZZ_CHECK(after.Find(section, key) == ReadBackForm(value));
  std::vector<std::string> sections = after.SectionNames();
  FUZZ_CHECK(std::any_of(sections.begin(), sections.end(),
                         [&](const std::string& name) { return SameName(name, section); }));
  if (!SameName(section, other_section) || !SameName(key, other_key)) {
    FUZZ_CHECK(after.Find(other_section, other_key) == other_before);
  }
  CheckOtherLinesKept(raw.file, edited);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input;
  if (!Split(std::string_view(reinterpret_cast<const char*>(data), size), input)) return 0;
  Exercise(input, 1252);
  Exercise(input, 65001);
  return 0;
}
