/*
 * Implements the platform over GTK. It owns windows by id, one-shot timers, downloads and their
 * list window, desktop notifications, the memory watch and one early page. LoadWindow creates and
 * shows a window, and a close request or CloseWindow defers DestroyWindow to an idle turn.
 * DestroyWindow tears the window down, raises OnDestroyed, and quits a modal loop waiting on it,
 * as well as the main loop once no window is left. RunModal and task-modal message boxes make
 * every window insensitive and restore each one's earlier state afterwards. Without a display,
 * window calls do nothing and message boxes are printed.
 */
#include "gtk/gtk_platform.h"

#include <gtkmm/icontheme.h>
#include <gtkmm/main.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "gtk/components/component_style.h"
#include "gtk/components/edit_box_component.h"
#include "gtk/components/status_bar_component.h"
#include "gtk/components/web_view_component.h"
#include "gtk/downloads_window/desktop_files.h"
#include "gtk/font_aliases.h"
#include "gtk/menus/menu_item_action.h"
#include "gtk/message_box.h"
#include "gtk/page/engine_page_factory.h"
#include "gtk/page/kept_page.h"
#include "gtk/page/permissions/notify_sites.h"
#include "gtk/page/session_cookies.h"
#include "gtk/tab_strip/tab_strip_component.h"
#include "gtk/toolbar/toolbar_component.h"
#include "gtk/window/first_member_input.h"
#include "storage/atomic_file.h"

