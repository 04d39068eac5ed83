/*
 * Finds the no-store directive in a Cache-Control value. The value is split on commas outside
 * quotes, and each directive's name is compared ignoring case and surrounding blanks, with any
 * "=argument" cut off.
 */
#include "text/cache_control.h"

#include <cctype>

namespace tavern {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Both sides go through unsigned char before std::tolower, which is undefined for negative char
// values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool SaysNoStore(std::string_view cache_control) {
  // Directives are separated by commas; a quoted argument may hold commas of
  // its own (private="a, b"), which are no separators.
  bool quoted = false;
  std::size_t start = 0;
  // The extra pass at i == size closes the last directive, which has no comma after it.
  for (std::size_t i = 0; i <= cache_control.size(); ++i) {
    if (i < cache_control.size()) {
      if (cache_control[i] == '"') quoted = !quoted;
      if (quoted || cache_control[i] != ',') continue;
    }
    std::string_view directive = Trimmed(cache_control.substr(start, i - start));
    // Only the name before '=' is compared, so "no-store=1" still counts.
    if (const std::size_t equals = directive.find('='); equals != std::string_view::npos) {
      directive = Trimmed(directive.substr(0, equals));
    }
    if (EqualsIgnoringCase(directive, "no-store")) return true;
    start = i + 1;
  }
  return false;
}

}  // namespace tavern
