/*
 * Connects a Page to the window's event handlers: a run-time copy receives its page through
 * SetPage, forwards the page's events through the lambdas of PageEvents, and takes mouse buttons
 * and Ctrl scrolls on the page widget before the page sees them. Sleep records the page's address,
 * caption, session state and navigation flags, then drops the page once it reports its scroll
 * position; while asleep_ is set the getters answer from that record, and Wake rebuilds the page
 * through wake_. silenced_ stops every event from reaching the handlers, and the destructor sets
 * it first.
 */
#include "gtk/components/web_view_component.h"

#include <utility>

#include "gtk/components/accessible.h"
#include "gtk/page/kept_page.h"

namespace tavern::gtk {

WebViewComponent::WebViewComponent(ClientArea& area, const ComponentDefinition& definition)
    : Placed(area, definition.place, definition.dock, definition.visible),
      accessible_name_(definition.accessible_name),
      font_size_(ClampFontSize(definition.font_size)) {}

WebViewComponent::WebViewComponent(ClientArea& area, const WebViewComponent& model,
                                   ComponentContext context)
    : Placed(area, model.placement().rect(), Dock::kNone, /*visible=*/false),
      context_(std::move(context)),
      accessible_name_(model.accessible_name_),
      font_size_(model.FontSize()) {}

WebViewComponent::~WebViewComponent() {
  // Set before the page is destroyed, so anything the page raises while going down reaches no
  // handler.
  silenced_ = true;
  // Removes OnButtonPress and OnScroll, which were connected with this as their data, so neither
  // can run on a destroyed component.
  if (page_) g_signal_handlers_disconnect_by_data(page_->widget(), this);
  placement_.Detach();
  page_.reset();
}

template <class Handler>
decltype(auto) WebViewComponent::RaiseUnlessSilenced(Handler&& raise) {
  using Result = decltype(context_.Raise(raise));
  // A silenced component, or one whose context has no handlers, gets a value-initialized result,
  // so a boolean handler's answer reads as false.
  if (silenced_ || context_.events == nullptr) return Result();
  return context_.Raise(raise);
}

Page::Events WebViewComponent::PageEvents() {
  Page::Events events;
  events.before_navigate = [this](const std::string& address) {
    return RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { return handlers.OnBeforeNavigate(context_.name, address); });
  };
  events.progress_change = [this](int percent) {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnProgressChange(context_.name, percent); });
  };
  events.load_committed = [this](const std::string& address) {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnLoadCommitted(context_.name, address); });
  };
  events.document_complete = [this](const std::string& address) {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnDocumentComplete(context_.name, address); });
  };
  events.status_text_change = [this](const std::string& text) {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnStatusTextChange(context_.name, text); });
  };
  events.title_change = [this](const std::string& title) {
    // A screen reader says the page's title with the page, as on a tab switch.
    if (page_ && !title.empty()) SetAccessibleName(page_->widget(), "", title);
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnTitleChange(context_.name, title); });
  };
  events.command_state_change = [this](int command, bool enabled) {
    RaiseUnlessSilenced([&](WindowEvents& handlers) {
      handlers.OnCommandStateChange(context_.name, command, enabled);
    });
  };
  events.session_state_change = [this] {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnSessionStateChange(context_.name); });
  };
  events.new_window = [this](const std::string& address) {
    return RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { return handlers.OnNewWindow(context_.name, address); });
  };
  events.notify_request = [this](const std::string& address) {
    if (silenced_ || context_.events == nullptr) return HandlerResult(false);
    return context_.Raise(
        [&](WindowEvents& handlers) { return handlers.OnNotifyRequest(context_.name, address); });
  };
  events.notify_answer = [this](bool allowed) {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnNotifyAnswer(context_.name, allowed); });
  };
  events.notification_clicked = [this] {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnNotificationClicked(context_.name); });
  };
  events.notify_answer_taken_back = [this] {
    RaiseUnlessSilenced(
        [&](WindowEvents& handlers) { handlers.OnNotifyAnswerTakenBack(context_.name); });
  };
  return events;
}

void WebViewComponent::SetPage(std::unique_ptr<Page> page) {
  page_ = std::move(page);
  // The page must be non-null; it is dereferenced at once.
  GtkWidget* widget = page_->widget();
  SetAccessibleName(widget, accessible_name_);
  ReportWidgetStates(widget);
  // Before the page's own handlers: the page does not see these gestures.
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), this);
  placement_.Attach(page_->placed_widget());
}

bool WebViewComponent::OfferKey(WindowKey key) {
  return RaiseUnlessSilenced([&](WindowEvents& handlers) {
    return handlers.OnKeyDown(context_.name, key, KeyOffer::kBeforeControl);
  });
}

gboolean WebViewComponent::OnButtonPress(GtkWidget* /*widget*/, GdkEventButton* event,
                                         gpointer data) {
  // TRUE only when the button maps to a window key and a handler takes it, which keeps the press
  // from the page; unmapped buttons always reach the page.
  const std::optional<WindowKey> key = KeyOfButton(*event);
  return key && static_cast<WebViewComponent*>(data)->OfferKey(*key);
}

