/*
 * Builds the list of spelling languages from en_US plus the first plain locale name that has a
 * hunspell dictionary, and turns the engine's spell checking on for a context with that list.
 */
#include "gtk/page/processes/spelling.h"

#include <glib.h>

#include <algorithm>

namespace tavern::gtk {
namespace {

constexpr const char* kEnglish = "en_US";

// Where Debian's hunspell dictionaries, which the engine's spell checker
// reads, are installed.
bool HasDictionary(const std::string& language) {
  return g_file_test(("/usr/share/hunspell/" + language + ".dic").c_str(), G_FILE_TEST_EXISTS);
}

}  // namespace

std::vector<std::string> SpellingLanguages() {
  std::vector<std::string> languages{kEnglish};
  // Only the first name that is not skipped is looked at. With "de_DE.UTF-8", "de_DE", "de", "C",
  // the loop reaches "de_DE"; if it has no dictionary, the loop ends and "de" is never tried.
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    // "zh_CN.UTF-8", "zh_CN", "zh", "C": the first plain ll_CC or ll.
    std::string language = *name;
    if (language.find_first_of(".@") != std::string::npos || language == "C" ||
        language == "POSIX") {
      continue;
    }
    // An en_US locale is not added a second time.
    if (std::find(languages.begin(), languages.end(), language) == languages.end() &&
        HasDictionary(language)) {
      languages.push_back(language);
    }
    break;
  }
  return languages;
}

void CheckSpelling(WebKitWebContext* context) {
  const std::vector<std::string> languages = SpellingLanguages();
  std::vector<const gchar*> names;
  for (const std::string& language : languages) names.push_back(language.c_str());
  // The engine takes a null-ended array; its pointers stay valid because `languages` outlives the
  // call below.
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace tavern::gtk
