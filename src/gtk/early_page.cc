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

// The page's event `Member` with arguments `Args`, passed on to the copy's
// events once they are reached, kept till then.
template <auto Member, class... Args>
auto Told(const std::shared_ptr<PageLife>& life) {
  return [life](Args... args) {
    life->held->Pass([args...](const Page::Events& e) {
      if (e.*Member) (e.*Member)(args...);
    });
  };
}

// The same for an event whose handler answers: `while_held` is the answer
// until the copy's events are reached, theirs afterwards.
template <auto Member>
auto Asked(const std::shared_ptr<PageLife>& life, HandlerResult while_held) {
  return [life, while_held](const std::string& address) -> HandlerResult {
    HeldPageEvents& h = *life->held;
    if (h.reached) return (h.target.*Member) ? (h.target.*Member)(address) : std::nullopt;
    h.Pass([address](const Page::Events& e) {
      if (e.*Member) (e.*Member)(address);
    });
    return while_held;
  };
}

Page::Events HoldingEvents(const std::shared_ptr<HeldPageEvents>& held) {
  auto life = std::make_shared<PageLife>(held);
  Page::Events events;
  events.before_navigate = Asked<&Page::Events::before_navigate>(life, std::nullopt);
  events.progress_change = Told<&Page::Events::progress_change, int>(life);
  events.load_committed = Told<&Page::Events::load_committed, std::string>(life);
  events.document_complete = Told<&Page::Events::document_complete, std::string>(life);
  events.status_text_change = Told<&Page::Events::status_text_change, std::string>(life);
  events.title_change = Told<&Page::Events::title_change, std::string>(life);
  events.command_state_change = Told<&Page::Events::command_state_change, int, bool>(life);
  events.session_state_change = Told<&Page::Events::session_state_change>(life);
  // The engine's own window never opens; the copy opens a tab once it hears.
  events.new_window = Asked<&Page::Events::new_window>(life, false);
  // No question before its window shows it: refused then, as nobody is asked.
  events.notify_request = [life](const std::string& address) -> HandlerResult {
    HeldPageEvents& h = *life->held;
    if (!h.reached || !h.target.notify_request) return false;
    return h.target.notify_request(address);
  };
  events.notify_answer = Told<&Page::Events::notify_answer, bool>(life);
  events.notification_clicked = Told<&Page::Events::notification_clicked>(life);
  events.notify_answer_taken_back = Told<&Page::Events::notify_answer_taken_back>(life);
  return events;
}

}  // namespace

EarlyPage::EarlyPage(const PageFactory& factory, std::string_view address)
    : held_(std::make_shared<HeldPageEvents>()), address_(address) {
  page_ = factory(kMediumFontSize, HoldingEvents(held_), address, {});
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
