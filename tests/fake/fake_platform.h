#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "components/event_sources.h"
#include "components/window_platform.h"
#include "fake/fake_components.h"

namespace tavern::fake {

// Thrown by Exit: the process would end here with `code`.
struct ProcessExit {
  int code;
};

struct PopupRecord {
  int32_t window_id;
  int menu;
  Point at;
};

// A window platform in memory. It records what the program does, lets a
// test raise any event as a user or a page would, and scripts the answers
// of pop-up menus, message boxes and modal windows.
class FakePlatform : public WindowPlatform {
 public:
  // The client area the fake gives a window of the definition's outer size.
  static constexpr int kFrameWidth = 6;
  static constexpr int kFrameHeight = 50;
  static constexpr int kStatusBarHeight = 20;

  explicit FakePlatform(std::string run_directory = "/nonexistent");
  ~FakePlatform() override;

  // WindowPlatform.
  std::optional<int32_t> LoadWindow(const WindowDefinition& definition,
                                    WindowEvents& events) override;
  void RunModal(const WindowDefinition& definition, WindowEvents& events) override;
  void CloseWindow(int32_t window_id) override;
  void RunMessageLoop() override;
  std::optional<ComponentRef> FindComponent(int32_t window_id, std::string_view name) override;
  std::optional<ComponentRef> CopyComponent(ComponentRef template_ref) override;
  bool OpenWebPage(ComponentRef ref, std::string_view address) override;
  bool RestoreWebPage(ComponentRef ref, std::string_view address,
                      std::string_view saved_state) override;
  // As RestoreWebPage, the view asleep.
  bool RestoreSleepingWebPage(ComponentRef ref, std::string_view address,
                              std::string_view saved_state) override;
  // A saved state holds typed text when it has "typed:" in it.
  bool SavedStateHoldsTypedText(std::string_view saved_state) override;
  void StartPageEarly(std::string_view address) override;
  std::string SessionCookies() override { return session_cookies; }
  void SetSessionCookiesHeard(std::function<void()> changed) override {
    cookies_heard_ = std::move(changed);
  }
  void SetMemberInputHeard(std::function<void()> heard) override {
    member_input_heard_ = std::move(heard);
  }
  // The member presses a key or clicks: SetMemberInputHeard's call, once.
  void MemberInput() {
    if (auto heard = std::exchange(member_input_heard_, nullptr)) heard();
  }
  // Logs "cookies back TEXT" for cookies not empty; see hold_cookies_put_back.
  void PutBackSessionCookies(std::string_view cookies, std::function<void()> then) override;
  void DestroyComponent(ComponentRef ref) override;
  void BringToTop(ComponentRef ref) override;
  int ClientWidth(int32_t window_id) override;
  EventSource CurrentEventSource() override { return sources_.Current(); }
  Component* GetComponent(ComponentRef ref) override;
  void SetMenuItemDisabled(int32_t window_id, int item, bool disabled) override;
  bool MenuItemDisabled(int32_t window_id, int item) override;
  void PopupMenu(int32_t window_id, int menu, Point screen_point) override;
  Point PointerPosition() override { return pointer; }
  void ShowMessageBox(const MessageBoxRequest& request) override;
  void AddExitRoutine(std::function<void()> routine) override;
  void DropExitRoutines() override { exit_routines_.clear(); }
  [[noreturn]] void Exit(int code) override;
  void SetDownloadEvents(DownloadEvents* events) override { download_events_ = events; }
  // Recorded in cancelled_downloads; the test raises what follows.
  void CancelDownload(DownloadId id) override { cancelled_downloads.push_back(id); }
  void OpenFile(const std::string& path) override { opened_files.push_back(path); }
  void ShowFileInFolder(const std::string& path) override { files_shown_in_folder.push_back(path); }
  void ShowDownloadList(int32_t owner, const std::vector<DownloadRow>& rows,
                        DownloadListActions& actions) override;
  void UpdateDownloadList(const std::vector<DownloadRow>& rows) override;
  std::string RunDirectory() override { return run_directory_; }
  std::string UserConfigDirectory() override { return user_config_directory; }
  bool MayWriteFile(const std::string& path) override;
  std::string UserStateDirectory() override { return user_state_directory; }
  std::string UserDataDirectory() override { return user_data_directory; }
  int64_t NowMilliseconds() override { return now_ms; }
  int StartTimer(int milliseconds, std::function<void()> task) override;
  void CancelTimer(int id) override { timers_.erase(id); }
  void SetMemoryPressureHeard(std::function<void(bool)> heard) override {
    memory_pressure_heard_ = std::move(heard);
  }
  void ToggleFullScreen(int32_t window_id) override;
  void PresentWindow(int32_t window_id) override { presented.push_back(window_id); }
  void SetNotifySites(const std::vector<std::string>& allowed,
                      const std::vector<std::string>& refused) override {
    notify_allowed = allowed;
    notify_refused = refused;
  }

