/*
 * Builds a status bar as a horizontal box of sunken framed labels, one per part of the definition,
 * plus a notice frame packed at the right end on the first SetNotice. Each part keeps its full
 * text while its label shows only the prefix that ShownStart cuts, so PartText returns what was
 * set rather than what is drawn.
 */
#include "gtk/components/status_bar_component.h"

#include "gtk/components/accessible.h"
#include "text/utf8.h"

namespace tavern::gtk {
namespace {

// More characters than the widest part shows at the smallest font.
constexpr std::size_t kShownCharacters = 400;

// Walks whole UTF-8 characters with CharLengthAt and stops after kShownCharacters of them or at
// the end of the text; a 1000-character text gives its first 400 characters, a 10-character text
// comes back whole.
std::string_view ShownStart(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size() && count < kShownCharacters; ++count) {
    end += CharLengthAt(text, end);
  }
  return text.substr(0, end);
}

}  // namespace

StatusBarComponent::StatusBarComponent(ClientArea& area, const ComponentDefinition& definition,
                                       ComponentContext context)
    : Placed(area, definition.place, definition.dock, definition.visible),
      context_(std::move(context)),
      row_(Gtk::ORIENTATION_HORIZONTAL, 2) {
  row_.get_style_context()->add_class("tavern-status-bar");
  SetAccessibleRole(GTK_WIDGET(row_.gobj()), ATK_ROLE_STATUSBAR);
  SetAccessibleName(GTK_WIDGET(row_.gobj()), definition.accessible_name);
  // Parts are packed left to right in definition order; the unique_ptr members keep each frame and
  // label at a fixed address while parts_ grows, which matters because row_ refers to them.
  for (const StatusBarPartDefinition& part_definition : definition.parts) {
    Part part{std::make_unique<Gtk::Frame>(),
              std::make_unique<Gtk::Label>(std::string(ShownStart(part_definition.text))),
              part_definition.text};
    part.frame->set_shadow_type(Gtk::SHADOW_IN);
    part.label->set_xalign(0.0f);
    part.label->set_ellipsize(Pango::ELLIPSIZE_END);
    part.label->set_single_line_mode(true);
    part.frame->add(*part.label);
    // A negative width takes whatever the row has left over; a width of 120 gets a 120-pixel
    // request and stays at that size.
    const bool to_right_edge = part_definition.width < 0;
    if (!to_right_edge) part.frame->set_size_request(part_definition.width, -1);
    row_.pack_start(*part.frame, to_right_edge ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    parts_.push_back(std::move(part));
  }
  row_.show_all_children();
  placement_.Attach(GTK_WIDGET(row_.gobj()));
}

StatusBarComponent::~StatusBarComponent() { placement_.Detach(); }

void StatusBarComponent::SetPartText(int part, std::string_view text) {
  // An index outside the parts is ignored, as PartText and part_label do.
  if (part < 0 || part >= static_cast<int>(parts_.size())) return;
  Part& target = parts_[static_cast<std::size_t>(part)];
  // A page raises the same text many times over; the label is left alone.
  if (target.text == text) return;
  target.text = std::string(text);
  target.label->set_text(std::string(ShownStart(text)));
}

void StatusBarComponent::SetNotice(std::string_view text) {
  // At most this share of the bar; the whole text is in the tooltip.
  constexpr int kNoticeWidthChars = 48;
  // A null frame marks the first call; later calls only change the text.
  if (!notice_.frame) {
    notice_ = Part{std::make_unique<Gtk::Frame>(), std::make_unique<Gtk::Label>(), {}};
    notice_.frame->set_shadow_type(Gtk::SHADOW_IN);
    notice_.label->set_xalign(0.0f);
    notice_.label->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    notice_.label->set_max_width_chars(kNoticeWidthChars);
    notice_.label->set_single_line_mode(true);
    notice_.frame->add(*notice_.label);
    notice_box_.add(*notice_.frame);
    // Only the primary button raises the event; other buttons return false so their release goes
    // on to other handlers.
    notice_box_.signal_button_release_event().connect([this](GdkEventButton* event) {
      if (event->button != 1) return false;
      context_.Raise([&](WindowEvents& events) { events.OnNoticeClicked(context_.name); });
      return true;
    });
    row_.pack_end(notice_box_, Gtk::PACK_SHRINK);
    notice_box_.show_all();
  }
  notice_.text = std::string(text);
  // Unlike a part, the notice label gets the whole text and relies on middle ellipsizing and the
  // width cap to fit.
  notice_.label->set_text(notice_.text);
  notice_.label->set_tooltip_text(notice_.text);
}

std::string StatusBarComponent::PartText(int part) const {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return {};
  return parts_[static_cast<std::size_t>(part)].text;
}

Gtk::Label* StatusBarComponent::part_label(int part) {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return nullptr;
  return parts_[static_cast<std::size_t>(part)].label.get();
}

}  // namespace tavern::gtk
