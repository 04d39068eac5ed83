/*
 * Implements FakePlatform, a window platform held in memory that tests drive in place of real
 * windows. Each loaded window is a Window record that owns its fake components, keyed by id, along
 * with each component's kind, its definition name and a back-to-front stacking list. Methods that
 * act as a user or a page open an ActionScope and call the program's WindowEvents inside
 * WithSource, so CurrentEventSource names the component involved. Work posted through Post, by
 * CloseWindow and PopupMenu, runs only when the outermost action ends. Timers wait in a map until
 * AdvanceClock runs them, and calls are recorded in `log` and the public vectors.
 */
#include "fake/fake_platform.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "storage/atomic_file.h"
#include "text/utf8.h"

namespace tavern::fake {

// One loaded window and the state the fake keeps for it; LoadWindow creates it and Destroy frees
// it.
struct FakePlatform::Window {
  // The key of this record in windows_, taken from next_window_id_; the first window gets 1.
  int32_t id = 0;
  // Not owned; the definition must outlive the window, because FindMenuItem, NameOfKind and
  // ResizeClient read it later.
  const WindowDefinition* definition = nullptr;
  // Not owned; the tab strip handlers set up in LoadWindow also hold this pointer.
  WindowEvents* events = nullptr;
  // The fakes, keyed by component id; components, kinds, names and stacking gain and lose the same
  // ids together.
  std::map<int32_t, std::unique_ptr<Component>> components;
  // Stacking and FrontPage use this map to pick out web views without a cast.
  std::map<int32_t, ComponentKind> kinds;
  // Each component's name in the definition; a copy has its template's.
  std::map<int32_t, std::string> names;
  // Every component, back to front.
  std::vector<int32_t> stacking;
  // One flag per item of the definition's menu, at the same index; SetMenuItemDisabled and
  // MenuItemDisabled ignore out-of-range items.
  std::vector<bool> menu_disabled;
  // RunModal clears this on every other window while a modal window runs, then restores it.
  bool enabled = true;
  // Its front page over the whole screen (ToggleFullScreen).
  bool full_screen = false;
  // The client size starts as the outer size less the frame and changes only through ResizeClient.
  int client_width = 0;
  int client_height = 0;
  // Component ids within a window start at 1 and only grow, so a destroyed id is never given out
  // again, and a copy always has a larger id than its template.
  int32_t next_component_id = 1;
};

// One action of the user or a page. When the outermost one ends, what the
// program posted meanwhile runs, as the message loop would run it next.
class FakePlatform::ActionScope {
 public:
  // Remembers how many exceptions were in flight at construction, so the destructor can tell
  // whether it runs during unwinding.
  explicit ActionScope(FakePlatform& platform)
      : platform_(platform), exceptions_(std::uncaught_exceptions()) {
    // Scopes nest, for example TypeText leading to a handler that triggers another action; only
    // the depth matters.
    ++platform_.action_depth_;
  }
  // Declared noexcept(false) so that an exception thrown by a posted task, such as ProcessExit
  // from Exit, can leave the destructor and reach the test.
  ~ActionScope() noexcept(false) {
    --platform_.action_depth_;
    // Posted work runs only when the outermost scope ends normally; if an exception is unwinding,
    // the queue is left as it is, because throwing a second exception would terminate the program.
    if (platform_.action_depth_ == 0 && std::uncaught_exceptions() == exceptions_) {
      platform_.RunPosted();
    }
  }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  FakePlatform& platform_;
  int exceptions_;
};

namespace {

// Formats a ref as "window:component" for log lines; for example {1, 5} becomes "1:5".
std::string RefText(ComponentRef ref) {
  return std::to_string(ref.window_id) + ":" + std::to_string(ref.component_id);
}

// Turns one UTF-8 sequence of 1 to 4 bytes into its code point, choosing by length; for example
// "é" (0xC3 0xA9) gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 192 + 41 = 233.
int DecodeChar(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller passes exactly one character, cut out by CharLengthAt, so the length alone picks
  // the case.
  switch (text.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

}  // namespace

// The run directory is only stored; RunDirectory returns it.
FakePlatform::FakePlatform(std::string run_directory) : run_directory_(std::move(run_directory)) {}

// Refuses a path whose folder is in read_only_folders; otherwise the answer is MayReplaceFile's.
bool FakePlatform::MayWriteFile(const std::string& path) {
  // The folder is the text before the last slash: "/a/b/c.txt" gives "/a/b". A path without a
  // slash skips this check.
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && read_only_folders.contains(path.substr(0, slash))) return false;
  return MayReplaceFile(path);
}

FakePlatform::~FakePlatform() = default;

// Builds a Window from the definition, creates one fake per component in definition order, stores
// the window, then raises OnCreated and OnSizeChanged with the window as source.
std::optional<int32_t> FakePlatform::LoadWindow(const WindowDefinition& definition,
                                                WindowEvents& events) {
  // The load is logged even when fail_window_loads makes it fail, so tests see the attempt.
  log.push_back("load window " + definition.name);
  if (fail_window_loads) return std::nullopt;
  auto window = std::make_unique<Window>();
  Window& w = *window;
  // Ids begin at 1, so 0 is free to mean "no window" in main_window_ and download_list_owner.
  w.id = next_window_id_++;
  w.definition = &definition;
  w.events = &events;
  // An outer size of 800 by 600 gives a client area of 794 by 550.
  w.client_width = definition.outer_width - kFrameWidth;
  w.client_height = definition.outer_height - kFrameHeight;
  // Copies each menu item's disabled flag from the definition, so later changes do not touch the
  // definition.
  w.menu_disabled.resize(definition.menu.size());
  for (std::size_t i = 0; i < definition.menu.size(); ++i) {
    w.menu_disabled[i] = definition.menu[i].disabled;
  }
  // Components get ids 1, 2, 3 and so on in definition order, and their stacking follows that
  // order, so the last one defined starts in front.
  for (const ComponentDefinition& c : definition.components) {
    // The component's log and its handlers capture this ref by value, so they stay valid after the
    // loop ends.
    const int32_t id = w.next_component_id++;
    const ComponentRef ref{w.id, id};
    // Each line the component logs is prefixed with its ref, as in "1:3 open ADDR".
    const OperationLog to_log = [this, ref](const std::string& what) {
      log.push_back(RefText(ref) + " " + what);
    };
    // Every fake derives from Placed<>, which keeps the place, the shown
    // state and the log.
    const auto placed = [&]<class Fake, class... Args>(std::type_identity<Fake>, Args&&... args) {
      // Makes the fake from `args` and gives it the definition's place, visibility and the logger;
      // docking then replaces the place.
      auto fake = std::make_unique<Fake>(std::forward<Args>(args)...);
      fake->place = c.place;
      // A top-docked component spans the client width at y 0 and keeps its defined height.
      if (c.dock == Dock::kTop) fake->place = {0, 0, w.client_width, c.place.height};
      // A bottom-docked component is given status bar height at the bottom: with a client height
      // of 550 it sits at y 530, full width, 20 high.
      if (c.dock == Dock::kBottom) {
        fake->place = {0, w.client_height - kStatusBarHeight, w.client_width, kStatusBarHeight};
      }
      fake->shown = c.visible;
      fake->log = to_log;
      return fake;
    };
    std::unique_ptr<Component> made;
    switch (c.kind) {
      case ComponentKind::kTabStrip: {
        // Tab strip handlers add the strip as event source and pass the definition name, so the
        // program can tell which strip raised the event.
        auto strip = placed(std::type_identity<FakeTabStrip>{}, c.tabs);
        // A pointer and a copied name are captured because `events` and `c` are references that go
        // out of scope.
        WindowEvents* handlers = &events;
        const std::string name = c.name;
        strip->tabs.set_current_tab_changed_handler([this, ref, handlers, name] {
          WithSource({ref, ComponentKind::kTabStrip}, [&] { handlers->OnCurrentTabChanged(name); });
        });
        strip->tabs.set_tab_right_clicked_handler([this, ref, handlers, name](int index) {
          WithSource({ref, ComponentKind::kTabStrip},
                     [&] { handlers->OnTabRightClicked(name, index); });
        });
        strip->tabs.set_tab_middle_clicked_handler([this, ref, handlers, name](int index) {
          WithSource({ref, ComponentKind::kTabStrip},
                     [&] { handlers->OnTabMiddleClicked(name, index); });
        });
        made = std::move(strip);
        break;
      }
      case ComponentKind::kStatusBar: {
        auto bar = placed(std::type_identity<FakeStatusBar>{});
        // Only each part's text is kept from the definition.
        for (const auto& part : c.parts) bar->parts.push_back(part.text);
        made = std::move(bar);
        break;
      }
      case ComponentKind::kWebView: {
        auto view = placed(std::type_identity<FakeWebView>{});
        view->font_size = c.font_size;
        made = std::move(view);
        break;
      }
      case ComponentKind::kEditBox: {
        auto edit = placed(std::type_identity<FakeEditBox>{});
        // Sets the text field directly; TypeText later appends to the same field.
        edit->text_ = c.text;
        made = std::move(edit);
        break;
      }
      case ComponentKind::kToolbar: {
        auto bar = placed(std::type_identity<FakeToolbar>{});
        for (const auto& button : c.buttons) {
          // Each toolbar button starts with the disabled bit or no bits; ClickToolbarButton and
          // ClickToolbarArrow test this bit.
          bar->states.push_back(button.disabled ? unsigned{kButtonDisabled} : 0u);
        }
        made = std::move(bar);
        break;
      }
      // Any other kind, including buttons, becomes a label holding the definition's text.
      default: {
        auto label = placed(std::type_identity<FakeLabel>{});
        label->text = c.text;
        made = std::move(label);
        break;
      }
    }
    // The four records are filled together for each id; DestroyComponent removes all four.
    w.components[id] = std::move(made);
    w.kinds[id] = c.kind;
    w.names[id] = c.name;
    w.stacking.push_back(id);
  }
  // The id is read before the unique_ptr is moved into the map.
  const int32_t id = w.id;
  windows_[id] = std::move(window);
  // The first window ever loaded becomes the main window and stays so, even after it is destroyed.
  if (main_window_ == 0) main_window_ = id;
  created_windows.push_back(definition.name);

  // The creation events form one action, so anything they post runs after both, or after an
  // enclosing action if LoadWindow was called inside one.
  ActionScope scope(*this);
  const EventSource source{{id, 0}, ComponentKind::kWindow};
  // The window is already in windows_, so handlers can look it up and its components.
  WithSource(source, [&] { events.OnCreated(id); });
  // OnSizeChanged is raised only if the creation handler left the window in place.
  if (WindowExists(id)) WithSource(source, [&] { events.OnSizeChanged(id); });
  return id;
}

// Stands in for a modal loop: every existing window is disabled, the modal window is loaded, the
// test's on_modal plays the user, posted work is run, and then whatever stays open is closed.
void FakePlatform::RunModal(const WindowDefinition& definition, WindowEvents& events) {
  // Records each window's earlier flag, so a window that was already disabled stays disabled
  // afterwards.
  std::map<int32_t, bool> was_enabled;
  for (auto& [id, window] : windows_) {
    was_enabled[id] = window->enabled;
    window->enabled = false;
  }
  // If the load fails, nothing is recorded, and the other windows are still enabled again below.
  const std::optional<int32_t> id = LoadWindow(definition, events);
  if (id) {
    modal_windows.push_back(*id);
    // on_modal runs as one action, so anything posted during it runs when it ends.
    if (on_modal) {
      ActionScope scope(*this);
      on_modal(*id);
    }
    // Drains work posted outside that action, such as a CloseWindow from the creation handlers,
    // before judging whether the window closed.
    RunPosted();
    // A modal window the test did not close is counted, then destroyed, as the loop's return would
    // destroy it.
    if (WindowExists(*id)) {
      ++modal_windows_left_open;
      Destroy(*id);
    }
  }
  // Only windows that still exist are restored; windows destroyed during the modal run are
  // skipped.
  for (auto& [window_id, enabled] : was_enabled) {
    if (Window* w = FindWindow(window_id)) w->enabled = enabled;
  }
}

// The close is queued, so it happens after the current action ends, as a message sent to the loop
// would.
void FakePlatform::CloseWindow(int32_t window_id) {
  // The task checks again because the window may be gone by then; closing twice does nothing.
  Post([this, window_id] {
    if (WindowExists(window_id)) Destroy(window_id);
  });
}

// Plays the whole session: on_message_loop is one action, then any posted work runs, then every
// window left open is destroyed in ascending id order, each raising OnDestroyed.
void FakePlatform::RunMessageLoop() {
  if (on_message_loop) {
    ActionScope scope(*this);
    on_message_loop();
  }
  RunPosted();
  while (!windows_.empty()) Destroy(windows_.begin()->first);
}

// Looks up a component by its definition name among the window's live components; the result is
// nullopt for an unknown window or name.
std::optional<ComponentRef> FakePlatform::FindComponent(int32_t window_id, std::string_view name) {
  Window* w = FindWindow(window_id);
  if (w == nullptr) return std::nullopt;
  // `names` is a map ordered by id, so the first match is the lowest id.
  for (const auto& [id, component_name] : w->names) {
    if (component_name == name && w->components.count(id)) {
      // Copies share their template's name; the template was made first.
      return ComponentRef{window_id, id};
    }
  }
  return std::nullopt;
}

// Makes a hidden web view that shares the template's place, font size and name, and puts it
// directly behind the template. Only web views can be copied.
std::optional<ComponentRef> FakePlatform::CopyComponent(ComponentRef template_ref) {
  Window* w = FindWindow(template_ref.window_id);
  auto* model = dynamic_cast<FakeWebView*>(GetComponent(template_ref));
  // The lookup goes through GetComponent, so both an unknown window and a component that is not a
  // web view end here.
  if (w == nullptr || model == nullptr) return std::nullopt;
  // Each failure uses up one of fail_copies; with fail_copies at 2, two copies fail, and the third
  // succeeds.
  if (fail_copies > 0) {
    --fail_copies;
    log.push_back(RefText(template_ref) + " copy failed");
    return std::nullopt;
  }
  // The new id is larger than any existing id in this window, which FindComponent relies on to
  // return the template first.
  const int32_t id = w->next_component_id++;
  const ComponentRef ref{w->id, id};
  auto copy = std::make_unique<FakeWebView>();
  copy->place = model->place;
  copy->font_size = model->font_size;
  // A copy starts hidden whatever the template's visibility, so FrontPage ignores it until it is
  // shown.
  copy->shown = false;
  copy->log = [this, ref](const std::string& what) { log.push_back(RefText(ref) + " " + what); };
  w->components[id] = std::move(copy);
  w->kinds[id] = ComponentKind::kWebView;
  // Events from the copy carry the template's name, through TemplateName.
  w->names[id] = w->names[template_ref.component_id];
  // The template is live, so it is in stacking. With stacking [1, 2, 3], copying 2 as 4 gives [1,
  // 4, 2, 3].
  const auto at = std::find(w->stacking.begin(), w->stacking.end(), template_ref.component_id);
  w->stacking.insert(at, id);
  log.push_back(RefText(ref) + " copied");
  copies.push_back(ref);
  return ref;
}

// Only logs the address; no page or view is created.
void FakePlatform::StartPageEarly(std::string_view address) {
  log.push_back("early " + std::string(address));
}

// Records the address as the view's current URL and appends it to `opens`. Anything other than a
// web view gives false, and so does a pending fail_opens.
bool FakePlatform::OpenWebPage(ComponentRef ref, std::string_view address) {
  auto* view = dynamic_cast<FakeWebView*>(GetComponent(ref));
  if (view == nullptr) return false;
  // Each failure uses up one of fail_opens and is logged, with no address recorded.
  if (fail_opens > 0) {
    --fail_opens;
    log.push_back(RefText(ref) + " open failed");
    return false;
  }
  view->opens.emplace_back(address);
  view->current_url = std::string(address);
  log.push_back(RefText(ref) + " open " + view->current_url);
  return true;
}

// Opens the address first; only if that succeeds is the saved state stored as both the live
// session state and the state it was restored from.
bool FakePlatform::RestoreWebPage(ComponentRef ref, std::string_view address,
                                  std::string_view saved_state) {
  // A failed open, including one from fail_opens, leaves the view untouched.
  if (!OpenWebPage(ref, address)) return false;
  auto* view = dynamic_cast<FakeWebView*>(GetComponent(ref));
  // The open succeeded, so `view` is a web view here and is not null.
  view->session_state = std::string(saved_state);
  view->restored_from = std::string(saved_state);
  log.push_back(RefText(ref) + " restored");
  return true;
}

// Empty cookies call `then` at once, with no log line.
void FakePlatform::PutBackSessionCookies(std::string_view cookies, std::function<void()> then) {
  if (cookies.empty()) {
    then();
    return;
  }
  log.push_back("cookies back " + std::string(cookies));
  // A held `then` replaces any held earlier; only the latest waits for FinishPuttingBackCookies.
  if (hold_cookies_put_back) {
    cookies_put_back_ = std::move(then);
  } else {
    then();
  }
}

// The held callback is cleared before it runs, so a second call does nothing and the callback may
// hold a new one.
void FakePlatform::FinishPuttingBackCookies() {
  if (auto then = std::exchange(cookies_put_back_, nullptr)) then();
}

// Updates what SessionCookies returns before calling the listener, so the listener reads the new
// text.
void FakePlatform::ChangeSessionCookies(const std::string& text) {
  session_cookies = text;
  if (cookies_heard_) cookies_heard_();
}

// Runs the listener as one action; with no listener, nothing runs and the answer is false.
bool FakePlatform::ReportMemoryPressure(bool short_of_memory) {
  if (!memory_pressure_heard_) return false;
  ActionScope scope(*this);
  memory_pressure_heard_(short_of_memory);
  return true;
}

// Restores like RestoreWebPage, then marks the view asleep and may take its title from the saved
// state.
bool FakePlatform::RestoreSleepingWebPage(ComponentRef ref, std::string_view address,
                                          std::string_view saved_state) {
  if (!RestoreWebPage(ref, address, saved_state)) return false;
  // The restore succeeded, so Page cannot throw here.
  Page(ref).asleep = true;
  // A kept state may say its page's title: "..., titled TITLE".
  constexpr std::string_view kTitled = "titled ";
  // The title is everything after the first "titled " to the end: "x, titled Home" gives "Home".
  // Without the marker, the title is left as it was.
  if (const std::size_t at = saved_state.find(kTitled); at != std::string_view::npos) {
    Page(ref).title = std::string(saved_state.substr(at + kTitled.size()));
  }
  return true;
}

// A plain substring test; "typed:" anywhere in the state counts.
bool FakePlatform::SavedStateHoldsTypedText(std::string_view saved_state) {
  return saved_state.find("typed:") != std::string_view::npos;
}

// Timer ids start at 1 and only grow, so a cancelled id is never reused. A negative delay counts
// as 0, so the timer is due now and runs on the next AdvanceClock, even AdvanceClock(0).
int FakePlatform::StartTimer(int milliseconds, std::function<void()> task) {
  const int id = next_timer_id_++;
  timers_[id] = Timer{now_ms + std::max(milliseconds, 0), std::move(task)};
  return id;
}

// Runs due timers one at a time, earliest first, moving the clock to each one's due time. The
// clock finally rests at now plus `milliseconds`.
void FakePlatform::AdvanceClock(int64_t milliseconds) {
  const int64_t until = now_ms + milliseconds;
  // Searches again after every task, because a task may start or cancel timers; a new timer due
  // within the span runs in this same call.
  while (true) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // On equal due times the strict < keeps the first in map order, the lower id, so timers
      // started earlier run first.
      if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    // Example: at 1,000,000 with timers due at +50 and +100, AdvanceClock(200) runs the +50 one at
    // 1,000,050, then the +100 one at 1,000,100, and ends at 1,000,200.
    if (next == timers_.end()) break;
    // std::max keeps the clock from going back; a task sees NowMilliseconds equal to its due time.
    now_ms = std::max(now_ms, next->second.due);
    // The task is moved out and its entry erased before running, so a task that cancels its own id
    // or starts new timers does not disturb the running call.
    const std::function<void()> task = std::move(next->second.task);
    timers_.erase(next);
    // Each task is its own action, so what it posts runs before the next timer.
    ActionScope scope(*this);
    task();
  }
  now_ms = until;
}

// Listed in timer id order, which is start order, not due order.
std::vector<int64_t> FakePlatform::PendingTimers() const {
  std::vector<int64_t> due;
  for (const auto& [id, timer] : timers_) due.push_back(timer.due);
  return due;
}

// Removes the component from all four records; an unknown window or id is ignored without a log
// line.
void FakePlatform::DestroyComponent(ComponentRef ref) {
  Window* w = FindWindow(ref.window_id);
  // A second destroy of the same ref does nothing.
  if (w == nullptr || !w->components.count(ref.component_id)) return;
  w->components.erase(ref.component_id);
  w->kinds.erase(ref.component_id);
  w->names.erase(ref.component_id);
  std::erase(w->stacking, ref.component_id);
  log.push_back(RefText(ref) + " destroyed");
}

// Moves the component to the end of stacking, which is the front: [1, 4, 2, 3] with 4 brought up
// becomes [1, 2, 3, 4].
void FakePlatform::BringToTop(ComponentRef ref) {
  Window* w = FindWindow(ref.window_id);
  if (w == nullptr || !w->components.count(ref.component_id)) return;
  // std::erase removes every occurrence before the single push_back, so the id appears once.
  std::erase(w->stacking, ref.component_id);
  w->stacking.push_back(ref.component_id);
  log.push_back(RefText(ref) + " to top");
}

// An unknown window has width 0.
int FakePlatform::ClientWidth(int32_t window_id) {
  Window* w = FindWindow(window_id);
  return w ? w->client_width : 0;
}

// Returns null for an unknown window or component; the fake is still owned by the window.
Component* FakePlatform::GetComponent(ComponentRef ref) {
  Window* w = FindWindow(ref.window_id);
  if (w == nullptr) return nullptr;
  const auto found = w->components.find(ref.component_id);
  return found == w->components.end() ? nullptr : found->second.get();
}

// An unknown window or an item outside the definition's menu is ignored.
void FakePlatform::SetMenuItemDisabled(int32_t window_id, int item, bool disabled) {
  Window* w = FindWindow(window_id);
  if (w == nullptr || item < 0 || item >= static_cast<int>(w->menu_disabled.size())) return;
  w->menu_disabled[static_cast<std::size_t>(item)] = disabled;
}

// Out-of-range items and unknown windows read as enabled.
bool FakePlatform::MenuItemDisabled(int32_t window_id, int item) {
  Window* w = FindWindow(window_id);
  if (w == nullptr || item < 0 || item >= static_cast<int>(w->menu_disabled.size())) return false;
  return w->menu_disabled[static_cast<std::size_t>(item)];
}

// Records the pop-up, then asks on_popup for a choice; a chosen item is delivered later through
// posted work, as a real menu's command arrives after the menu closes.
void FakePlatform::PopupMenu(int32_t window_id, int menu, Point screen_point) {
  const PopupRecord record{window_id, menu, screen_point};
  // Recorded before on_popup runs, so the script can inspect `popups`, including the current one.
  popups.push_back(record);
  log.push_back("popup " + std::to_string(menu));
  // Without on_popup, or when it returns nullopt, the menu is dismissed and nothing is selected.
  const std::optional<int> chosen = on_popup ? on_popup(record) : std::nullopt;
  if (!chosen) return;
  // The window may be gone by the time the task runs; then the choice is dropped.
  Post([this, window_id, item = *chosen] {
    if (WindowEvents* events = EventsOf(window_id)) {
      ActionScope scope(*this);
      events->OnMenuItemSelected(item);
    }
  });
}

// Records the request, then calls on_message_box, which plays the user while the box is open.
void FakePlatform::ShowMessageBox(const MessageBoxRequest& request) {
  message_boxes.push_back(request);
  log.push_back("message " + request.text);
  if (on_message_box) on_message_box(request);
}

void FakePlatform::AddExitRoutine(std::function<void()> routine) {
  exit_routines_.push_back(std::move(routine));
}

// Sets exit_code, runs the exit routines in the order they were added, then throws ProcessExit for
// the test to catch in place of ending the process.
void FakePlatform::Exit(int code) {
  exit_code = code;
  // The routines are moved out before running, so a routine that adds or drops routines does not
  // change this run.
  const auto routines = std::move(exit_routines_);
  // A moved-from vector's contents are unspecified; clear() makes sure it is empty.
  exit_routines_.clear();
  for (const auto& routine : routines) routine();
  // True only if at least one routine ran.
  exit_routines_ran = !routines.empty();
  // ActionScope destructors passed during unwinding skip their posted work.
  throw ProcessExit{code};
}

// Types `text` one UTF-8 character at a time into the named edit box: for each one, OnCharInput
// gets the code point, the character is appended to the box, then OnTextChange is raised.
void FakePlatform::TypeText(int32_t window_id, const std::string& component,
                            const std::string& text) {
  ActionScope scope(*this);
  const ComponentRef ref = Ref(window_id, component);
  // `pos` moves by the length CharLengthAt gives, so a multi-byte character goes out whole.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = CharLengthAt(text, pos);
    const std::string character = text.substr(pos, length);
    // OnCharInput runs before the append, so its handler sees the text without this character.
    WithSource({ref, ComponentKind::kEditBox},
               [&] { EventsOf(window_id)->OnCharInput(component, DecodeChar(character)); });
    // Ref throws for an unknown name, so the box is found by name again for each character.
    Edit(window_id, component).text_ += character;
    WithSource({ref, ComponentKind::kEditBox},
               [&] { EventsOf(window_id)->OnTextChange(component); });
    pos += length;
  }
}