  // The windows brought in front of the member, in order.
  std::vector<int32_t> presented;
  // The sites last given as allowed and refused to notify.
  std::vector<std::string> notify_allowed;
  std::vector<std::string> notify_refused;

  // --- What a test sets up ---
  // The next this many copies fail.
  int fail_copies = 0;
  // How many of the next OpenWebPage calls fail, as when the engine cannot make a page.
  int fail_opens = 0;
  // Makes the main window fail to load.
  bool fail_window_loads = false;
  Point pointer{300, 200};
  // The user's settings folder.
  std::string user_config_directory = "/nonexistent/config";
  // Folders whose files the program may not write, as another user's folder
  // or a read-only file system would have it (permission bits do not stop
  // root, who may run the tests).
  std::set<std::string> read_only_folders;
  // The user's state folder; empty: none.
  std::string user_state_directory;
  // The user's data folder; empty: none.
  std::string user_data_directory;
  int64_t now_ms = 1'000'000;
  // What SessionCookies gives; ChangeSessionCookies changes it and says so.
  std::string session_cookies;
  // Whether PutBackSessionCookies leaves its `then` for FinishPuttingBackCookies.
  bool hold_cookies_put_back = false;
  // Called for each pop-up while it is open; gives the chosen item, if any.
  std::function<std::optional<int>(const PopupRecord&)> on_popup;
  // Called while a message box is open.
  std::function<void(const MessageBoxRequest&)> on_message_box;
  // Called while a modal window runs its loop, with its id.
  std::function<void(int32_t)> on_modal;
  // Called by RunMessageLoop: the user's session. Afterwards every window
  // still open is closed by the user.
  std::function<void()> on_message_loop;

  // --- What a test does, as a user or a page ---
  void TypeText(int32_t window_id, const std::string& component, const std::string& text);
  void PressEnter(int32_t window_id, const std::string& component);
  // A key for the list under the main window's address box, pressed while it
  // shows (the box takes it then); false when no list shows.
  bool PressSuggestionKey(SuggestionKey key);
  // A click on line `index` of the list under the address box.
  void ClickSuggestion(int index);
  void ClickTab(int index);
  void RightClickTab(int index);
  void MiddleClickTab(int index);
  // A link with `address` dragged onto the tab strip and dropped.
  void DropLinkOnTabs(const std::string& address);
  // A right click over the part of the strip that holds no tab.
  void RightClickEmptyStripPart() {}
  void SelectMenuItem(int32_t window_id, int item);
  void SelectMenuItem(int32_t window_id, const std::string& caption);
  void ClickToolbarButton(int index);
  void ClickToolbarArrow(int index);
  void ClickButton(int32_t window_id, const std::string& component);
  // A key pressed in the main window with the focus in `focus` (a component
  // name; "" for none), offered as the GTK window offers it: first before
  // the control; then, unless used or `control_takes` it (a page's script
  // that keeps the key), once more. Whether the handlers used it.
  bool PressKey(const std::string& focus, WindowKey key, bool control_takes = false);
  void PressEscape(int32_t window_id) { CloseByUser(window_id); }
  // A click on the status bar's notice.
  void ClickNotice();
  void CloseByUser(int32_t window_id);
  void ResizeClient(int32_t window_id, int width, int height);
  // Makes the next InsertTab of the main window's tab strip fail.
  void FailNextInsertTab();

