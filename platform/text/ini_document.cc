/*
 * Reads and edits INI bytes line by line without building a tree. NextLine splits at LF and drops
 * a CR before it, and Parse classifies a line as blank, section, key or other; comments count as
 * other. Locate walks the lines to find the asked-for section and key. Find and SectionNames
 * decode what they read into UTF-8. With copies the untouched bytes around the one line it writes,
 * encoding names and value into the document's code page.
 */
#include "platform/text/ini_document.h"

#include "platform/text/codepage.h"
#include "platform/text/textcase.h"
#include "platform/text/utf8.h"

namespace qorv::platform::profile {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kUtf8 = 65001;

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  // A line of blanks only gives an empty view.
  if (first == text.npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view Unquote(std::string_view value) {
  // At least two characters are required, so a lone quote is not both ends; the two ends must
  // match: 'a' unquotes, "a' stays.
  bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front();
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// One line of the file: `text` without its line break, `next` the offset after it.
struct Line {
  std::string_view text;
  std::size_t begin = 0;
  std::size_t next = 0;
  bool has_break = false;
};

bool NextLine(std::string_view bytes, std::size_t offset, Line& line) {
  if (offset >= bytes.size()) return false;
  std::size_t newline = bytes.find('\n', offset);
  std::size_t end = newline == bytes.npos ? bytes.size() : newline;
  line.begin = offset;
  line.next = newline == bytes.npos ? bytes.size() : newline + 1;
  line.has_break = newline != bytes.npos;
  // A CR just before the line's end is dropped from the text but stays within begin..next, so
  // rewriting other lines keeps it; "a\r\n" gives the text "a".
  if (end > offset && bytes[end - 1] == '\r') --end;
  line.text = bytes.substr(offset, end - offset);
  return true;
}

enum class Kind { kOther, kBlank, kSection, kKey };

// A section line names its section; a key line its key and where its value starts.
struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;
  std::size_t value_offset = 0;  // within the line
};

Parsed ParseSection(std::string_view text, std::size_t open) {
  std::size_t close = text.find(']', open);
  std::size_t end = close == text.npos ? text.size() : close;
  // An unclosed bracket takes the rest of the line as the name: "[abc" names "abc".
  return {Kind::kSection, Trim(text.substr(open + 1, end - open - 1)), 0};
}

Parsed ParseKey(std::string_view text, std::size_t equals) {
  // Blanks after '=' are skipped; when nothing follows, the offset is the line length, so the
  // value is empty.
  std::size_t value = text.find_first_not_of(kBlanks, equals + 1);
  return {Kind::kKey, Trim(text.substr(0, equals)), value == text.npos ? text.size() : value};
}

Parsed Parse(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == text.npos) return {Kind::kBlank, {}, 0};
  // Comment lines come back as kOther, not blank, so they count as filled lines of a section.
  if (text[first] == ';') return {};
  if (text[first] == '[') return ParseSection(text, first);
  // The first '=' splits the line, so a value may hold '=': "a=b=c" has key "a" and value "b=c".
  std::size_t equals = text.find('=');
  return equals == text.npos ? Parsed{} : ParseKey(text, equals);
}

// What ends the last line of `text` when a line is added after it; a lone CR at the end gets
// its LF, so that line reads as before.
std::string_view LineBreakToEnd(std::string_view text) {
  if (text.empty() || text.ends_with('\n')) return {};
  // "x\r" gets "\n", "x" gets CR LF, and "x\n" gets nothing.
  return text.ends_with('\r') ? "\n" : kLineEnd;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of(kLineEnd) != text.npos; }

}  // namespace

// The mark is set aside, so offsets in bytes_ start after it and With writes it back first; both
// views point into the caller's bytes.
IniDocument::IniDocument(std::string_view bytes, int code_page)
    : mark_(bytes.starts_with(kUtf8Mark) ? kUtf8Mark : std::string_view()),
      bytes_(bytes.substr(mark_.size())),
      code_page_(mark_.empty() ? code_page : kUtf8) {}

bool IniDocument::CanStore(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // A ']' would end the section name early and an '=' would move the key's split, so either would
  // read back differently.
  if (section.find(']') != section.npos || key.find('=') != key.npos) return false;
  std::size_t key_start = key.find_first_not_of(kBlanks);
  // A key of blanks only, or one starting with ';' or '[' after blanks, would read back as a
  // blank, comment or section line.
  return key_start != key.npos && key[key_start] != ';' && key[key_start] != '[';
}