// Sends only OnCharInput with kEnterCharacter; the box text is unchanged and no OnTextChange
// follows.
void FakePlatform::PressEnter(int32_t window_id, const std::string& component) {
  ActionScope scope(*this);
  const ComponentRef ref = Ref(window_id, component);
  WithSource({ref, ComponentKind::kEditBox},
             [&] { EventsOf(window_id)->OnCharInput(component, kEnterCharacter); });
}

// Works through the main window's tab strip, so anything it raises goes through the handlers
// LoadWindow set on it.
void FakePlatform::ClickTab(int index) {
  ActionScope scope(*this);
  Tabs().SetCurrentTab(index);
}

void FakePlatform::RightClickTab(int index) {
  ActionScope scope(*this);
  Tabs().RightClickTab(index);
}

void FakePlatform::MiddleClickTab(int index) {
  ActionScope scope(*this);
  Tabs().MiddleClickTab(index);
}

// An unknown window does nothing, though the action still runs any posted work when it ends.
void FakePlatform::SelectMenuItem(int32_t window_id, int item) {
  ActionScope scope(*this);
  if (WindowEvents* events = EventsOf(window_id)) events->OnMenuItemSelected(item);
}

// Looks up the item by caption in the window's definition, then selects it by index; an unknown
// window or caption throws logic_error.
void FakePlatform::SelectMenuItem(int32_t window_id, const std::string& caption) {
  Window* w = FindWindow(window_id);
  if (w == nullptr) throw std::logic_error("no window " + std::to_string(window_id));
  const int item = FindMenuItem(*w->definition, caption);
  if (item < 0) throw std::logic_error("no menu item " + caption);
  SelectMenuItem(window_id, item);
}

