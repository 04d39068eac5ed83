#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/component.h"

namespace tavern {

// One line of the list an edit box shows under it.
struct Suggestion {
  std::string title;
  std::string address;
  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};

// A single-line edit box. Typed characters raise the window's character
// input event before they reach the box.
class EditBox : public Component {
 public:
  virtual std::string text() const = 0;
  // Replaces the whole text and hides the list of suggestions; raises no
  // character or text event.
  virtual void set_text(std::string_view text) = 0;
  // Takes the keyboard focus with the whole text selected.
  virtual void FocusAndSelectAll() = 0;
  // Shows `lines` in a list under the box (replacing a list shown), line
  // `chosen` marked (-1: none). While it shows, Down, Up and Esc are the
  // list's (OnSuggestionKey) and a click on a line raises OnSuggestionClicked.
  virtual void ShowSuggestions(const std::vector<Suggestion>& lines, int chosen) = 0;
  // Hides the list; the box hides it by itself when it loses the focus.
  virtual void HideSuggestions() = 0;
  // Whether the list shows.
  virtual bool SuggestionsShown() const = 0;
};

}  // namespace tavern