gboolean WebViewComponent::OnScroll(GtkWidget* /*widget*/, GdkEventScroll* event, gpointer data) {
  // Scrolls without Ctrl go on to the page; Ctrl scrolls are always consumed, even a touchpad move
  // that completes no step yet.
  if (!WheelSteps::IsCtrlScroll(*event)) return FALSE;
  auto* self = static_cast<WebViewComponent*>(data);
  // Offers one key per step while counting toward zero: 2 gives two wheel-up keys, -3 gives three
  // wheel-down keys, 0 gives none.
  for (int steps = self->wheel_steps_.Take(*event); steps != 0; steps += steps > 0 ? -1 : 1) {
    self->OfferKey(steps > 0 ? WindowKey::kCtrlWheelUp : WindowKey::kCtrlWheelDown);
  }
  return TRUE;
}

std::string WebViewComponent::url() const {
  // The sleep record wins over the page, also while the page still exists waiting to report its
  // scroll.
  if (asleep_) return asleep_->url;
  return page_ ? page_->url() : std::string();
}

std::string WebViewComponent::StatusText() const {
  // There is no asleep branch here: a sleeping component whose page is gone reports an empty
  // status text.
  return page_ ? page_->StatusText() : std::string();
}

std::string WebViewComponent::Caption() const {
  if (asleep_) return asleep_->caption;
  return page_ ? page_->Caption() : std::string();
}

int WebViewComponent::FontSize() const { return page_ ? page_->FontSize() : font_size_; }

void WebViewComponent::SetFontSize(int size) {
  // The stored size is what FontSize reports only while there is no page.
  font_size_ = ClampFontSize(size);
  if (page_) page_->SetFontSize(size);
}

void WebViewComponent::RunCommand(int code) {
  // A command wakes a sleeping page first; if the wake fails page_ stays null and the command is
  // dropped.
  Wake();
  if (page_) page_->RunCommand(code);
}

bool WebViewComponent::CanGoBack() const {
  return asleep_ ? asleep_->can_go_back : page_ && page_->CanGoBack();
}

bool WebViewComponent::CanGoForward() const {
  return asleep_ ? asleep_->can_go_forward : page_ && page_->CanGoForward();
}

void WebViewComponent::FocusPage() {
  if (page_) gtk_widget_grab_focus(page_->widget());
}

void WebViewComponent::AskToNotify(const std::string& question) {
  if (page_) page_->AskToNotify(question);
}

void WebViewComponent::AnswerToNotify(bool allowed) {
  if (page_) page_->AnswerToNotify(allowed);
}

std::string WebViewComponent::SessionState() const {
  if (asleep_) return asleep_->state;
  return page_ ? page_->SessionState() : std::string();
}

bool WebViewComponent::Sleep() {
  // Refuses when there is no page, it already sleeps, no wake_ was set to bring it back, or the
  // page asks to stay awake.
  if (!page_ || asleep_ || !wake_ || page_->MustStayAwake()) return false;
  asleep_ = Sleeping{page_->url(), page_->Caption(), page_->SessionState(), page_->CanGoBack(),
                     page_->CanGoForward()};
  // The page goes once it has said where it is scrolled to; a wake before
  // that keeps it.
  page_->ReadScroll([this](int x, int y) {
    // A Wake between Sleep and this answer has cleared asleep_, so the page is kept and nothing is
    // recorded.
    if (!asleep_ || !page_) return;
    asleep_->scroll_x = x;
    asleep_->scroll_y = y;
    g_signal_handlers_disconnect_by_data(page_->widget(), this);
    placement_.Detach();
    // From the main loop, never inside one of the page's own signals.
    page_.reset();
  });
  return true;
}

void WebViewComponent::SleepAs(std::string address, std::string saved_state) {
  // The caption is read from the saved state; the navigation flags and the scroll keep their
  // defaults.
  std::string caption = KeptPageTitle(saved_state);
  asleep_ = Sleeping{std::move(address), std::move(caption), std::move(saved_state)};
}

void WebViewComponent::Wake() {
  if (!asleep_) return;
  // asleep_ is cleared before wake_ runs and is put back only when wake_ returns false.
  Sleeping sleeping = std::move(*asleep_);
  asleep_.reset();
  // Still there: it had not yet said where it was.
  if (page_) return;
  if (!wake_(sleeping.url, sleeping.state)) {
    asleep_ = std::move(sleeping);
    return;
  }
  // page_ is checked again because wake_ reports success only by its return value; a page that was
  // at 0,0 gets no scroll request.
  if (page_ && (sleeping.scroll_x != 0 || sleeping.scroll_y != 0)) {
    page_->ScrollWhenLoaded(sleeping.scroll_x, sleeping.scroll_y);
  }
}

}  // namespace tavern::gtk