namespace {

// The name of the first component of `kind` in `definition`.
std::string NameOfKind(const WindowDefinition& definition, ComponentKind kind) {
  // Components are searched in definition order, so the first one of the kind wins.
  for (const auto& c : definition.components) {
    if (c.kind == kind) return c.name;
  }
  throw std::logic_error("the window has no component of that kind");
}

}  // namespace

// Raises OnLinkDropped on the main window with the first tab strip in the definition as source.
void FakePlatform::DropLinkOnTabs(const std::string& address) {
  ActionScope scope(*this);
  Window& w = MainWindow();
  const std::string name = NameOfKind(*w.definition, ComponentKind::kTabStrip);
  WithSource({Ref(w.id, name), ComponentKind::kTabStrip},
             [&] { EventsOf(w.id)->OnLinkDropped(name, address); });
}

// A disabled button ignores the click, as a real one would; otherwise the toolbar's definition
// name and the index are sent.
void FakePlatform::ClickToolbarButton(int index) {
  ActionScope scope(*this);
  if (ToolbarOf().ButtonState(index) & kButtonDisabled) return;
  Window& w = MainWindow();
  w.events->OnToolbarButtonClicked(NameOfKind(*w.definition, ComponentKind::kToolbar), index);
}

bool FakePlatform::PressKey(const std::string& focus, WindowKey key, bool control_takes) {
  ActionScope scope(*this);
  Window& w = MainWindow();
  if (w.events->OnKeyDown(focus, key, KeyOffer::kBeforeControl)) return true;
  if (control_takes) return false;
  return w.events->OnKeyDown(focus, key, KeyOffer::kLeftByControl);
}

