/*
 * Builds an edit box from a Gtk::Entry and a pop-up list of suggestions, reporting to the window's
 * handlers through the component context. Key presses reach on_entry_key_press_event before the
 * entry handles them. While the list shows, Down, Up and Esc go to OnSuggestionKey and stop there;
 * otherwise a typed character raises OnCharInput and the entry still inserts it. Text changes
 * raise OnTextChange except during set_text. ShowSuggestions rebuilds, selects, places and shows
 * the list; focus loss, unmap and set_text hide it.
 */
#include "gtk/components/edit_box_component.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <optional>

#include "gtk/components/accessible.h"

namespace tavern::gtk {
namespace {

// The most characters a line of the list shows before it is cut short.
constexpr int kLineCharacters = 60;

Gtk::Label* LineLabel(const std::string& text, bool dim) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_max_width_chars(kLineCharacters);
  if (dim) label->get_style_context()->add_class("dim-label");
  return label;
}

// Whether the pointer is over `window`, shown.
bool PointerIsOver(GtkWidget* window) {
  GdkWindow* shown = gtk_widget_get_visible(window) ? gtk_widget_get_window(window) : nullptr;
  if (shown == nullptr) return false;
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(shown)));
  int x = 0;
  int y = 0;
  gdk_window_get_device_position(shown, pointer, &x, &y, nullptr);
  // The position is relative to the window, so a 200-pixel-wide list counts x = 200 as outside.
  return x >= 0 && y >= 0 && x < gdk_window_get_width(shown) && y < gdk_window_get_height(shown);
}

// What a key pressed while the list shows does to it, if anything.
std::optional<SuggestionKey> SuggestionKeyOf(const GdkEventKey& event) {
  // Any Shift, Ctrl, Alt or similar modifier leaves the key to the entry; lock keys are outside
  // the default mask, so Caps Lock does not.
  if ((event.state & gtk_accelerator_get_default_mod_mask()) != 0) return std::nullopt;
  switch (event.keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return SuggestionKey::kDown;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return SuggestionKey::kUp;
    case GDK_KEY_Escape:
      return SuggestionKey::kEscape;
    default:
      return std::nullopt;
  }
}

}  // namespace

int TypedCharacter(const GdkEventKey& event) {
  if (event.keyval == GDK_KEY_Return || event.keyval == GDK_KEY_KP_Enter) return kEnterCharacter;
  // Shortcuts (Ctrl+C, Alt+letter) type nothing.
  if ((event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return 0;
  // Keys with no Unicode character, such as arrows or function keys, map to 0 and so raise
  // nothing.
  return static_cast<int>(gdk_keyval_to_unicode(event.keyval));
}

EditBoxComponent::EditBoxComponent(ClientArea& area, const ComponentDefinition& definition,
                                   ComponentContext context)
    : Placed(area, definition.place, definition.dock, definition.visible),
      context_(std::move(context)) {
  entry_.set_text(definition.text);
  entry_.set_width_chars(1);
  entry_.set_can_focus(true);
  entry_.set_activates_default(false);
  entry_.get_style_context()->add_class("tavern-edit-box");
  SetAccessibleName(GTK_WIDGET(entry_.gobj()), definition.accessible_name);
  // Connected before the default handler so the component sees each key before the entry inserts
  // it.
  entry_.signal_key_press_event().connect(
      sigc::mem_fun(*this, &EditBoxComponent::on_entry_key_press_event), /*after=*/false);
  entry_.signal_changed().connect([this] {
    if (setting_text_) return;
    context_.Raise([&](WindowEvents& events) { events.OnTextChange(context_.name); });
  });
  entry_.signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        // Where keys follow the pointer (no window manager), the entry
        // loses the focus as the pointer goes to the list to click it.
        if (!PointerIsOver(GTK_WIDGET(suggestion_window_.gobj()))) HideSuggestions();
        return false;
      },
      /*after=*/false);
  entry_.signal_unmap().connect([this] { HideSuggestions(); });
  suggestion_window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
  suggestion_window_.set_accept_focus(false);
  suggestion_list_.set_selection_mode(Gtk::SELECTION_SINGLE);
  suggestion_list_.set_activate_on_single_click(true);
  suggestion_list_.set_can_focus(false);
  suggestion_list_.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
    const int index = row->get_index();
    context_.Raise([&](WindowEvents& events) { events.OnSuggestionClicked(context_.name, index); });
  });
  suggestion_window_.add(suggestion_list_);
  placement_.Attach(GTK_WIDGET(entry_.gobj()));
}

