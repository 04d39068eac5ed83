#pragma once

#include <glibmm/main.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/event_sources.h"
#include "components/window_platform.h"
#include "gtk/desktop_notifications/desktop_notifications.h"
#include "gtk/downloads_window/downloads_window.h"
#include "gtk/early_page.h"
#include "gtk/memory_pressure/memory_pressure_watch.h"
#include "gtk/page/downloads/downloads.h"
#include "gtk/page/page.h"
#include "gtk/window/platform_window.h"

namespace tavern::gtk {

// The window platform on GTK 3 (gtkmm) with WebKitGTK pages.
class GtkPlatform : public WindowPlatform {
 public:
  // Initialises GTK (an earlier initialisation is kept) and the fonts the
  // windows name, and starts the engine for the first page.
  // `run_directory` is the folder that holds the program.
  explicit GtkPlatform(std::string run_directory);
  // The same with `pages` making the engine side of each page (tests give
  // their own); no engine is started ahead, and the machine's memory is
  // not watched (see WatchMemory).
  GtkPlatform(std::string run_directory, PageFactory pages);
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;
  ~GtkPlatform() override;

  std::optional<int32_t> LoadWindow(const WindowDefinition& definition,
                                    WindowEvents& events) override;
  void RunModal(const WindowDefinition& definition, WindowEvents& events) override;
  void CloseWindow(int32_t window_id) override;
  void ToggleFullScreen(int32_t window_id) override;
  void RunMessageLoop() override;
  std::optional<ComponentRef> FindComponent(int32_t window_id, std::string_view name) override;
  std::optional<ComponentRef> CopyComponent(ComponentRef template_ref) override;
  bool OpenWebPage(ComponentRef ref, std::string_view address) override;
  bool RestoreWebPage(ComponentRef ref, std::string_view address,
                      std::string_view saved_state) override;
  bool RestoreSleepingWebPage(ComponentRef ref, std::string_view address,
                              std::string_view saved_state) override;
  bool SavedStateHoldsTypedText(std::string_view saved_state) override;
  void StartPageEarly(std::string_view address) override;
  std::string SessionCookies() override;
  void SetSessionCookiesHeard(std::function<void()> changed) override;
  void SetMemberInputHeard(std::function<void()> heard) override;
  void PutBackSessionCookies(std::string_view cookies, std::function<void()> then) override;
  void DestroyComponent(ComponentRef ref) override;
  void BringToTop(ComponentRef ref) override;
  int ClientWidth(int32_t window_id) override;
  EventSource CurrentEventSource() override { return sources_.Current(); }
  Component* GetComponent(ComponentRef ref) override;
  void SetMenuItemDisabled(int32_t window_id, int item, bool disabled) override;
  bool MenuItemDisabled(int32_t window_id, int item) override;
  void PopupMenu(int32_t window_id, int menu, Point screen_point) override;
  Point PointerPosition() override;
  void ShowMessageBox(const MessageBoxRequest& request) override;
  void AddExitRoutine(std::function<void()> routine) override;
  void DropExitRoutines() override { exit_routines_.clear(); }
  [[noreturn]] void Exit(int code) override;
  void SetDownloadEvents(DownloadEvents* events) override;
  void PresentWindow(int32_t window_id) override;
  // The sites go to the page library; the first call sends the pages'
  // notifications to the desktop's service.
  void SetNotifySites(const std::vector<std::string>& allowed,
                      const std::vector<std::string>& refused) override;
  void CancelDownload(DownloadId id) override;
  void OpenFile(const std::string& path) override;
  void ShowFileInFolder(const std::string& path) override;
  void ShowDownloadList(int32_t owner, const std::vector<DownloadRow>& rows,
                        DownloadListActions& actions) override;
  void UpdateDownloadList(const std::vector<DownloadRow>& rows) override;
  std::string RunDirectory() override { return run_directory_; }
  std::string UserConfigDirectory() override;
  bool MayWriteFile(const std::string& path) override;
  std::string UserStateDirectory() override;
  std::string UserDataDirectory() override;
  int64_t NowMilliseconds() override;
  int StartTimer(int milliseconds, std::function<void()> task) override;
  void CancelTimer(int id) override;
  // The first call starts watching the machine's memory.
  void SetMemoryPressureHeard(std::function<void(bool)> heard) override;

  // For tests: the window with `window_id`; nullptr when it is gone.
  PlatformWindow* window(int32_t window_id);
  // For tests: the desktop's notification service as the program reaches
  // it; nullptr before SetNotifySites.
  DesktopNotifications* desktop_notifications() { return notifications_.get(); }
  // For tests: the downloads window; nullptr before it is first shown.
  DownloadsWindow* downloads_window() { return downloads_window_.get(); }
  // For tests: from now on memory pressure is watched at `sources`.
  void WatchMemory(MemoryPressureWatch::Sources sources);
  // For tests: the message box open now; nullptr when none is.
  Gtk::Window* open_message_box() { return open_message_box_; }

 private:
  GtkPlatform(std::string run_directory, PageFactory pages, bool engine_first);
  // Destroys a window now: its components, then the window; raises OnDestroyed.
  void DestroyWindow(int32_t window_id);
  // Disables every window of the program; gives each one's enabled state.
  std::map<int32_t, bool> DisableAllWindows();
  void RestoreWindows(const std::map<int32_t, bool>& enabled);

  std::string run_directory_;
  PageFactory pages_;
  // The page started before its window, until a copy takes it or opens another address.
  std::unique_ptr<EarlyPage> early_;
  bool have_display_ = false;
  EventSources sources_;
  std::map<int32_t, std::unique_ptr<PlatformWindow>> windows_;
  int32_t next_window_id_ = 1;
  std::vector<std::function<void()>> exit_routines_;
  Glib::RefPtr<Glib::MainLoop> main_loop_;
  // The nested loops of the modal windows open now, by window.
  std::map<int32_t, Glib::RefPtr<Glib::MainLoop>> modal_loops_;
  Gtk::Window* open_message_box_ = nullptr;
  // The timers not yet run, by their ids.
  std::map<int, sigc::connection> timers_;
  int next_timer_id_ = 1;
  // Saves the pages' downloads; cancels those still running when it goes.
  std::unique_ptr<Downloads> downloads_;
  // Where the pages' notifications go, from the first SetNotifySites on.
  std::unique_ptr<DesktopNotifications> notifications_;
  std::unique_ptr<DownloadsWindow> downloads_window_;
  // Whether SetMemoryPressureHeard watches the machine's memory.
  bool watch_memory_ = false;
  std::function<void(bool)> memory_pressure_heard_;
  std::unique_ptr<MemoryPressureWatch> memory_watch_;
};

}  // namespace tavern::gtk
