#pragma once

// What a call of WriteIniString must leave behind, checked from the
// outside: the file before and after, and what the reader finds in them.
// Shared by the writer's fuzz target and its property test.

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/ini_file.h"
#include "text/encoding.h"
#include "text/utf8.h"

namespace tavern::ini_check {

// A section and key to look up.
using NamePair = std::pair<std::string, std::string>;

inline std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsAsciiText(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

inline std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

inline std::string FoldedName(std::string_view name) {
  std::string folded(WithoutBlanks(name));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The value as the reader gives it back once the writer has put `value` in
// the file: up to a NUL byte, each run of CR and LF one space, blanks around
// it gone, and then one pair of matching quotes around it.
inline std::string ValueAsReadBack(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  std::string line;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool is_break = value[i] == '\r' || value[i] == '\n';
    const bool follows_break = i > 0 && (value[i - 1] == '\r' || value[i - 1] == '\n');
    if (!is_break) {
      line.push_back(value[i]);
    } else if (!follows_break) {
      line.push_back(' ');
    }
  }
  std::string_view trimmed = WithoutBlanks(line);
  if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
      trimmed.back() == trimmed.front()) {
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  }
  return std::string(trimmed);
}

// Whether the writer must take these names and this value: names that are
// not empty once blanks are gone, well-formed UTF-8 without line breaks or
// NUL bytes, a key without `=` that does not start like a section or a
// comment, and a value that is well-formed UTF-8 up to its first NUL.
inline bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  const auto name_ok = [](std::string_view name) {
    name = WithoutBlanks(name);
    return !name.empty() && IsValidUtf8(name) &&
           name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
  };
  const std::string_view bare_key = WithoutBlanks(key);
  return name_ok(section) && name_ok(key) && bare_key.find('=') == std::string_view::npos &&
         bare_key.front() != '[' && bare_key.front() != ';' &&
         IsValidUtf8(value.substr(0, value.find('\0')));
}

// One line of a file: its text and its ending (CR LF, LF, a lone CR, or
// nothing on a last line without one).
struct FileLine {
  std::string_view text;
  std::string_view ending;
  bool operator==(const FileLine&) const = default;
};

inline std::vector<FileLine> SplitLines(std::string_view bytes) {
  std::vector<FileLine> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t next = end;
    if (next < bytes.size()) next += bytes.substr(next, 2) == "\r\n" ? 2 : 1;
    lines.push_back({bytes.substr(pos, end - pos), bytes.substr(end, next - end)});
    pos = next;
  }
  return lines;
}

inline std::string_view FirstEnding(const std::vector<FileLine>& lines) {
  for (const FileLine& line : lines) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\r\n";
}

// How many lines at the start the two files share.
inline std::size_t FirstChangedLine(const std::vector<FileLine>& old_lines,
                                    const std::vector<FileLine>& new_lines) {
  std::size_t first = 0;
  while (first < old_lines.size() && first < new_lines.size() &&
         old_lines[first] == new_lines[first]) {
    ++first;
  }
  return first;
}

// Why the lines after a successful write are not the lines before with at
// most the value of one key changed, or one key line (and its section line)
// added; "" when they are.
inline std::string CheckLines(std::string_view before, std::string_view after) {
  if (before.starts_with(kUtf8Bom) != after.starts_with(kUtf8Bom)) {
    return "the byte-order mark came or went";
  }
  if (before.starts_with(kUtf8Bom)) {
    before.remove_prefix(kUtf8Bom.size());
    after.remove_prefix(kUtf8Bom.size());
  }
  const std::vector<FileLine> old_lines = SplitLines(before);
  const std::vector<FileLine> new_lines = SplitLines(after);
  const std::size_t first = FirstChangedLine(old_lines, new_lines);

  if (new_lines.size() == old_lines.size()) {
    if (first == old_lines.size()) return "";
    const FileLine& was = old_lines[first];
    const FileLine& is = new_lines[first];
    const std::size_t equals = was.text.find('=');
    if (equals == std::string_view::npos) return "a line without '=' changed";
    if (is.ending != was.ending) return "the ending of the key's line changed";
    if (!is.text.starts_with(was.text.substr(0, equals + 1))) {
      return "the key's line changed before its '='";
    }
    for (std::size_t i = first + 1; i < old_lines.size(); ++i) {
      if (old_lines[i] != new_lines[i]) return "more than one line changed";
    }
    return "";
  }

  if (new_lines.size() != old_lines.size() + 1 && new_lines.size() != old_lines.size() + 2) {
    return "lines were lost, or more than two were added";
  }
  const std::size_t added = new_lines.size() - old_lines.size();
  const std::string_view ending = FirstEnding(old_lines);
  // A last line without an ending gets one when lines go after it.
  const bool ending_given = first + 1 == old_lines.size() && old_lines[first].ending.empty() &&
                            new_lines[first].text == old_lines[first].text &&
                            new_lines[first].ending == ending;
  const std::size_t from = ending_given ? first + 1 : first;
  for (std::size_t i = from; i < old_lines.size(); ++i) {
    if (old_lines[i] != new_lines[i + added]) return "a line after the added ones changed";
  }
  if (added == 2 && from + added != new_lines.size()) {
    return "a new section was not put at the end";
  }
  // Where the file's lines end in a lone CR, a line added before one that
  // starts with LF ends in CR LF, so that the two do not join.
  const bool before_lf =
      from < old_lines.size() && old_lines[from].text.empty() && old_lines[from].ending == "\n";
  const std::string_view added_ending = ending == "\r" && before_lf ? "\r\n" : ending;
  for (std::size_t i = from; i < from + added; ++i) {
    const FileLine& line = new_lines[i];
    const bool last = i + 1 == new_lines.size();
    if (line.ending != ((ending_given && last) ? std::string_view() : added_ending)) {
      return "an added line does not end as the file's lines do";
    }
  }
  const FileLine& key_line = new_lines[from + added - 1];
  if (key_line.text.find('=') == std::string_view::npos) return "the added key line has no '='";
  if (added == 2 &&
      !(new_lines[from].text.starts_with('[') && new_lines[from].text.ends_with(']'))) {
    return "the added section line is not [name]";
  }
  return "";
}