namespace tavern::gtk {
namespace {

// How long a start waits for the engine to take back a crashed run's logins.
constexpr guint kLongestCookieWaitMilliseconds = 10'000;

// A window whose handler is still running is destroyed this much later.
constexpr unsigned kDestroyRetryMilliseconds = 20;

}  // namespace

// Starts the engine ahead and turns on the memory watch.
GtkPlatform::GtkPlatform(std::string run_directory)
    : GtkPlatform(std::move(run_directory), nullptr, true) {}

// Uses the given page factory; the memory watch is never started by SetMemoryPressureHeard.
GtkPlatform::GtkPlatform(std::string run_directory, PageFactory pages)
    : GtkPlatform(std::move(run_directory), std::move(pages), false) {}

GtkPlatform::GtkPlatform(std::string run_directory, PageFactory pages, bool engine_first)
    : run_directory_(std::move(run_directory)),
      pages_(std::move(pages)),
      watch_memory_(engine_first) {
  PreparePageProcesses();
  // The program takes no command-line options, so GTK is given none.
  have_display_ = gtk_init_check(nullptr, nullptr);
  // The engine's processes take longest to start: they start before the
  // window is built.
  if (engine_first) {
    // Replaces any factory given, preferring the variant that starts the engine before the window
    // is built.
    pages_ = have_display_ ? EnginePagesStartedAhead() : EnginePages();
  }
  LoadFontAliases();
  // Without a display there are no downloads, styles or icon path; downloads calls then do
  // nothing.
  if (have_display_) {
    downloads_ = std::make_unique<Downloads>();
    Gtk::Main::init_gtkmm_internals();
    InstallComponentStyle();
    ActivateClosedMenuItemsDirectly();
    // The portable folder holds the program's icon theme folder beside it.
    Gtk::IconTheme::get_default()->append_search_path(run_directory_ + "/icons");
  }
}

// Order matters: the memory watch and timers call back into `this`, and the notification sink
// holds a pointer into `notifications_`, so each is cut off before anything it reaches is
// destroyed.
GtkPlatform::~GtkPlatform() {
  memory_watch_.reset();
  for (auto& [id, timer] : timers_) timer.disconnect();
  if (notifications_) NotifySites::Get().set_sink({});
  downloads_.reset();
  downloads_window_.reset();
  // The handlers may be gone already: the windows go without events.
  for (auto& [id, w] : windows_) w->components().DestroyAll();
  windows_.clear();
}

std::optional<int32_t> GtkPlatform::LoadWindow(const WindowDefinition& definition,
                                               WindowEvents& events) {
  if (!have_display_) return std::nullopt;
  // Ids only grow, so a destroyed window's id is never given to a new one.
  const int32_t id = next_window_id_++;
  auto window = std::make_unique<PlatformWindow>(id, definition, events, sources_);
  // A close request first raises the closing event, then schedules the destroy.
  window->set_close_requested_handler([this, id] {
    if (PlatformWindow* closing = this->window(id)) closing->RaiseClosing();
    CloseWindow(id);
  });
  // The reference is taken before the unique_ptr moves into the map.
  PlatformWindow& shown = *window;
  windows_[id] = std::move(window);
  shown.Show();
  shown.RaiseCreated();
  // Looked up again rather than used through `shown`: a created handler that runs a nested loop,
  // such as a message box, lets a pending close destroy the window first.
  if (PlatformWindow* still = this->window(id)) still->RaiseSizeChanged();
  return id;
}

void GtkPlatform::RunModal(const WindowDefinition& definition, WindowEvents& events) {
  // Taken before the modal window exists, so that window stays sensitive while all the others are
  // not.
  const std::map<int32_t, bool> enabled = DisableAllWindows();
  const std::optional<int32_t> id = LoadWindow(definition, events);
  if (id && window(*id) != nullptr) {
    window(*id)->window().set_modal(true);
    Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
    modal_loops_[*id] = loop;
    // Runs until DestroyWindow quits the loop registered for this id.
    loop->run();
    modal_loops_.erase(*id);
  }
  // Windows destroyed meanwhile are skipped by RestoreWindows.
  RestoreWindows(enabled);
}

void GtkPlatform::ToggleFullScreen(int32_t window_id) {
  if (PlatformWindow* shown = window(window_id)) shown->components().ToggleFullScreen();
}

void GtkPlatform::CloseWindow(int32_t window_id) {
  if (window(window_id) == nullptr) return;
  // Deferred so that a handler of this window finishes before its window goes; high idle priority
  // runs it ahead of redraws.
  Glib::signal_idle().connect_once([this, window_id] { DestroyWindow(window_id); },
                                   Glib::PRIORITY_HIGH_IDLE);
}

void GtkPlatform::RunMessageLoop() {
  // With no window nothing could ever quit the loop, so it is not started.
  if (windows_.empty()) return;
  main_loop_ = Glib::MainLoop::create();
  main_loop_->run();
  main_loop_.reset();
}

std::optional<ComponentRef> GtkPlatform::FindComponent(int32_t window_id, std::string_view name) {
  PlatformWindow* w = window(window_id);
  if (w == nullptr) return std::nullopt;
  const std::optional<int32_t> id = w->components().FindComponent(name);
  if (!id) return std::nullopt;
  return ComponentRef{window_id, *id};
}

std::optional<ComponentRef> GtkPlatform::CopyComponent(ComponentRef template_ref) {
  PlatformWindow* w = window(template_ref.window_id);
  if (w == nullptr) return std::nullopt;
  const std::optional<int32_t> id = w->components().CopyWebView(template_ref.component_id);
  if (!id) return std::nullopt;
  return ComponentRef{template_ref.window_id, *id};
}

bool GtkPlatform::OpenWebPage(ComponentRef ref, std::string_view address) {
  PlatformWindow* w = window(ref.window_id);
  if (w == nullptr) return false;
  // The early page has one chance: the first page opened takes it, or it goes.
  std::shared_ptr<EarlyPage> early = std::move(early_);
  // Only an exact address match uses the early page.
  if (early && early->address() == address) {
    // Once taken, the early page holds nothing: the page's wake makes its
    // page as any other's.
    const PageFactory take_early = [early, pages = pages_](int font_size, Page::Events events,
                                                           std::string_view at,
                                                           std::string_view saved_state) {
      // TakeOver moves the page out, so every later call of this factory makes a fresh page from
      // `pages`.
      if (early->page() == nullptr) return pages(font_size, std::move(events), at, saved_state);
      return early->TakeOver(std::move(events), font_size);
    };
    return w->components().OpenWebPage(ref.component_id, take_early, address);
  }
  return w->components().OpenWebPage(ref.component_id, pages_, address);
}

bool GtkPlatform::RestoreWebPage(ComponentRef ref, std::string_view address,
                                 std::string_view saved_state) {
  PlatformWindow* w = window(ref.window_id);
  if (w == nullptr) return false;
  return w->components().OpenWebPage(ref.component_id, pages_, address, saved_state);
}

bool GtkPlatform::RestoreSleepingWebPage(ComponentRef ref, std::string_view address,
                                         std::string_view saved_state) {
  PlatformWindow* w = window(ref.window_id);
  return w != nullptr &&
         w->components().RestoreSleepingWebPage(ref.component_id, pages_, address, saved_state);
}

bool GtkPlatform::SavedStateHoldsTypedText(std::string_view saved_state) {
  const std::optional<KeptPage> kept = ReadKeptPage(saved_state);
  // A saved state that cannot be read counts as holding no typed text.
  return kept && !kept->typed_text.empty();
}

void GtkPlatform::StartPageEarly(std::string_view address) {
  // At most one early page exists; one whose page could not be made is dropped at once.
  if (!have_display_ || !pages_ || early_) return;
  early_ = std::make_unique<EarlyPage>(pages_, address);
  if (early_->page() == nullptr) early_.reset();
}

std::string GtkPlatform::SessionCookies() { return pages_ ? SessionCookiesText() : std::string(); }

void GtkPlatform::SetSessionCookiesHeard(std::function<void()> changed) {
  if (have_display_ && pages_) HearSessionCookies(std::move(changed));
}

void GtkPlatform::SetMemberInputHeard(std::function<void()> heard) {
  if (have_display_) HearFirstMemberInput(std::move(heard));
}

void GtkPlatform::PutBackSessionCookies(std::string_view cookies, std::function<void()> then) {
  if (!have_display_ || !pages_) {
    then();
    return;
  }
  // The message loop ends while no window is open: the start waits here,
  // before its window, for the engine's answers.
  auto done = std::make_shared<bool>(false);
  gtk::PutBackSessionCookies(cookies, [done] { *done = true; });
  // An engine that never answers costs the logins, not the start.
  auto late = std::make_shared<bool>(false);
  // The timer's data is a heap shared_ptr, freed by the destroy notify whether the timer fires or
  // is removed.
  const guint timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kLongestCookieWaitMilliseconds,
      [](gpointer data) -> gboolean {
        *static_cast<std::shared_ptr<bool>*>(data)->get() = true;
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<bool>(late),
      [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); });
  while (!*done && !*late) g_main_context_iteration(nullptr, TRUE);
  // A timer that fired has already removed itself by returning G_SOURCE_REMOVE, so only an unfired
  // one is removed.
  if (!*late) g_source_remove(timer);
  then();
}

