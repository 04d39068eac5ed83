/*
 * A modal GTK message dialog with one OK button, built from a MessageBoxRequest: its text with
 * carriage returns removed, its caption as title, and for error requests an error icon added by
 * hand.
 */
#include "gtk/message_box.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace tavern::gtk {

// "a\r\nb" becomes "a\nb"; a lone "\r" is dropped too, not turned into a line break.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

// Icons other than kError give MESSAGE_OTHER; with markup off, the text shows as written.
MessageBox::MessageBox(const MessageBoxRequest& request)
    : Gtk::MessageDialog(
          WithoutCarriageReturns(request.text), /*use_markup=*/false,
          request.icon == MessageIcon::kError ? Gtk::MESSAGE_ERROR : Gtk::MESSAGE_OTHER,
          Gtk::BUTTONS_OK, /*modal=*/true) {
  set_title(request.caption);
  set_position(Gtk::WIN_POS_CENTER);
  set_skip_taskbar_hint(false);
  // The texts are laid out with spaces; a font of even widths keeps their shape.
  if (auto* area = dynamic_cast<Gtk::Box*>(get_message_area())) {
    for (Gtk::Widget* child : area->get_children()) {
      if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
        Pango::AttrList attributes;
        Pango::FontDescription font("宋体 10.5");
        auto attribute = Pango::Attribute::create_attr_font_desc(font);
        attributes.insert(attribute);
        label->set_attributes(attributes);
        label->set_selectable(true);
        label->set_xalign(0.0f);
      }
    }
  }
  if (request.icon == MessageIcon::kError) {
    // GTK 3 message dialogs draw no icon of their own.
    if (auto* row = dynamic_cast<Gtk::Box*>(get_message_area()->get_parent())) {
      icon_.set_from_icon_name("dialog-error", Gtk::ICON_SIZE_DIALOG);
      icon_.set_valign(Gtk::ALIGN_START);
      row->pack_start(icon_, Gtk::PACK_SHRINK);
      // Packed into the message area's parent box, then moved first so it sits left of the text.
      row->reorder_child(icon_, 0);
      icon_.show();
    }
  }
}

}  // namespace tavern::gtk
