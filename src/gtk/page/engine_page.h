#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gtk/page/dialogs/page_dialogs.h"
#include "gtk/page/find_box.h"
#include "gtk/page/full_screen/full_screen_requests.h"
#include "gtk/page/full_screen/page_notice.h"
#include "gtk/page/full_screen/pointer_lock.h"
#include "gtk/page/kept_page.h"
#include "gtk/page/navigation/history_gatherer.h"
#include "gtk/page/navigation/load_state.h"
#include "gtk/page/navigation/script_navigation_limit.h"
#include "gtk/page/page.h"
#include "gtk/page/permissions/notify_permission.h"
#include "gtk/page/permissions/page_notifications.h"
#include "gtk/page/printing/page_printer.h"
#include "gtk/page/printing/script_print_gate.h"
#include "gtk/page/process_watch/process_life_cycle.h"
#include "gtk/page/typed_text/typed_text.h"
#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// The page on the web engine: one WebKitWebView with settings of its own,
// its signals turned into the page's events. Where its loads stand is its
// LoadState's; its process's hangs and ends are its ProcessLifeCycle's.
class EnginePage final : public Page {
 public:
  // A page with text size `font_size` (0 to 4); nullptr when the engine
  // cannot make one.
  static std::unique_ptr<EnginePage> Create(int font_size, Events events);

  // Takes over the caller's reference to `view`, a view that has loaded
  // nothing yet.
  EnginePage(int font_size, Events events, WebKitWebView* view);
  ~EnginePage() override;
  EnginePage(const EnginePage&) = delete;
  EnginePage& operator=(const EnginePage&) = delete;

  GtkWidget* widget() override;
  GtkWidget* placed_widget() override;
  void Load(const std::string& address) override;
  void set_full_screen_handler(std::function<void(bool full_screen)> handler) override;
  void LeaveFullScreen() override;
  void AskToNotify(const std::string& question) override;
  void AnswerToNotify(bool allowed) override;
  std::string url() const override;
  std::string StatusText() const override;
  std::string Caption() const override;
  int FontSize() const override;
  void SetFontSize(int size) override;
  void RunCommand(int code) override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  bool MustStayAwake() const override;
  void ReadScroll(std::function<void(int x, int y)> done) override;
  void ScrollWhenLoaded(int x, int y) override { scroll_when_loaded_ = {x, y}; }
  // The engine's history of the page and the text typed into it (KeptPage).
  std::string SessionState() const override;
  // Loads the current entry of the history the view was given before this
  // page was made (RestoreHistory) from `kept`, whose page was at `address`,
  // and fills its typed text into its fields once it has loaded. Until a
  // document of the page is in, the page reads as `address` and keeps
  // `kept` as its session state, so a load that fails loses nothing; a
  // first load the engine interrupts is loaded again.
  void OpenRestoredHistory(const KeptPage& kept, std::string address);

  // Saves the page as one MHTML file at `path`, as "save as" does once a
  // path is chosen. `done` gets whether it was saved, unless the page is gone.
  void SaveTo(const std::string& path, std::function<void(bool saved)> done);
  // The page's printing: page setup, print dialog, preview.
  PagePrinter& printer() { return printer_; }
  // The page's find box, over its top right corner while open.
  FindBox& find_box() { return *find_box_; }
  // The page's own alerts, confirms and prompts, over the page while asked.
  PageDialogs& dialogs() { return *dialogs_; }
  // What the member typed into the page's text fields.
  TypedText& typed_text() { return *typed_text_; }
  // The notice over the page: how to leave full screen or give back the pointer.
  PageNotice& notice() { return *notice_; }
  // The page's requests to notify, with the site's question over the page.
  NotifyPermission& notify_permission() { return *notify_permission_; }

 private:
  std::string ViewUri() const;
  std::string ViewTitle() const;
  bool HasDocument() const;
  void ShowErrorPage(const std::string& address, const std::string& reason);
  // Takes `text` as the page's status text, telling the program when it changed.
  void ChangeStatusText(std::string text);
  void StopLoading();
  // The member leaves the page: the page's open questions are cancelled,
  // so that its script can go on to the navigation.
  void LeaveDialogs();
  // Refresh: a page whose web process does not answer gets a new one.
  void Refresh();
  void OnResponsivenessChanged(bool responsive);
  // Asks for the page at `address` again after its process has ended.
  void ReloadAfterProcessEnd(const std::string& address);
  // Its process ended by itself while it showed `address`: it stays there,
  // with a page that says why.
  void OnProcessEnded(const std::string& address, WebKitWebProcessTerminationReason reason);
  // Raises the new-window event for `address`; its result, or false when
  // the page went meanwhile.
  HandlerResult RaiseNewWindow(const std::string& address);

  void SaveAs();

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* failing_uri,
                               GError* error, gpointer data);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView* view, gchar* failing_uri,
                                            GTlsCertificate* certificate,
                                            GTlsCertificateFlags errors, gpointer data);
  static void OnProgressChanged(GObject* view, GParamSpec* property, gpointer data);
  static void OnTitleChanged(GObject* view, GParamSpec* property, gpointer data);
  static void OnMouseTargetChanged(WebKitWebView* view, WebKitHitTestResult* hit, guint modifiers,
                                   gpointer data);
  static void OnHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem* added,
                               gpointer removed, gpointer data);
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);
  static gboolean OnScriptPrint(WebKitWebView* view, WebKitPrintOperation* operation,
                                gpointer data);

  // A page brought back from a kept state, until a document of it is in.
  struct Restoring {
    KeptPage kept;
    std::string address;
    // How often an interrupted first load was loaded again.
    int reloads = 0;
  };
  // Loads the restored history's current entry (again).
  void GoToRestoredEntry();

  const Events events_;
  // False from the start of the destructor on; callbacks that arrive later
  // hold a copy and find the page gone.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WebKitWebView* const view_;
  WebKitBackForwardList* const history_;
  int font_size_;
  std::string status_text_;
  LoadState load_;
  PagePrinter printer_;
  ScriptPrintGate script_print_;
  ScriptNavigationLimit script_navigations_;
  std::unique_ptr<ProcessLifeCycle> process_;
  // The view with what is laid over it; made before those layers, gone after.
  std::unique_ptr<PageLayers> layers_;
  std::unique_ptr<FindBox> find_box_;
  std::unique_ptr<PageDialogs> dialogs_;
  std::unique_ptr<TypedText> typed_text_;
  std::unique_ptr<HistoryGatherer> history_gatherer_;
  std::unique_ptr<PageNotice> notice_;
  std::unique_ptr<FullScreenRequests> full_screen_;
  std::unique_ptr<PointerLock> pointer_lock_;
  std::unique_ptr<NotifyPermission> notify_permission_;
  std::unique_ptr<PageNotifications> notifications_;
  std::optional<Restoring> restoring_;
  // Where the next finished load is scrolled to.
  std::optional<std::pair<int, int>> scroll_when_loaded_;
};

}  // namespace tavern::gtk
