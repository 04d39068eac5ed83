/*
 * Builds every widget of one page dialog in its constructor. Each way of answering goes through
 * Give: 确定, 取消, Enter in the entry or on the check box, and Esc. Give reports to the answered
 * callback once and then clears it. The owner calls Focus after laying the shade over the page,
 * and on_box_key_press keeps Tab inside the box.
 */
#include "gtk/page/dialogs/page_dialog_box.h"

#include <gtkmm/cssprovider.h>

#include <utility>

namespace tavern::gtk {
namespace {

// These are the classes that Style attaches. The shade is translucent, so it dims the page while
// leaving it visible.
constexpr const char* kStyle =
    ".tavern-dialog-shade { background-color: rgba(0, 0, 0, 0.2); }"
    ".tavern-page-dialog { background-color: #f2f2f2; border: 1px solid #7a7a7a;"
    " padding: 12px 14px 10px 14px; }"
    ".tavern-page-dialog .tavern-dialog-caption { font-weight: bold; }";
// From the top of the page, where the member's eyes are.
constexpr int kTopMargin = 48;
// Stops a dialog with a short text from shrinking to the width of its buttons.
constexpr int kMinWidth = 360;
// Caps the caption and text widths, in characters.
constexpr int kTextChars = 56;
// Beyond this the text scrolls.
constexpr int kMaxTextHeight = 320;

// The provider is added to each widget's own style context, not to the screen, so these rules
// reach only the dialog's widgets.
void Style(Gtk::Widget& widget, const Glib::RefPtr<Gtk::CssProvider>& css, const char* name) {
  widget.get_style_context()->add_class(name);
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

bool IsEnter(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

}  // namespace

PageDialogBox::PageDialogBox(const Question& question, std::function<void(const Answer&)> answered)
    : kind_(question.kind),
      offer_stop_(question.offer_stop),
      answered_(std::move(answered)),
      box_(Gtk::ORIENTATION_VERTICAL, 10),
      stop_(kStopDialogsText),
      buttons_(Gtk::ORIENTATION_HORIZONTAL, 8),
      ok_("确定"),
      cancel_("取消") {
  // One provider is shared by the three styled widgets.
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  Style(shade_, css, "tavern-dialog-shade");
  Style(box_, css, "tavern-page-dialog");
  Style(caption_, css, "tavern-dialog-caption");

  box_.set_halign(Gtk::ALIGN_CENTER);
  box_.set_valign(Gtk::ALIGN_START);
  box_.set_margin_top(kTopMargin);
  // A height of -1 leaves the natural height in place.
  box_.set_size_request(kMinWidth, -1);

  // Plain text, never markup: the page's words are shown as they are.
  caption_.set_text(question.caption);
  caption_.set_xalign(0.0f);
  // A caption that is too long loses its middle, so both the start and the end of the site name
  // stay visible.
  caption_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  caption_.set_max_width_chars(kTextChars);
  box_.pack_start(caption_, Gtk::PACK_SHRINK);

  text_.set_text(question.text);
  text_.set_xalign(0.0f);
  text_.set_line_wrap(true);
  // A word wider than a line, such as a long address without spaces, is broken between characters
  // instead of overflowing.
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text_.set_max_width_chars(kTextChars);
  // The label asks for at least 28 characters of width and may grow up to 56.
  text_.set_width_chars(kTextChars / 2);
  // Selectable so the page's words can be copied; without focus, Tab and the initial focus pass
  // the label by.
  text_.set_selectable(true);
  text_.set_can_focus(false);
  // Clear of the scroll bar, which is laid over the text.
  text_.set_margin_end(10);
  // As the program's message boxes lay out their texts.
  Pango::AttrList attributes;
  auto font = Pango::Attribute::create_attr_font_desc(Pango::FontDescription("宋体 10.5"));
  attributes.insert(font);
  text_.set_attributes(attributes);
  // Wrapping handles the width, so the text never scrolls sideways. Because the natural height
  // propagates, a scroll bar appears only past kMaxTextHeight.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_can_focus(false);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_propagate_natural_width(true);
  scroller_.set_max_content_height(kMaxTextHeight);
  scroller_.add(text_);
  // An empty message shows no text area at all.
  if (!question.text.empty()) box_.pack_start(scroller_, Gtk::PACK_SHRINK);

  if (kind_ == Kind::kPrompt) {
    entry_.set_text(question.default_text);
    // Enter answers through signal_activate rather than through a window default, so the dialog
    // acts without any default widget.
    entry_.set_activates_default(false);
    // Enter in the entry answers 确定 with the entry's current text.
    entry_.signal_activate().connect([this] { Give(true); });
    box_.pack_start(entry_, Gtk::PACK_SHRINK);
  }
  // stop_ is always built but packed only when offered, which matches what stop_check returns.
  if (offer_stop_) box_.pack_start(stop_, Gtk::PACK_SHRINK);
  // Enter on the check box answers, as everywhere but on 取消; Space ticks it.
  stop_.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (!IsEnter(event->keyval)) return false;
        Give(true);
        return true;
      },
      /*after=*/false);