// Sends OnToolbarDropDown with a screen point just below the button. For index 2 the point has x
// 100 + 48 = 148 and y 100 + toolbar height + kDropDownGap.
void FakePlatform::ClickToolbarArrow(int index) {
  ActionScope scope(*this);
  if (ToolbarOf().ButtonState(index) & kButtonDisabled) return;
  Window& w = MainWindow();
  // Buttons are 24 pixels wide; the window's client area starts at 100, 100 on the screen.
  const Point below{100 + 24 * index, 100 + ToolbarOf().height() + kDropDownGap};
  w.events->OnToolbarDropDown(NameOfKind(*w.definition, ComponentKind::kToolbar), index, below);
}

// The component must exist by name, since Ref throws otherwise; the button is the event source.
void FakePlatform::ClickButton(int32_t window_id, const std::string& component) {
  ActionScope scope(*this);
  const ComponentRef ref = Ref(window_id, component);
  WithSource({ref, ComponentKind::kButton},
             [&] { EventsOf(window_id)->OnButtonClicked(component); });
}

// Only flips the flag that WindowFullScreen reads; no event is raised.
void FakePlatform::ToggleFullScreen(int32_t window_id) {
  if (Window* w = FindWindow(window_id)) w->full_screen = !w->full_screen;
}

// Raises OnClosing, then destroys the window unless the handler already did so.
void FakePlatform::CloseByUser(int32_t window_id) {
  ActionScope scope(*this);
  // Closing a window that is already gone does nothing.
  if (!WindowExists(window_id)) return;
  if (WindowEvents* events = EventsOf(window_id)) {
    WithSource({{window_id, 0}, ComponentKind::kWindow}, [&] { events->OnClosing(window_id); });
  }
  // A CloseWindow posted during OnClosing runs only after this action ends, so by then its check
  // finds the window gone.
  if (WindowExists(window_id)) Destroy(window_id);
}

