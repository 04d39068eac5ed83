#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace tavern::gtk {

// What a page's status text reads while its web process does not answer.
inline constexpr const char* kUnresponsivePageText = "页面无响应";

// Follows whether the web process of a view answers.
class ResponsivenessWatch {
 public:
  // `changed` hears when the engine finds that the process stopped or
  // started answering; `shown_while_hung` when the view comes on screen
  // while it does not answer.
  ResponsivenessWatch(WebKitWebView* view, std::function<void(bool responsive)> changed,
                      std::function<void()> shown_while_hung);
  ~ResponsivenessWatch();
  ResponsivenessWatch(const ResponsivenessWatch&) = delete;
  ResponsivenessWatch& operator=(const ResponsivenessWatch&) = delete;

  bool responsive() const;

 private:
  static void OnChanged(GObject* view, GParamSpec* property, gpointer data);
  static void OnMapped(GtkWidget* view, gpointer data);

  WebKitWebView* view_;
  std::function<void(bool responsive)> changed_;
  std::function<void()> shown_while_hung_;
};

}  // namespace tavern::gtk
