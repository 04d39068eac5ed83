#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/component.h"
#include "components/component_ref.h"
#include "components/download_events.h"
#include "components/download_list_view.h"
#include "components/edit_box.h"
#include "components/message_box.h"
#include "components/status_bar.h"
#include "components/tab_strip.h"
#include "components/toolbar.h"
#include "components/web_view.h"
#include "components/window_definition.h"
#include "components/window_events.h"

namespace tavern {

// Everything the program asks of the windowing system. One implementation
// per platform (GTK, and an in-memory one for tests). All calls are made on
// the GUI thread; calls that name a window or component that is gone do
// nothing and give empty results.
class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;

  // Builds a window from `definition` and shows the components marked
  // visible, then raises OnCreated and OnSizeChanged, each only while the
  // window still exists. `events` must outlive the window. Gives the
  // window's id, or nullopt when the window cannot be made.
  virtual std::optional<int32_t> LoadWindow(const WindowDefinition& definition,
                                            WindowEvents& events) = 0;
  // Builds a window as LoadWindow does, without an owner, disables every
  // other window of the program and runs a nested message loop until the
  // new window is destroyed; then gives each disabled window back the
  // enabled state it had.
  virtual void RunModal(const WindowDefinition& definition, WindowEvents& events) = 0;
  // Destroys the window once the handler now running has returned.
  virtual void CloseWindow(int32_t window_id) = 0;
  // Shows the window's front page alone over the whole screen, the bars out
  // of sight; or, when a page has the screen, puts the window back as it was.
  virtual void ToggleFullScreen(int32_t window_id) = 0;
  // Brings the window in front of the member's other windows, with the focus.
  virtual void PresentWindow(int32_t /*window_id*/) {}
  // Handles events until the program's last window has been destroyed.
  virtual void RunMessageLoop() = 0;

  // The component named `name` in the window's definition.
  virtual std::optional<ComponentRef> FindComponent(int32_t window_id, std::string_view name) = 0;
  // Copies a placed component at run time: same kind and window, the
  // template's present properties, place and size, not shown, directly
  // behind the template in the stacking order, events going to the
  // template's handlers. A web view's copy has no page until OpenWebPage.
  // nullopt when the copy cannot be made.
  virtual std::optional<ComponentRef> CopyComponent(ComponentRef template_ref) = 0;
  // Gives web view copy `ref` its page and starts loading `address` (an
  // address without a scheme is taken as an http one); the engine's process
  // for it is chosen by the address's site. Once per copy. None of the
  // page's events is raised inside the call. False when no page can be made.
  virtual bool OpenWebPage(ComponentRef ref, std::string_view address) = 0;
  // Gives web view copy `ref` its page as `saved_state` (what a page's
  // SessionState gave, maybe in an earlier run) describes it, its history
  // included, and loads its current entry; a state the page cannot take
  // loads `address` instead. Otherwise as OpenWebPage.
  virtual bool RestoreWebPage(ComponentRef ref, std::string_view address,
                              std::string_view saved_state) = 0;
  // As RestoreWebPage, but the page sleeps (WebView::Asleep) and asks for
  // nothing until it is woken; its address is `address`.
  virtual bool RestoreSleepingWebPage(ComponentRef ref, std::string_view address,
                                      std::string_view saved_state) = 0;
  // Whether `saved_state` (WebPage::SessionState, maybe of an earlier run)
  // holds text the member typed, which a new load of its address would lose.
  virtual bool SavedStateHoldsTypedText(std::string_view saved_state) = 0;
  // Starts loading `address` in a page of its own before any window shows
  // it, for the first OpenWebPage on the same address to take over; the
  // page's events until then are raised after that call, in order, as that
  // copy's. A page no copy takes is dropped. Does nothing where pages cannot
  // be made ahead.
  virtual void StartPageEarly(std::string_view address) = 0;
  // The cookies the pages hold that live only as long as the run, as text
  // the platform alone reads (the texts of several runs joined end to end
  // are one such text); empty for none. Kept for after an unplanned end.
  virtual std::string SessionCookies() = 0;
  // Has `changed` called whenever SessionCookies may have changed; once.
  virtual void SetSessionCookiesHeard(std::function<void()> changed) = 0;
  // Has `heard` called once, at the member's first key press or click in a
  // window of the program after the call.
  virtual void SetMemberInputHeard(std::function<void()> heard) = 0;
  // Gives the engine back `cookies` (SessionCookies of ended runs) before
  // any page asks for anything, then calls `then`, at once when `cookies`
  // is empty, and also when they cannot be read or put back.
  virtual void PutBackSessionCookies(std::string_view cookies, std::function<void()> then) = 0;
  // Destroys a run-time copy; none of its events is raised afterwards.
  virtual void DestroyComponent(ComponentRef ref) = 0;
  // Puts the component in front of every other component of its window,
  // without activating, moving, resizing, showing or hiding it.
  virtual void BringToTop(ComponentRef ref) = 0;
  // The width of the window's client area in pixels.
  virtual int ClientWidth(int32_t window_id) = 0;
  // The component whose event is being handled now.
  virtual EventSource CurrentEventSource() = 0;