// Raises OnNoticeClicked with the main window's first status bar as source.
void FakePlatform::ClickNotice() {
  ActionScope scope(*this);
  Window& w = MainWindow();
  const std::string name = NameOfKind(*w.definition, ComponentKind::kStatusBar);
  WithSource({Ref(w.id, name), ComponentKind::kStatusBar},
             [&] { EventsOf(w.id)->OnNoticeClicked(name); });
}

// Opens, or replaces, the downloads window. `actions` is kept as a pointer, so it must outlive the
// list until it closes.
void FakePlatform::ShowDownloadList(int32_t owner, const std::vector<DownloadRow>& rows,
                                    DownloadListActions& actions) {
  download_list_owner = owner;
  download_list = rows;
  download_list_actions_ = &actions;
}

// Ignored while the list is closed.
void FakePlatform::UpdateDownloadList(const std::vector<DownloadRow>& rows) {
  if (download_list) download_list = rows;
}

// Acts on the first row whose key matches; an unknown key or a closed list does nothing.
void FakePlatform::ClickDownloadRow(int key, const std::string& button) {
  ActionScope scope(*this);
  if (!download_list) return;
  for (const DownloadRow& row : *download_list) {
    if (row.key != key) continue;
    // The button names are compared exactly, and each acts only if the row allows that action.
    if (button == "取消" && row.can_cancel) download_list_actions_->OnCancelClicked(key);
    if (button == "打开" && row.can_open) download_list_actions_->OnOpenClicked(key);
    if (button == "打开所在文件夹" && row.can_show_in_folder) {
      download_list_actions_->OnShowInFolderClicked(key);
    }
    return;
  }
}