void GtkPlatform::DestroyComponent(ComponentRef ref) {
  if (PlatformWindow* w = window(ref.window_id)) w->components().DestroyComponent(ref.component_id);
}

void GtkPlatform::BringToTop(ComponentRef ref) {
  if (PlatformWindow* w = window(ref.window_id)) w->components().BringToTop(ref.component_id);
}

int GtkPlatform::ClientWidth(int32_t window_id) {
  PlatformWindow* w = window(window_id);
  // A missing window reports width 0.
  return w ? w->client_area().client_width() : 0;
}

Component* GtkPlatform::GetComponent(ComponentRef ref) {
  PlatformWindow* w = window(ref.window_id);
  return w ? w->components().GetComponent(ref.component_id) : nullptr;
}

void GtkPlatform::SetMenuItemDisabled(int32_t window_id, int item, bool disabled) {
  if (PlatformWindow* w = window(window_id)) w->menus().SetMenuItemDisabled(item, disabled);
}

bool GtkPlatform::MenuItemDisabled(int32_t window_id, int item) {
  PlatformWindow* w = window(window_id);
  return w != nullptr && w->menus().MenuItemDisabled(item);
}

void GtkPlatform::PopupMenu(int32_t window_id, int menu, Point screen_point) {
  PlatformWindow* w = window(window_id);
  if (w == nullptr) return;
  // Only a chosen item goes further; dismissing the menu gives nothing.
  const std::optional<int> chosen = w->menus().Popup(w->window(), menu, screen_point);
  if (!chosen) return;
  // Raised on an idle turn once the menu is done, and only if the window still exists then.
  Glib::signal_idle().connect_once([this, window_id, item = *chosen] {
    if (PlatformWindow* still = window(window_id)) still->RaiseMenuItemSelected(item);
  });
}

