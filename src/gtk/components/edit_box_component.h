#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/window.h>

#include <string>
#include <string_view>
#include <vector>

#include "components/edit_box.h"
#include "components/window_definition.h"
#include "gtk/components/component_context.h"
#include "gtk/placement/placed.h"

namespace tavern::gtk {

// A single-line edit box. Each typed character raises OnCharInput before the
// entry takes it (Enter as 13); the entry then takes it as usual, and a
// change of its text by the member raises OnTextChange. Its list of
// suggestions is a pop-up window under it, which never takes the focus: the
// entry keeps the keys, and hands Down, Up and Esc to the list's handler
// while it shows.
class EditBoxComponent : public Placed<EditBox> {
 public:
  EditBoxComponent(ClientArea& area, const ComponentDefinition& definition,
                   ComponentContext context);
  ~EditBoxComponent() override;

  std::string text() const override;
  void set_text(std::string_view text) override;
  void FocusAndSelectAll() override;
  void ShowSuggestions(const std::vector<Suggestion>& lines, int chosen) override;
  void HideSuggestions() override;
  bool SuggestionsShown() const override;

  Gtk::Entry& entry() { return entry_; }
  // The list's pop-up window and its rows, one a suggestion.
  Gtk::Window& suggestion_window() { return suggestion_window_; }
  Gtk::ListBox& suggestion_list() { return suggestion_list_; }

 private:
  bool on_entry_key_press_event(GdkEventKey* event);
  // Puts the list's window under the entry, as wide as it.
  void PlaceSuggestions();

  ComponentContext context_;
  Gtk::Entry entry_;
  // True while set_text changes the text: no event then.
  bool setting_text_ = false;
  Gtk::Window suggestion_window_{Gtk::WINDOW_POPUP};
  Gtk::ListBox suggestion_list_;
};

// The character a key press types, as the character-input event numbers it
// (Enter 13, others their Unicode code point); 0 when the key types none.
int TypedCharacter(const GdkEventKey& event);

}  // namespace tavern::gtk