  buttons_.set_halign(Gtk::ALIGN_END);
  ok_.set_size_request(80, -1);
  cancel_.set_size_request(80, -1);
  ok_.signal_clicked().connect([this] { Give(true); });
  cancel_.signal_clicked().connect([this] { Give(false); });
  buttons_.pack_start(ok_, Gtk::PACK_SHRINK);
  // An alert packs only 确定.
  if (kind_ != Kind::kAlert) buttons_.pack_start(cancel_, Gtk::PACK_SHRINK);
  box_.pack_start(buttons_, Gtk::PACK_SHRINK);

  // Connected with after=false so the handler runs before the box's own key handler.
  box_.signal_key_press_event().connect(sigc::mem_fun(*this, &PageDialogBox::on_box_key_press),
                                        /*after=*/false);
  // The shade takes the page's clicks and wheel; the page waits.
  shade_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK);
  shade_.add(box_);
  shade_.show_all();

  // Assistive technologies hear an alert as an alert and other kinds as a dialog, with the caption
  // as the name and the text as the description.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(box_.gobj()));
  atk_object_set_role(accessible, kind_ == Kind::kAlert ? ATK_ROLE_ALERT : ATK_ROLE_DIALOG);
  atk_object_set_name(accessible, question.caption.c_str());
  atk_object_set_description(accessible, question.text.c_str());
  // A prompt's entry is named by the page's text, so its purpose is read out when it takes focus.
  if (kind_ == Kind::kPrompt) {
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(entry_.gobj())),
                        question.text.c_str());
  }
}

void PageDialogBox::Focus() {
  if (kind_ == Kind::kPrompt) {
    entry_.grab_focus();
    // The whole default text is selected, so typing replaces it.
    entry_.select_region(0, -1);
  } else {
    ok_.grab_focus();
  }
}

void PageDialogBox::Give(bool ok) {
  // answered_ is empty after the first answer, so a second Give, such as a click right after
  // Enter, does nothing.
  if (!answered_) return;
  Answer answer;
  answer.ok = ok;
  if (ok && kind_ == Kind::kPrompt) answer.text = entry_.get_text();
  // The check box counts only when it was offered.
  answer.stop_dialogs = offer_stop_ && stop_.get_active();
  // Once: the box may go inside the call.
  std::exchange(answered_, nullptr)(answer);
}

bool PageDialogBox::on_box_key_press(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Escape:
      // An alert has only 确定, so its Esc answers ok; for the other kinds Esc answers 取消.
      Give(kind_ == Kind::kAlert);
      return true;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: {
      // Round the box's controls: the page under it is not to be reached.
      const bool back = event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK);
      const Gtk::DirectionType direction = back ? Gtk::DIR_TAB_BACKWARD : Gtk::DIR_TAB_FORWARD;
      // child_focus returns false when focus would leave the box past its last control. Unsetting
      // the window's focus and moving again starts over from the first control (or the last one,
      // going back). Example: Tab on 取消 wraps to the entry, or to 确定.
      if (!box_.child_focus(direction)) {
        if (auto* window = dynamic_cast<Gtk::Window*>(box_.get_toplevel())) window->unset_focus();
        box_.child_focus(direction);
      }
      return true;
    }
    default:
      // Other keys go on to the focused control.
      return false;
  }
}

}  // namespace tavern::gtk