// Why going from `before` to `after` changes how the file's other text
// reads; "" when it keeps it. A file reads as UTF-8 or GB18030 by its bytes:
// plain ASCII reads the same either way, so only a change of encoding with
// other text than ASCII in the lines that the write kept breaks the promise.
inline std::string CheckEncoding(std::string_view before, std::string_view after) {
  if (DetectFileEncoding(before) == DetectFileEncoding(after)) return "";
  const std::vector<FileLine> old_lines = SplitLines(before);
  const std::vector<FileLine> new_lines = SplitLines(after);
  const std::size_t first = FirstChangedLine(old_lines, new_lines);
  std::size_t last = 0;  // lines kept at the end
  while (last < old_lines.size() - first && last < new_lines.size() - first &&
         old_lines[old_lines.size() - 1 - last] == new_lines[new_lines.size() - 1 - last]) {
    ++last;
  }
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    const bool kept = i < first || i >= old_lines.size() - last;
    if (kept && !IsAsciiText(old_lines[i].text)) return "the file now reads in another encoding";
  }
  return "";
}

// Records a file and what the reader finds in it before a write, then
// checks the write's result against it. The file is alone in its directory.
class WriteCheck {
 public:
  // Reads the file at `path` (it may be missing) and the values of `probes`.
  WriteCheck(std::string path, std::vector<NamePair> probes)
      : path_(std::move(path)), before_(ReadWholeFile(path_)), probes_(std::move(probes)) {
    for (const auto& [section, key] : probes_) {
      probe_values_.push_back(ReadIniString(path_, section, key, INT_MAX));
    }
  }

  // The file before the write; nullopt when there was none.
  const std::optional<std::string>& before() const { return before_; }

  // Why the write of `value` to `section` and `key`, which gave `written`,
  // broke a promise of the writer; "" when it kept them all.
  std::string Check(std::string_view section, std::string_view key, std::string_view value,
                    bool written) const {
    const std::optional<std::string> after = ReadWholeFile(path_);
    if (std::string stray = StrayFiles(); !stray.empty()) return "left behind: " + stray;
    const bool writable = IsWritable(section, key, value);
    if (!written) {
      if (after != before_) return "gave false but changed the file";
      if (!writable) return "";
      const bool any_encoding = IsAsciiText(before_.value_or("")) && IsAsciiText(section) &&
                                IsAsciiText(key) && IsAsciiText(value);
      const bool utf8 = before_ && !IsAsciiText(*before_) &&
                        DetectFileEncoding(*before_) != FileEncoding::kGb18030;
      if (any_encoding || utf8) return "gave false for a text the file can hold";
      return "";
    }
    if (!writable) return "gave true for names or a value it must refuse";
    if (!after) return "gave true but there is no file";
    if (before_) {
      if (std::string lines = CheckLines(*before_, *after); !lines.empty()) return lines;
      if (std::string encoding = CheckEncoding(*before_, *after); !encoding.empty()) {
        return encoding;
      }
    } else if (std::string lines = CheckLines("", *after); !lines.empty()) {
      return lines;
    }
    const std::string read_back = ReadIniString(path_, section, key, INT_MAX);
    if (read_back != ValueAsReadBack(value)) return "reads back as '" + read_back + "'";
    const NamePair written_pair{FoldedName(section), FoldedName(key)};
    for (std::size_t i = 0; i < probes_.size(); ++i) {
      const auto& [probe_section, probe_key] = probes_[i];
      if (NamePair{FoldedName(probe_section), FoldedName(probe_key)} == written_pair) continue;
      if (ReadIniString(path_, probe_section, probe_key, INT_MAX) != probe_values_[i]) {
        return "the value of [" + probe_section + "] " + probe_key + " changed";
      }
    }
    return "";
  }

 private:
  // The names of the entries in the file's directory other than the file.
  std::string StrayFiles() const {
    const std::filesystem::path file(path_);
    std::string names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
      if (entry.path().filename() != file.filename())
        names += entry.path().filename().string() + " ";
    }
    return names;
  }

  std::string path_;
  std::optional<std::string> before_;
  std::vector<NamePair> probes_;
  std::vector<std::string> probe_values_;
};

}  // namespace tavern::ini_check
