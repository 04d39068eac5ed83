#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "components/web_view.h"
#include "components/window_definition.h"
#include "gtk/components/component_context.h"
#include "gtk/components/key_of_event.h"
#include "gtk/page/page.h"
#include "gtk/placement/placed.h"

namespace tavern::gtk {

// A web view component. The template of a window holds properties only: it
// has no page, is never shown and never navigates. A run-time copy wraps a
// Page: the place, size, shown state and tag are the platform's, the
// rest is the page's, and the page's events reach the window's handlers
// with the copy as the event source. A copy is given its page once, for the
// first address it opens (WindowComponents::OpenWebPage).
class WebViewComponent : public Placed<WebView> {
 public:
  // The template, as its definition describes it.
  WebViewComponent(ClientArea& area, const ComponentDefinition& definition);
  // A copy of `model` at its place and present size, not shown, with a
  // page yet to be given by SetPage.
  WebViewComponent(ClientArea& area, const WebViewComponent& model, ComponentContext context);
  ~WebViewComponent() override;

  // The events a page of this component raises.
  Page::Events PageEvents();
  // Takes the page and puts its widget into the client area.
  void SetPage(std::unique_ptr<Page> page);
  // The page; nullptr before SetPage.
  Page* page() { return page_.get(); }
  // From now on the page's events reach no handler.
  void Silence() { silenced_ = true; }
  // How the page comes back after a sleep: a page of this component made
  // again at `address` from `saved_state`; false when none can be made.
  void set_wake(
      std::function<bool(const std::string& address, const std::string& saved_state)> wake) {
    wake_ = std::move(wake);
  }

  std::string url() const override;
  std::string StatusText() const override;
  std::string Caption() const override;
  int FontSize() const override;
  void SetFontSize(int size) override;
  void RunCommand(int code) override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  std::string SessionState() const override;
  void FocusPage() override;
  bool Sleep() override;
  // Takes a page that sleeps from the start, at `address` with `saved_state`
  // for its wake; for a component with no page.
  void SleepAs(std::string address, std::string saved_state);
  void Wake() override;
  bool Asleep() const override { return asleep_.has_value(); }
  void AskToNotify(const std::string& question) override;
  void AnswerToNotify(bool allowed) override;

 private:
  // Raises an event of the page unless the component has been silenced.
  template <class Handler>
  decltype(auto) RaiseUnlessSilenced(Handler&& raise);
  // Offers a gesture over the page to the window's handlers, before the page.
  bool OfferKey(WindowKey key);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data);
  static gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data);

  ComponentContext context_;
  std::string accessible_name_;
  int font_size_;
  bool silenced_ = false;
  std::unique_ptr<Page> page_;
  WheelSteps wheel_steps_;
  // What a sleeping page shows of itself, and keeps for its wake.
  struct Sleeping {
    std::string url;
    std::string caption;
    std::string state;
    bool can_go_back = false;
    bool can_go_forward = false;
    int scroll_x = 0;
    int scroll_y = 0;
  };
  std::optional<Sleeping> asleep_;
  std::function<bool(const std::string&, const std::string&)> wake_;
};

}  // namespace tavern::gtk