Point GtkPlatform::PointerPosition() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  Point position;
  // Without a display, seat or pointer, the position keeps Point's defaults.
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &position.x, &position.y);
  return position;
}

void GtkPlatform::ShowMessageBox(const MessageBoxRequest& request) {
  if (!have_display_) {
    // Without a display the message goes to stderr, its text without carriage returns.
    std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(),
                 WithoutCarriageReturns(request.text).c_str());
    return;
  }
  const std::map<int32_t, bool> enabled =
      request.task_modal ? DisableAllWindows() : std::map<int32_t, bool>();
  MessageBox dialog(request);
  // Points at the stack dialog only while it runs.
  open_message_box_ = &dialog;
  dialog.run();
  open_message_box_ = nullptr;
  RestoreWindows(enabled);
}

void GtkPlatform::AddExitRoutine(std::function<void()> routine) {
  exit_routines_.push_back(std::move(routine));
}

void GtkPlatform::Exit(int code) {
  // Moved out so each routine runs once; routines added while these run are not run.
  const auto routines = std::move(exit_routines_);
  exit_routines_.clear();
  for (const auto& routine : routines) routine();
  // A download cut short leaves no partial file.
  downloads_.reset();
  std::fflush(nullptr);
  // The engine's processes end when their connection to this one closes.
  _exit(code & 0xff);
}

// Monotonic microseconds divided down to milliseconds, unaffected by clock changes.
int64_t GtkPlatform::NowMilliseconds() { return g_get_monotonic_time() / 1000; }

int GtkPlatform::StartTimer(int milliseconds, std::function<void()> task) {
  const int id = next_timer_id_++;
  timers_[id] = Glib::signal_timeout().connect(
      [this, id, task = std::move(task)] {
        // Each timer is one-shot: its entry goes before the task runs, so the task may start
        // timers, and cancelling this id does nothing.
        timers_.erase(id);
        task();
        return false;
      },
      static_cast<unsigned>(std::max(milliseconds, 0)));
  return id;
}

void GtkPlatform::CancelTimer(int id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second.disconnect();
  timers_.erase(found);
}

void GtkPlatform::SetMemoryPressureHeard(std::function<void(bool)> heard) {
  memory_pressure_heard_ = std::move(heard);
  // The watch is started at most once, and only when the platform was built engine-first.
  if (watch_memory_ && !memory_watch_) WatchMemory(MemoryPressureWatch::Sources{});
}

void GtkPlatform::WatchMemory(MemoryPressureWatch::Sources sources) {
  // The old watch is destroyed before the new one is made, so two never report at once.
  memory_watch_.reset();
  memory_watch_ =
      std::make_unique<MemoryPressureWatch>(std::move(sources), [this](bool short_of_memory) {
        if (memory_pressure_heard_) memory_pressure_heard_(short_of_memory);
      });
}

std::string GtkPlatform::UserConfigDirectory() { return g_get_user_config_dir(); }

std::string GtkPlatform::UserStateDirectory() { return g_get_user_state_dir(); }

std::string GtkPlatform::UserDataDirectory() { return g_get_user_data_dir(); }

bool GtkPlatform::MayWriteFile(const std::string& path) { return MayReplaceFile(path); }

PlatformWindow* GtkPlatform::window(int32_t window_id) {
  const auto found = windows_.find(window_id);
  return found == windows_.end() ? nullptr : found->second.get();
}