  HandlerResult RaiseBeforeNavigate(ComponentRef page, const std::string& address);
  void RaiseProgress(ComponentRef page, int percent);
  void RaiseLoadCommitted(ComponentRef page, const std::string& address);
  void RaiseDocumentComplete(ComponentRef page, const std::string& address);
  void RaiseStatusText(ComponentRef page, const std::string& text);
  void RaiseTitle(ComponentRef page, const std::string& title);
  void RaiseCommandState(ComponentRef page, int command, bool enabled);
  HandlerResult RaiseNewWindow(ComponentRef page, const std::string& address);
  void RaiseSessionStateChange(ComponentRef page);
  // The page, at its current address, asks to notify.
  HandlerResult RaiseNotifyRequest(ComponentRef page);
  // The member answers the page's question.
  void AnswerNotifyQuestion(ComponentRef page, bool allowed);
  void ClickNotification(ComponentRef page);
  // The member takes back the answer for the page's site (the page's menu).
  void TakeBackNotifyAnswer(ComponentRef page);
  // Moves the clock on by `milliseconds`, running each timer that falls due
  // meanwhile at its time, in order.
  void AdvanceClock(int64_t milliseconds);
  void ChangeSessionCookies(const std::string& text);
  // One report of the machine's memory, as the platform makes them: true,
  // short (again every few seconds while it stays so); false, no longer.
  // False when nobody hears them.
  bool ReportMemoryPressure(bool short_of_memory);
  // Calls the `then` PutBackSessionCookies held, if any.
  void FinishPuttingBackCookies();
  // The timers not yet run: when each is due.
  std::vector<int64_t> PendingTimers() const;
  // Raises the next web view event as if `source` had raised it.
  void ForgeNextEventSource(EventSource source) { forged_source_ = source; }

  // Where the program has the run's downloads told; nullptr: nowhere.
  DownloadEvents* download_events() const { return download_events_; }
  // A click in the downloads window on the row with `key`: 取消, 打开 or
  // 打开所在文件夹 as `button` names it; a button the row does not show
  // does nothing.
  void ClickDownloadRow(int key, const std::string& button);
  void CloseDownloadList();

  // --- What a test reads ---
  int32_t main_window() const { return main_window_; }
  bool WindowExists(int32_t window_id) const { return windows_.count(window_id) != 0; }
  bool WindowEnabled(int32_t window_id) const;
  bool WindowFullScreen(int32_t window_id) const;
  ComponentRef Ref(int32_t window_id, const std::string& name);
  FakeWebView& Page(ComponentRef ref);
  TabStrip& Tabs();
  FakeEditBox& AddressBox();
  FakeStatusBar& StatusBarOf();
  FakeToolbar& ToolbarOf();
  FakeEditBox& Edit(int32_t window_id, const std::string& name);
  // The web views of a window back to front, the template included.
  std::vector<ComponentRef> Stacking(int32_t window_id) const;
  // The front-most shown web view: the page the user sees.
  std::optional<ComponentRef> FrontPage(int32_t window_id) const;
  int ClientHeight(int32_t window_id) const;
  // Every call the program made on components, in order ("url 1:5 http://...").
  std::vector<std::string> log;
  std::vector<MessageBoxRequest> message_boxes;
  std::vector<PopupRecord> popups;
  std::vector<int32_t> modal_windows;
  // Modal windows the test left open, which the fake then closed itself.
  int modal_windows_left_open = 0;
  std::vector<std::string> created_windows;
  // Every run-time copy made, in order.
  std::vector<ComponentRef> copies;
  // The downloads window's rows while it is open; nullopt while closed.
  std::optional<std::vector<DownloadRow>> download_list;
  // The window it was last shown over.
  int32_t download_list_owner = 0;
  std::vector<DownloadId> cancelled_downloads;
  std::vector<std::string> opened_files;
  std::vector<std::string> files_shown_in_folder;
  std::optional<int> exit_code;
  bool exit_routines_ran = false;

 private:
  struct Window;
  class ActionScope;

  Window* FindWindow(int32_t window_id) const;
  Window& MainWindow() const;
  void Destroy(int32_t window_id);
  void Post(std::function<void()> task) { posted_.push_back(std::move(task)); }
  void RunPosted();
  EventSource SourceFor(ComponentRef page);
  // Calls `call` while `source` is the current event source.
  template <class Call>
  auto WithSource(EventSource source, Call&& call) {
    EventSources::Scope scope(sources_, source);
    return call();
  }
  WindowEvents* EventsOf(int32_t window_id) const;
  std::string TemplateName(ComponentRef page) const;

  std::string run_directory_;
  std::map<int32_t, std::unique_ptr<Window>> windows_;
  int32_t next_window_id_ = 1;
  int32_t main_window_ = 0;
  std::vector<std::function<void()>> exit_routines_;
  EventSources sources_;
  std::optional<EventSource> forged_source_;
  std::deque<std::function<void()>> posted_;
  int action_depth_ = 0;
  DownloadEvents* download_events_ = nullptr;
  DownloadListActions* download_list_actions_ = nullptr;
  struct Timer {
    int64_t due;
    std::function<void()> task;
  };
  std::map<int, Timer> timers_;
  std::function<void()> cookies_heard_;
  std::function<void()> member_input_heard_;
  std::function<void(bool)> memory_pressure_heard_;
  std::function<void()> cookies_put_back_;
  int next_timer_id_ = 1;
};

}  // namespace tavern::fake
