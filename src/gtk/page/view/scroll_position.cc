#include "gtk/page/view/scroll_position.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace tavern::gtk {
namespace {

constexpr const char* kScrollWorld = "tavern-scroll";

// Reads the two whole numbers of "[x, y]"; false for anything else.
bool ParsePair(const std::string& text, int& x, int& y) {
  return std::sscanf(text.c_str(), "[%d,%d]", &x, &y) == 2;
}

}  // namespace

void ReadScrollPosition(WebKitWebView* view, std::function<void(int x, int y)> done) {
  auto* waiting = new std::function<void(int, int)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      view, "JSON.stringify([Math.round(scrollX), Math.round(scrollY)])", -1, kScrollWorld, nullptr,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(int, int)>> reader(
            static_cast<std::function<void(int, int)>*>(data));
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        int x = 0;
        int y = 0;
        if (value != nullptr) {
          if (jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            if (!ParsePair(text, x, y)) x = y = 0;
            g_free(text);
          }
          g_object_unref(value);
        }
        (*reader)(x, y);
      },
      waiting);
}

void ScrollDocumentTo(WebKitWebView* view, int x, int y) {
  const std::string script = "scrollTo(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kScrollWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace tavern::gtk
