#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace tavern::gtk {

// The engine processes of the pages, by site. A page's view is made once its
// first address is known: it joins the process of a live page of the same
// site while that process shows fewer than kMaxPagesPerProcess pages, and
// starts a process otherwise. A page that goes to another site leaves its
// process (the engine moves it when others stay behind), so a process shows
// one site at a time. Pages whose process ended start one process together
// again when they reload.
class PageProcesses {
 public:
  // A crash or a hang of one page takes down every page of its process:
  // this bounds how many tabs one fault costs. Ten keeps a forum session of
  // twenty tabs in three processes instead of twenty.
  static constexpr std::size_t kMaxPagesPerProcess = 10;

  PageProcesses() = default;
  ~PageProcesses();
  PageProcesses(const PageProcesses&) = delete;
  PageProcesses& operator=(const PageProcesses&) = delete;

  // Makes a spare view and starts its process now, for the next page that
  // needs a process of its own; from then on, each time a page takes the
  // spare, the next is made once no page is loading.
  void StartAhead();
  // A view for a page whose first address is `address` (navigable, see
  // NavigableAddress); the caller owns the one reference.
  WebKitWebView* ViewFor(std::string_view address);

 private:
  struct Process {
    std::string site;
    std::vector<WebKitWebView*> views;
  };

  // Starts following `view`, which now shows `site`, in `process`.
  void Track(WebKitWebView* view, Process& process);
  // `view` has committed an address: it moves when its site changed.
  void Follow(WebKitWebView* view);
  void Forget(WebKitWebView* view);
  // A process of `site` that can take one page more; nullptr when none can.
  Process* ProcessWithRoom(const std::string& site);
  Process* ProcessOf(WebKitWebView* view);

  // Makes the spare and starts its process.
  void MakeSpare();
  // Hands the spare to a page; the next one is made later.
  WebKitWebView* TakeSpare();
  // Asks for an idle call when there is a spare to make and no page loads,
  // or a spare whose process ended to drop.
  void TendSpareWhenIdle();
  bool WantsSpare() const;
  bool AnyPageLoading() const;

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void OnLoadingChanged(WebKitWebView* view, GParamSpec* property, gpointer data);
  static void OnDestroy(GtkWidget* view, gpointer data);
  static void OnSpareTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                gpointer data);
  static gboolean OnIdle(gpointer data);

  std::list<Process> processes_;
  // Whether a spare is kept at all (StartAhead was called).
  bool keeps_spare_ = false;
  WebKitWebView* spare_ = nullptr;
  // A spare whose process ended, dropped outside the engine's signal.
  WebKitWebView* ended_spare_ = nullptr;
  // Spares whose process ended before a page took them, since a page last
  // started a process; at kSparesLostInARow no more are made until the next.
  int spares_lost_ = 0;
  guint idle_source_ = 0;
};

}  // namespace tavern::gtk