EditBoxComponent::~EditBoxComponent() { placement_.Detach(); }

std::string EditBoxComponent::text() const { return entry_.get_text(); }

void EditBoxComponent::set_text(std::string_view text) {
  HideSuggestions();
  // The entry emits changed synchronously inside set_text, so the flag keeps a change made by the
  // program from raising OnTextChange.
  setting_text_ = true;
  entry_.set_text(std::string(text));
  setting_text_ = false;
}

void EditBoxComponent::FocusAndSelectAll() {
  entry_.grab_focus();
  entry_.select_region(0, -1);
}

void EditBoxComponent::ShowSuggestions(const std::vector<Suggestion>& lines, int chosen) {
  // Destroying each row drops the old suggestions; each Suggestion then becomes one row with its
  // title over its dimmed address.
  for (Gtk::Widget* row : suggestion_list_.get_children()) gtk_widget_destroy(row->gobj());
  for (const Suggestion& line : lines) {
    auto* lines_box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 1);
    lines_box->set_border_width(3);
    lines_box->pack_start(*LineLabel(line.title, /*dim=*/false));
    lines_box->pack_start(*LineLabel(line.address, /*dim=*/true));
    suggestion_list_.append(*lines_box);
  }
  // A negative chosen, or one past the last row, leaves no row selected: chosen 5 with 3 lines
  // unselects all.
  if (Gtk::ListBoxRow* row = chosen >= 0 ? suggestion_list_.get_row_at_index(chosen) : nullptr) {
    suggestion_list_.select_row(*row);
  } else {
    suggestion_list_.unselect_all();
  }
  PlaceSuggestions();
  suggestion_window_.show_all();
}

void EditBoxComponent::HideSuggestions() { suggestion_window_.hide(); }

bool EditBoxComponent::SuggestionsShown() const { return suggestion_window_.get_visible(); }

void EditBoxComponent::PlaceSuggestions() {
  auto* toplevel = dynamic_cast<Gtk::Window*>(entry_.get_toplevel());
  // Before the toplevel is realized it has no GdkWindow to give an origin, so the list keeps
  // whatever position it had.
  if (toplevel == nullptr || !toplevel->get_realized()) return;
  int x = 0;
  int y = 0;
  // The entry's bottom-left corner in toplevel coordinates, then offset by the toplevel's screen
  // origin: an entry at (10, 40), 24 high, in a window at (100, 200) puts the list at (110, 264).
  entry_.translate_coordinates(*toplevel, 0, entry_.get_allocated_height(), x, y);
  int origin_x = 0;
  int origin_y = 0;
  toplevel->get_window()->get_origin(origin_x, origin_y);
  suggestion_window_.set_transient_for(*toplevel);
  suggestion_window_.set_size_request(entry_.get_allocated_width(), -1);
  // A height of 1 lets the window shrink back to what its rows need, while the size request holds
  // its width to the entry's.
  suggestion_window_.resize(entry_.get_allocated_width(), 1);
  suggestion_window_.move(origin_x + x, origin_y + y);
}

bool EditBoxComponent::on_entry_key_press_event(GdkEventKey* event) {
  if (SuggestionsShown()) {
    if (const std::optional<SuggestionKey> key = SuggestionKeyOf(*event)) {
      context_.Raise([&](WindowEvents& events) { events.OnSuggestionKey(context_.name, *key); });
      // True consumes the key so the entry does not also move its cursor or act on Esc.
      return true;
    }
  }
  const int character = TypedCharacter(*event);
  if (character != 0) {
    context_.Raise([&](WindowEvents& events) { events.OnCharInput(context_.name, character); });
  }
  return false;
}

}  // namespace tavern::gtk
