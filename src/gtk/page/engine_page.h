#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gtk/page/find_box.h"
#include "gtk/page/navigation/load_state.h"
#include "gtk/page/navigation/script_navigation_limit.h"
#include "gtk/page/page.h"
#include "gtk/page/printing/page_printer.h"
#include "gtk/page/printing/script_print_gate.h"
#include "gtk/page/processes/process_life_cycle.h"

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
  std::string url() const override;
  std::string StatusText() const override;
  std::string Caption() const override;
  int FontSize() const override;
  void SetFontSize(int size) override;
  void RunCommand(int code) override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  // The engine's history of the page and the text typed into it (KeptPage).
  std::string SessionState() const override;
  // Loads the current entry of the history the view was given before this
  // page was made (RestoreHistory), and keeps `typed_text` for its fields.
  void OpenRestoredHistory(std::string typed_text);

  // The text the member typed into the page's fields, kept with the page
  // (the typed-text collector's; empty until it is wired in here).
  std::string TypedText() const { return {}; }
  // Text typed into the page in an earlier run, for the typed-text
  // collector to put back once the restored page has loaded; empty otherwise.
  const std::string& typed_text_to_refill() const { return typed_text_to_refill_; }

  // Saves the page as one MHTML file at `path`, as "save as" does once a
  // path is chosen. `done` gets whether it was saved, unless the page is gone.
  void SaveTo(const std::string& path, std::function<void(bool saved)> done);
  // The page's printing: page setup, print dialog, preview.
  PagePrinter& printer() { return printer_; }
  // The page's find box, over its top right corner while open.
  FindBox& find_box() { return *find_box_; }

 private:
  std::string ViewUri() const;
  std::string ViewTitle() const;
  bool HasDocument() const;
  void ShowErrorPage(const std::string& address, const std::string& reason);
  // Takes `text` as the page's status text, telling the program when it changed.
  void ChangeStatusText(std::string text);
  void StopLoading();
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

  const Events events_;
  // False from the start of the destructor on; callbacks that arrive later
  // hold a copy and find the page gone.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WebKitWebView* const view_;
  WebKitBackForwardList* const history_;
  int font_size_;
  std::string status_text_;
  std::string typed_text_to_refill_;
  LoadState load_;
  PagePrinter printer_;
  ScriptPrintGate script_print_;
  ScriptNavigationLimit script_navigations_;
  std::unique_ptr<ProcessLifeCycle> process_;
  std::unique_ptr<FindBox> find_box_;
};

}  // namespace tavern::gtk
