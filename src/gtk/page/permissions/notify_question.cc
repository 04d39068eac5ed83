/*
 * Builds a horizontal bar holding a label and two buttons, lays it on the page's layers, and keeps
 * it hidden until Show. Clicking either button hides the bar and passes the choice to answered_.
 * Hide removes the bar without calling answered_.
 */
#include "gtk/page/permissions/notify_question.h"

#include <gtkmm/cssprovider.h>

#include <utility>

namespace tavern::gtk {
namespace {

// The CSS targets the tavern-notify-question class, which is added to bar_ below.
constexpr const char* kStyle =
    ".tavern-notify-question { background-color: #fdf6d8; color: #202020;"
    " border-bottom: 1px solid #c8b870; padding: 6px 10px; }";

}  // namespace

NotifyQuestion::NotifyQuestion(PageLayers& layers, std::function<void(bool allowed)> answered)
    : layers_(layers), answered_(std::move(answered)) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  bar_.get_style_context()->add_class("tavern-notify-question");
  // The provider is added to the bar's own style context at application priority, so the style
  // applies to this bar only.
  bar_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Starts at the top and fills the width, so the bar lies across the top of the page.
  bar_.set_valign(Gtk::ALIGN_START);
  bar_.set_halign(Gtk::ALIGN_FILL);
  label_.set_xalign(0);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  bar_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  bar_.pack_start(allow_, Gtk::PACK_SHRINK);
  bar_.pack_start(deny_, Gtk::PACK_SHRINK);
  allow_.signal_clicked().connect([this] { Answer(true); });
  deny_.signal_clicked().connect([this] { Answer(false); });
  // The children are shown one by one because no_show_all stops show_all from reaching them
  // through bar_.
  label_.show();
  allow_.show();
  deny_.show();
  // A show_all on an ancestor does not reveal the bar. Only Show does.
  bar_.set_no_show_all(true);
  layers_.Add(bar_, PageLayers::Level::kNotifyQuestion);
}

// Takes the bar off the layers before its widgets are destroyed with this object.
NotifyQuestion::~NotifyQuestion() { layers_.Remove(bar_); }

void NotifyQuestion::Show(const std::string& question) {
  label_.set_text(question);
  bar_.show();
}

// Hides the bar before calling answered_, so the callback already sees is_shown() as false.
void NotifyQuestion::Answer(bool allowed) {
  bar_.hide();
  if (answered_) answered_(allowed);
}

}  // namespace tavern::gtk
