/*
 * Create builds an EnginePage on the given view or a new one, and returns nullptr when it has no
 * widget.
 */
#include "gtk/web_page.h"

#include "gtk/engine_view.h"
#include "gtk/web_page_engine.h"

namespace tavern::gtk {

std::unique_ptr<WebPage> WebPage::Create(int font_size, Events events, GtkWidget* view) {
  auto page = std::make_unique<EnginePage>(
      font_size, std::move(events), view != nullptr ? WEBKIT_WEB_VIEW(view) : NewEngineView());
  if (page->widget() == nullptr) return nullptr;
  return page;
}

}  // namespace tavern::gtk
