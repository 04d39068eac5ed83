/*
 * Lays a styled label over the top middle of the page at the notice level, with input passing
 * through to the page. Show swaps its text and starts a timer that hides it after kShownSeconds;
 * Hide and the destructor cancel that timer first.
 */
#include "gtk/page/full_screen/page_notice.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

namespace tavern::gtk {
namespace {

constexpr unsigned kShownSeconds = 4;
constexpr int kTopMargin = 24;
constexpr const char* kStyle =
    ".tavern-page-notice { background-color: rgba(32, 32, 32, 0.85); color: #ffffff;"
    " border-radius: 6px; padding: 10px 18px; font-size: 15px; }";

}  // namespace

PageNotice::PageNotice(PageLayers& layers) : layers_(layers) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  label_.get_style_context()->add_class("tavern-page-notice");
  label_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_.set_halign(Gtk::ALIGN_CENTER);
  label_.set_valign(Gtk::ALIGN_START);
  label_.set_margin_top(kTopMargin);
  // A show-all of the page's widgets leaves it hidden, so only Show makes it visible.
  label_.set_no_show_all(true);
  // A label has no window of its own: input over it reaches the page.
  layers_.Add(label_, PageLayers::Level::kNotice, /*pass_through=*/true);
}

PageNotice::~PageNotice() {
  hide_later_.disconnect();
  layers_.Remove(label_);
}

void PageNotice::Show(const std::string& text) {
  label_.set_text(text);
  label_.show();
  // A notice shown again before the last one's time is up gets its full time anew, where the old
  // timer would hide it early.
  hide_later_.disconnect();
  hide_later_ = Glib::signal_timeout().connect_seconds(
      [this] {
        label_.hide();
        return false;
      },
      kShownSeconds);
}

void PageNotice::Hide() {
  hide_later_.disconnect();
  label_.hide();
}

}  // namespace tavern::gtk