void FakePlatform::CloseDownloadList() {
  ActionScope scope(*this);
  if (!download_list) return;
  // The list is reset before OnListClosed, so the handler sees it closed and may open it again.
  download_list.reset();
  download_list_actions_->OnListClosed();
}

// Sets the client size and lays docked components out again: a docked toolbar takes the new width,
// and a docked status bar moves to the new bottom. Then OnSizeChanged is raised.
void FakePlatform::ResizeClient(int32_t window_id, int width, int height) {
  ActionScope scope(*this);
  Window* w = FindWindow(window_id);
  if (w == nullptr) return;
  w->client_width = width;
  w->client_height = height;
  // Walks the definition, not the live components; Ref throws if a docked component has been
  // destroyed.
  for (const ComponentDefinition& c : w->definition->components) {
    if (c.dock == Dock::kNone) continue;
    auto* placed = GetComponent(Ref(window_id, c.name));
    // Only the width changes; the toolbar keeps its x, y and height.
    if (auto* bar = dynamic_cast<FakeToolbar*>(placed)) bar->place.width = width;
    // At 1000 by 700 the status bar moves to {0, 680, 1000, 20}. Other docked kinds keep their
    // place.
    if (auto* bar = dynamic_cast<FakeStatusBar*>(placed)) {
      bar->place = {0, height - kStatusBarHeight, width, kStatusBarHeight};
    }
  }
  WithSource({{window_id, 0}, ComponentKind::kWindow},
             [&] { w->events->OnSizeChanged(window_id); });
}