  // The properties of any placed component; nullptr if there is none.
  virtual Component* GetComponent(ComponentRef ref) = 0;
  // The component as a `Kind` (WebView, TabStrip, EditBox, StatusBar or
  // Toolbar); nullptr if it is not one.
  template <class Kind>
  Kind* Get(ComponentRef ref) {
    Component* component = GetComponent(ref);
    if (auto* kind = dynamic_cast<Kind*>(component)) return kind;
    if (auto* shows = dynamic_cast<ShowsModel<Kind>*>(component)) return &shows->model();
    return nullptr;
  }

  // Enables or disables menu item `item` of the window, wherever it shows.
  virtual void SetMenuItemDisabled(int32_t window_id, int item, bool disabled) = 0;
  // Whether menu item `item` of the window is disabled.
  virtual bool MenuItemDisabled(int32_t window_id, int item) = 0;
  // Pops up the items under menu item `menu` with the pop-up's top left
  // corner at `screen_point`, tracking both mouse buttons; returns when the
  // pop-up has closed. A chosen item raises OnMenuItemSelected afterwards,
  // as an event of its own.
  virtual void PopupMenu(int32_t window_id, int menu, Point screen_point) = 0;
  // Where the mouse pointer is, in screen coordinates.
  virtual Point PointerPosition() = 0;

  // Shows a message box and returns when it has been closed; events go on
  // being handled meanwhile.
  virtual void ShowMessageBox(const MessageBoxRequest& request) = 0;

  // Registers a routine for exit processing.
  virtual void AddExitRoutine(std::function<void()> routine) = 0;
  // Forgets every registered exit routine.
  virtual void DropExitRoutines() = 0;
  // Exit processing: runs the registered exit routines, releases the
  // windows and ends the process with `code`.
  [[noreturn]] virtual void Exit(int code) = 0;

  // From now on the run's downloads are told to `events` (nullptr: to
  // nobody), which must outlive the platform or be replaced first.
  virtual void SetDownloadEvents(DownloadEvents* events) = 0;
  // The sites (SiteOrigin keys) whose pages may notify, and those refused
  // without a question, for the pages open and those to come; a page of
  // another site shows no notification.
  virtual void SetNotifySites(const std::vector<std::string>& /*allowed*/,
                              const std::vector<std::string>& /*refused*/) {}
  // Cancels download `id` while it runs; its partial file goes and it ends
  // as failed (kCancelled), the events raised inside the call or later.
  virtual void CancelDownload(DownloadId id) = 0;
  // Opens the file at `path` in the desktop's application for its type.
  virtual void OpenFile(const std::string& path) = 0;
  // Shows the file at `path` in its folder in the desktop's file manager.
  virtual void ShowFileInFolder(const std::string& path) = 0;
  // Shows the downloads window over window `owner` with `rows` in their
  // order (made where it is missing, else brought to the front), its
  // clicks told to `actions`, which must outlive it, until it closes.
  virtual void ShowDownloadList(int32_t owner, const std::vector<DownloadRow>& rows,
                                DownloadListActions& actions) = 0;
  // Gives the downloads window, while it is open, `rows`; raises no event.
  virtual void UpdateDownloadList(const std::vector<DownloadRow>& rows) = 0;

  // The folder that holds the program file, without a trailing separator.
  virtual std::string RunDirectory() = 0;
  // The folder of the user's own settings ($XDG_CONFIG_HOME, or ~/.config),
  // without a trailing separator.
  virtual std::string UserConfigDirectory() = 0;
  // Whether the program may write the file at `path`: replace it, or make
  // it where it is missing (see MayReplaceFile).
  virtual bool MayWriteFile(const std::string& path) = 0;
  // The folder of the user's state that outlives a run ($XDG_STATE_HOME, or
  // ~/.local/state), without a trailing separator.
  virtual std::string UserStateDirectory() = 0;
  // The folder of the user's data ($XDG_DATA_HOME, or ~/.local/share),
  // without a trailing separator.
  virtual std::string UserDataDirectory() = 0;
  // A monotonic clock in milliseconds.
  virtual int64_t NowMilliseconds() = 0;
  // Calls `task` once from the message loop, `milliseconds` from now (as
  // NowMilliseconds counts); gives an id for CancelTimer, never 0.
  virtual int StartTimer(int milliseconds, std::function<void()> task) = 0;
  // Drops the timer `id` unless it has run; unknown ids do nothing.
  virtual void CancelTimer(int id) = 0;
  // From now on has `heard` called from the message loop with true when
  // the machine runs short of memory and again every few seconds (never
  // more often) while it stays short, then once with false when it has not
  // been short for a while; replaces an earlier `heard`. Where memory is
  // not watched, `heard` is never called.
  virtual void SetMemoryPressureHeard(std::function<void(bool short_of_memory)> heard) = 0;
};

}  // namespace tavern