// Where the key's line is, or where a new key line goes.
struct IniDocument::Placement {
  bool section_found = false;
  std::optional<Line> key_line;
  std::optional<Parsed> key;
  // Always set when section_found, since the section's own line is non-blank.
  Line last_filled;  // the section's last non-blank line
};

// A name is read without its outer blanks, so it is also looked for and written without them.
bool IniDocument::SameName(std::string_view stored, std::string_view wanted) const {
  wanted = Trim(wanted);
  // ASCII names are compared as stored, without building a code-page table.
  if (utf8::IsAscii(stored)) return textcase::EqualIgnoringCase(stored, wanted);
  return textcase::EqualIgnoringCase(codepage::ToUtf8(stored, code_page_), wanted);
}

std::string IniDocument::Encode(std::string_view utf8) const {
  return codepage::FromUtf8(utf8, code_page_);
}

IniDocument::Placement IniDocument::Locate(std::string_view section, std::string_view key) const {
  Placement placement;
  bool inside = false;
  Line line;
  for (std::size_t offset = 0; NextLine(bytes_, offset, line); offset = line.next) {
    Parsed parsed = Parse(line.text);
    if (parsed.kind == Kind::kSection) {
      // The next section header ends the search, so keys past the found section never match.
      if (inside) break;
      // A section that matches after the first one never counts, so the first duplicate wins.
      inside = !placement.section_found && SameName(parsed.name, section);
      placement.section_found = inside;
    }
    if (!inside) continue;
    // Comments count as filled, so a new key goes after a trailing comment but before trailing
    // blank lines.
    if (parsed.kind != Kind::kBlank) placement.last_filled = line;
    // The first matching key stops the walk, so later duplicates are never seen.
    if (parsed.kind == Kind::kKey && SameName(parsed.name, key)) {
      placement.key_line = line;
      placement.key = parsed;
      break;
    }
  }
  return placement;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  Placement placement = Locate(section, key);
  if (!placement.key_line) return std::nullopt;
  std::string_view value = placement.key_line->text.substr(placement.key->value_offset);
  // Trimmed before unquoting: `  "a b"  ` gives `a b`.
  return codepage::ToUtf8(Unquote(Trim(value)), code_page_);
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  Line line;
  for (std::size_t offset = 0; NextLine(bytes_, offset, line); offset = line.next) {
    Parsed parsed = Parse(line.text);
    if (parsed.kind == Kind::kSection) names.push_back(codepage::ToUtf8(parsed.name, code_page_));
  }
  return names;
}

std::string IniDocument::With(std::string_view section, std::string_view key,
                              std::string_view value) const {
  Placement placement = Locate(section, key);
  std::string edited(mark_);
  edited.reserve(mark_.size() + bytes_.size() + key.size() + value.size() + section.size() + 8);
  if (placement.key_line) {
    const Line& line = *placement.key_line;
    // Keeps the key and the blanks after '=': for "Key = old", the text "Key = " stays.
    edited.append(bytes_.substr(0, line.begin + placement.key->value_offset));
    // The old line break, LF or CR LF, becomes CR LF; the rest of the file is copied unchanged.
    edited.append(Encode(value)).append(kLineEnd);
    edited.append(bytes_.substr(line.next));
    return edited;
  }
  // Blank lines after the section's last filled line stay after the new key; with no such section,
  // the key goes at the end of the file.
  std::size_t insert_at = placement.section_found ? placement.last_filled.next : bytes_.size();
  edited.append(bytes_.substr(0, insert_at));
  // Ends the previous line, so the inserted line starts on a line of its own.
  edited.append(LineBreakToEnd(bytes_.substr(0, insert_at)));
  // Names are written trimmed, matching how SameName compares them.
  if (!placement.section_found) edited.append("[").append(Encode(Trim(section))).append("]\r\n");
  edited.append(Encode(Trim(key))).append("=").append(Encode(value)).append(kLineEnd);
  edited.append(bytes_.substr(insert_at));
  return edited;
}

}  // namespace qorv::platform::profile