// Counts the main strip's tabs of run-time origin and makes that count the capacity: with 3 such
// tabs, the capacity becomes 3.
void FakePlatform::FailNextInsertTab() {
  TabStrip& tabs = Tabs();
  std::size_t run_time = 0;
  for (int i = 0; i < tabs.TabCount(); ++i) {
    if (tabs.tab(i).origin == TabStrip::Origin::kRunTime) ++run_time;
  }
  tabs.set_capacity(run_time);
}

// A forged source is used once, by the next web view event, then cleared; otherwise the page
// itself, as a web view, is the source.
EventSource FakePlatform::SourceFor(ComponentRef page) {
  if (forged_source_) {
    const EventSource forged = *forged_source_;
    forged_source_.reset();
    return forged;
  }
  return {page, ComponentKind::kWebView};
}

// Asks the program whether `page` may navigate to `address`; unless the answer is false, the
// view's current URL becomes the address.
HandlerResult FakePlatform::RaiseBeforeNavigate(ComponentRef page, const std::string& address) {
  ActionScope scope(*this);
  FakeWebView& view = Page(page);
  // The handler may destroy the view, leaving `view` dangling; the shared flag is copied first and
  // checked before the write.
  const std::shared_ptr<bool> alive = view.alive;
  const HandlerResult result = WithSource(SourceFor(page), [&] {
    return EventsOf(page.window_id)->OnBeforeNavigate(TemplateName(page), address);
  });
  if (*alive && result != false) view.current_url = address;
  return result;
}

// Each Raise method updates the fake's own state before raising, so handlers read the new value,
// and reports the template's name for copies.
void FakePlatform::RaiseProgress(ComponentRef page, int percent) {
  ActionScope scope(*this);
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnProgressChange(TemplateName(page), percent); });
}

void FakePlatform::RaiseLoadCommitted(ComponentRef page, const std::string& address) {
  ActionScope scope(*this);
  Page(page).current_url = address;
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnLoadCommitted(TemplateName(page), address); });
}

void FakePlatform::RaiseDocumentComplete(ComponentRef page, const std::string& address) {
  ActionScope scope(*this);
  FakeWebView& view = Page(page);
  view.current_url = address;
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnDocumentComplete(TemplateName(page), address); });
}

void FakePlatform::RaiseStatusText(ComponentRef page, const std::string& text) {
  ActionScope scope(*this);
  Page(page).status_text = text;
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnStatusTextChange(TemplateName(page), text); });
}

void FakePlatform::RaiseTitle(ComponentRef page, const std::string& title) {
  ActionScope scope(*this);
  Page(page).title = title;
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnTitleChange(TemplateName(page), title); });
}

void FakePlatform::RaiseSessionStateChange(ComponentRef page) {
  ActionScope scope(*this);
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnSessionStateChange(TemplateName(page)); });
}

// Only back and forward are stored on the view; other commands are just raised.
void FakePlatform::RaiseCommandState(ComponentRef page, int command, bool enabled) {
  ActionScope scope(*this);
  if (command == kNavigateBack) Page(page).can_go_back = enabled;
  if (command == kNavigateForward) Page(page).can_go_forward = enabled;
  WithSource(SourceFor(page), [&] {
    EventsOf(page.window_id)->OnCommandStateChange(TemplateName(page), command, enabled);
  });
}

// The request reports the page's current URL, read before the handler runs.
HandlerResult FakePlatform::RaiseNotifyRequest(ComponentRef page) {
  ActionScope scope(*this);
  const std::string address = Page(page).current_url;
  return WithSource(SourceFor(page), [&] {
    return EventsOf(page.window_id)->OnNotifyRequest(TemplateName(page), address);
  });
}

void FakePlatform::AnswerNotifyQuestion(ComponentRef page, bool allowed) {
  ActionScope scope(*this);
  // Throws logic_error if `page` is not a web view, before anything is raised.
  Page(page);
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnNotifyAnswer(TemplateName(page), allowed); });
}

void FakePlatform::ClickNotification(ComponentRef page) {
  ActionScope scope(*this);
  Page(page);
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnNotificationClicked(TemplateName(page)); });
}

void FakePlatform::TakeBackNotifyAnswer(ComponentRef page) {
  ActionScope scope(*this);
  Page(page);
  WithSource(SourceFor(page),
             [&] { EventsOf(page.window_id)->OnNotifyAnswerTakenBack(TemplateName(page)); });
}

HandlerResult FakePlatform::RaiseNewWindow(ComponentRef page, const std::string& address) {
  ActionScope scope(*this);
  Page(page);  // throws when `page` is no web view
  return WithSource(SourceFor(page), [&] {
    return EventsOf(page.window_id)->OnNewWindow(TemplateName(page), address);
  });
}

// An unknown window reads as not full screen.
bool FakePlatform::WindowFullScreen(int32_t window_id) const {
  Window* w = FindWindow(window_id);
  return w != nullptr && w->full_screen;
}

bool FakePlatform::WindowEnabled(int32_t window_id) const {
  Window* w = FindWindow(window_id);
  return w != nullptr && w->enabled;
}

// Like FindComponent, but throws logic_error when the name is not found.
ComponentRef FakePlatform::Ref(int32_t window_id, const std::string& name) {
  const std::optional<ComponentRef> ref = FindComponent(window_id, name);
  if (!ref) throw std::logic_error("no component " + name);
  return *ref;
}

