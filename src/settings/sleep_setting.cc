/*
 * Reads the sleep minutes from config.ini, the user's file taking precedence when it holds the
 * key, and turns the text into a whole number no larger than a week.
 */
#include "settings/sleep_setting.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "settings/config_file.h"
#include "storage/ini_file.h"
#include "text/trim.h"

namespace tavern {
namespace {

std::optional<int> Minutes(const std::string& text) {
  const std::string_view digits = TrimSpaces(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // After trimming, " 16" gives 16, "1.5" and "-3" give none, and "20000" or a number too large to
  // parse gives 10080.
  if (digits.empty() || digits[0] == '-' || error == std::errc::invalid_argument ||
      end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  if (error == std::errc::result_out_of_range) return kLongestSleepMinutes;
  return static_cast<int>(std::min<long long>(value, kLongestSleepMinutes));
}

}  // namespace

int ReadSleepMinutes(WindowPlatform& platform) {
  std::optional<std::string> text =
      FindIniString(UserConfigPath(platform), kSleepSection, kSleepKey);
  // ReadIniString gives a string, so text is set before it is dereferenced.
  if (!text) text = ReadIniString(ConfigPath(platform), kSleepSection, kSleepKey);
  return Minutes(*text).value_or(kDefaultSleepMinutes);
}

}  // namespace tavern
