#include "gtk/early_page.h"

#include <glibmm/main.h>

#include <deque>
#include <functional>
#include <utility>

#include "components/web_view.h"

namespace tavern::gtk {

// What the page raised while no copy took it, and where it goes afterwards.
struct HeldPageEvents {
  using Raise = std::function<void(const Page::Events& events)>;

  // Raises `raise` on the copy's events once they are reached, else keeps it.
  void Pass(Raise raise) {
    if (page_gone) return;
    if (reached) {
      raise(target);
    } else {
      waiting.push_back(std::move(raise));
    }
  }
  // Raises what was kept, in order, then passes every later event straight on.
  void Reach() {
    while (!waiting.empty() && !page_gone) {
      Raise raise = std::move(waiting.front());
      waiting.pop_front();
      raise(target);
    }
    reached = !page_gone;
  }

  std::deque<Raise> waiting;
  Page::Events target;
  bool reached = false;
  // Set once the page's events are gone with it: nothing is raised afterwards.
  bool page_gone = false;
};

namespace {

// Lives as long as the page's events do: it tells the held events when the
// page is gone.
struct PageLife {
  explicit PageLife(std::shared_ptr<HeldPageEvents> events) : held(std::move(events)) {}
  ~PageLife() { held->page_gone = true; }
  std::shared_ptr<HeldPageEvents> held;
};

Page::Events HoldingEvents(const std::shared_ptr<HeldPageEvents>& held) {
  auto life = std::make_shared<PageLife>(held);
  Page::Events events;
  events.before_navigate = [life](const std::string& address) -> HandlerResult {
    HeldPageEvents& h = *life->held;
    if (h.reached)
      return h.target.before_navigate ? h.target.before_navigate(address) : std::nullopt;
    h.Pass([address](const Page::Events& e) {
      if (e.before_navigate) e.before_navigate(address);
    });
    return std::nullopt;
  };
  events.progress_change = [life](int percent) {
    life->held->Pass([percent](const Page::Events& e) {
      if (e.progress_change) e.progress_change(percent);
    });
  };
  events.document_complete = [life](const std::string& address) {
    life->held->Pass([address](const Page::Events& e) {
      if (e.document_complete) e.document_complete(address);
    });
  };
  events.status_text_change = [life](const std::string& text) {
    life->held->Pass([text](const Page::Events& e) {
      if (e.status_text_change) e.status_text_change(text);
    });
  };
  events.title_change = [life](const std::string& title) {
    life->held->Pass([title](const Page::Events& e) {
      if (e.title_change) e.title_change(title);
    });
  };
  events.command_state_change = [life](int command, bool enabled) {
    life->held->Pass([command, enabled](const Page::Events& e) {
      if (e.command_state_change) e.command_state_change(command, enabled);
    });
  };
  events.new_window = [life](const std::string& address) -> HandlerResult {
    HeldPageEvents& h = *life->held;
    if (h.reached) return h.target.new_window ? h.target.new_window(address) : std::nullopt;
    h.Pass([address](const Page::Events& e) {
      if (e.new_window) e.new_window(address);
    });
    return false;
  };
  return events;
}

}  // namespace

EarlyPage::EarlyPage(const PageFactory& factory, std::string_view address)
    : held_(std::make_shared<HeldPageEvents>()), address_(address) {
  page_ = factory(kMediumFontSize, HoldingEvents(held_), address);
}

EarlyPage::~EarlyPage() = default;

std::unique_ptr<Page> EarlyPage::TakeOver(Page::Events events, int font_size) {
  if (!page_) return nullptr;
  held_->target = std::move(events);
  if (page_->FontSize() != font_size) page_->SetFontSize(font_size);
  Glib::signal_idle().connect_once([held = std::weak_ptr<HeldPageEvents>(held_)] {
    if (const std::shared_ptr<HeldPageEvents> h = held.lock()) h->Reach();
  });
  held_.reset();
  return std::move(page_);
}

}  // namespace tavern::gtk