// Throws logic_error naming the ref when it is not a live web view.
FakeWebView& FakePlatform::Page(ComponentRef ref) {
  auto* view = dynamic_cast<FakeWebView*>(GetComponent(ref));
  if (view == nullptr) throw std::logic_error("no web view " + RefText(ref));
  return *view;
}

// The first tab strip in the main window's definition; this throws if the main window is gone or
// has none.
TabStrip& FakePlatform::Tabs() {
  Window& w = MainWindow();
  return *Get<TabStrip>(Ref(w.id, NameOfKind(*w.definition, ComponentKind::kTabStrip)));
}

// Only while the address box shows suggestions is the key sent, as OnSuggestionKey from the box;
// otherwise nothing is raised and there is no action.
bool FakePlatform::PressSuggestionKey(SuggestionKey key) {
  if (!AddressBox().suggestions_shown) return false;
  ActionScope scope(*this);
  const std::string box = NameOfKind(*MainWindow().definition, ComponentKind::kEditBox);
  WithSource({Ref(main_window_, box), ComponentKind::kEditBox},
             [&] { EventsOf(main_window_)->OnSuggestionKey(box, key); });
  return true;
}

// Raises the click with no check on suggestions_shown or on the range of `index`.
void FakePlatform::ClickSuggestion(int index) {
  ActionScope scope(*this);
  const std::string box = NameOfKind(*MainWindow().definition, ComponentKind::kEditBox);
  WithSource({Ref(main_window_, box), ComponentKind::kEditBox},
             [&] { EventsOf(main_window_)->OnSuggestionClicked(box, index); });
}

// The first edit box in the main window's definition.
FakeEditBox& FakePlatform::AddressBox() {
  Window& w = MainWindow();
  return Edit(w.id, NameOfKind(*w.definition, ComponentKind::kEditBox));
}

// The casts on this and the next accessor throw std::bad_cast if the named component is another
// kind.
FakeStatusBar& FakePlatform::StatusBarOf() {
  Window& w = MainWindow();
  return dynamic_cast<FakeStatusBar&>(
      *GetComponent(Ref(w.id, NameOfKind(*w.definition, ComponentKind::kStatusBar))));
}

FakeToolbar& FakePlatform::ToolbarOf() {
  Window& w = MainWindow();
  return dynamic_cast<FakeToolbar&>(
      *GetComponent(Ref(w.id, NameOfKind(*w.definition, ComponentKind::kToolbar))));
}

FakeEditBox& FakePlatform::Edit(int32_t window_id, const std::string& name) {
  return dynamic_cast<FakeEditBox&>(*GetComponent(Ref(window_id, name)));
}

// Includes hidden views, both copies and the template, in stacking order.
std::vector<ComponentRef> FakePlatform::Stacking(int32_t window_id) const {
  std::vector<ComponentRef> pages;
  Window* w = FindWindow(window_id);
  if (w == nullptr) return pages;
  // kinds.at cannot throw here, because stacking and kinds hold the same ids.
  for (const int32_t id : w->stacking) {
    if (w->kinds.at(id) == ComponentKind::kWebView) pages.push_back({window_id, id});
  }
  return pages;
}

// Searches from the front for the first web view whose visible() is true; nullopt when none shows.
std::optional<ComponentRef> FakePlatform::FrontPage(int32_t window_id) const {
  Window* w = FindWindow(window_id);
  if (w == nullptr) return std::nullopt;
  for (auto it = w->stacking.rbegin(); it != w->stacking.rend(); ++it) {
    if (w->kinds.at(*it) != ComponentKind::kWebView) continue;
    if (w->components.at(*it)->visible()) return ComponentRef{window_id, *it};
  }
  return std::nullopt;
}

// An unknown window has height 0.
int FakePlatform::ClientHeight(int32_t window_id) const {
  Window* w = FindWindow(window_id);
  return w ? w->client_height : 0;
}

// Returns a mutable Window from a const method; windows_ holds pointers, so constness does not
// reach the records.
FakePlatform::Window* FakePlatform::FindWindow(int32_t window_id) const {
  const auto found = windows_.find(window_id);
  return found == windows_.end() ? nullptr : found->second.get();
}

// Throws logic_error once the first window is destroyed, since main_window_ is never reassigned.
FakePlatform::Window& FakePlatform::MainWindow() const {
  Window* w = FindWindow(main_window_);
  if (w == nullptr) throw std::logic_error("the main window is gone");
  return *w;
}

// Takes the window out of windows_ before raising OnDestroyed, so the handler finds it gone and a
// second Destroy does nothing.
void FakePlatform::Destroy(int32_t window_id) {
  const auto found = windows_.find(window_id);
  if (found == windows_.end()) return;
  // The events pointer is read before the erase frees the record.
  WindowEvents* events = found->second->events;
  windows_.erase(found);
  events->OnDestroyed(window_id);
}

// Runs queued tasks first in, first out, including any that they post themselves, until the queue
// is empty.
void FakePlatform::RunPosted() {
  while (!posted_.empty()) {
    // Each task is removed before it runs, so if it throws, the rest stay queued for a later
    // drain.
    auto task = std::move(posted_.front());
    posted_.pop_front();
    task();
  }
}

// Null for a window that is gone.
WindowEvents* FakePlatform::EventsOf(int32_t window_id) const {
  Window* w = FindWindow(window_id);
  return w ? w->events : nullptr;
}

// A copy has its template's name, so events from any copy of a view report the same name; this
// throws for an unknown window or component.
std::string FakePlatform::TemplateName(ComponentRef page) const {
  Window* w = FindWindow(page.window_id);
  if (w == nullptr) throw std::logic_error("no window for " + RefText(page));
  const auto found = w->names.find(page.component_id);
  if (found == w->names.end()) throw std::logic_error("no component " + RefText(page));
  return found->second;
}

}  // namespace tavern::fake