void GtkPlatform::DestroyWindow(int32_t window_id) {
  const auto found = windows_.find(window_id);
  if (found == windows_.end()) return;
  // Retried every 20 milliseconds until no handler of the window is running.
  if (sources_.IsHandlingWindow(window_id)) {
    // A handler of this window runs a nested loop: not from under its feet.
    Glib::signal_timeout().connect_once([this, window_id] { DestroyWindow(window_id); },
                                        kDestroyRetryMilliseconds);
    return;
  }
  // Taken out of the map first, so window(id) returns null during teardown and the events it
  // raises.
  std::unique_ptr<PlatformWindow> gone = std::move(found->second);
  windows_.erase(found);
  // The events object is held outside the window, so the reference is still usable after the
  // window is reset.
  WindowEvents& events = gone->events();
  gone->components().DestroyAll();
  gone.reset();
  {
    // Marks OnDestroyed as coming from this window while it runs.
    EventSources::Scope scope(sources_, {{window_id, 0}, ComponentKind::kWindow});
    events.OnDestroyed(window_id);
  }
  if (const auto loop = modal_loops_.find(window_id); loop != modal_loops_.end()) {
    loop->second->quit();
  }
  // Closing the last window ends RunMessageLoop.
  if (windows_.empty() && main_loop_) main_loop_->quit();
}

void GtkPlatform::SetDownloadEvents(DownloadEvents* events) {
  if (downloads_) downloads_->set_events(events);
}

void GtkPlatform::PresentWindow(int32_t window_id) {
  if (PlatformWindow* shown = window(window_id)) shown->window().present();
}

void GtkPlatform::SetNotifySites(const std::vector<std::string>& allowed,
                                 const std::vector<std::string>& refused) {
  NotifySites& sites = NotifySites::Get();
  sites.Set(allowed, refused);
  // The desktop notifications are made once; later calls only update the site lists.
  if (notifications_) return;
  // The program's name, icon and desktop entry, as the desktop knows them.
  notifications_ =
      std::make_unique<DesktopNotifications>("酒馆浏览器", "tavern-browser", "tavern-browser");
  DesktopNotifications* desktop = notifications_.get();
  sites.set_sink({[desktop](const PageNotification& notification, std::function<void()> clicked) {
                    // The site's host leads the body: the page's title alone
                    // could pass for another site's, or the program's.
                    const std::string body = notification.body.empty()
                                                 ? notification.host
                                                 : notification.host + "\n" + notification.body;
                    return desktop->Show(notification.title, body, std::move(clicked));
                  },
                  [desktop](uint64_t id) { desktop->Close(id); }});
}

void GtkPlatform::CancelDownload(DownloadId id) {
  if (downloads_) downloads_->Cancel(id);
}

void GtkPlatform::OpenFile(const std::string& path) { OpenWithDesktop(path); }

void GtkPlatform::ShowFileInFolder(const std::string& path) { ShowInFileManager(path); }

void GtkPlatform::ShowDownloadList(int32_t owner, const std::vector<DownloadRow>& rows,
                                   DownloadListActions& actions) {
  if (!have_display_) return;
  // Made on first use and kept, so its rows and position survive a hide.
  if (!downloads_window_) downloads_window_ = std::make_unique<DownloadsWindow>();
  PlatformWindow* over = window(owner);
  downloads_window_->Show(over != nullptr ? &over->window() : nullptr, rows, actions);
}

void GtkPlatform::UpdateDownloadList(const std::vector<DownloadRow>& rows) {
  // A hidden list is not updated; the next Show passes fresh rows.
  if (downloads_window_ && downloads_window_->shown()) downloads_window_->SetRows(rows);
}

std::map<int32_t, bool> GtkPlatform::DisableAllWindows() {
  std::map<int32_t, bool> enabled;
  for (auto& [id, w] : windows_) {
    // Each window's own state is recorded, so a window already disabled by an outer modal stays
    // disabled on restore.
    enabled[id] = w->window().get_sensitive();
    w->window().set_sensitive(false);
  }
  return enabled;
}

void GtkPlatform::RestoreWindows(const std::map<int32_t, bool>& enabled) {
  for (const auto& [id, was_enabled] : enabled) {
    if (PlatformWindow* w = window(id)) w->window().set_sensitive(was_enabled);
  }
}

}  // namespace tavern::gtk
