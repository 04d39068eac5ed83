#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>

namespace tavern::gtk {

// Gathers a page's history for the session (SavedHistory) where it costs
// little. The engine's state of each entry holds every frame of its page,
// and each navigation of a frame adds an entry: a page of many navigating
// frames makes a history of megabytes that holds the GUI thread a tenth of
// a second and more each time it is gathered. So the entries the page's
// frames add (the page's own address unchanged) are counted from its last
// load; past kMostFrameEntries, or past kMostBytes gathered, the page gets
// the history taken when its load finished (or last gathered within those
// bounds) while its current entry is still the page's, else none: it then
// comes back at its address alone. A new load of the page starts again.
class HistoryGatherer {
 public:
  static constexpr int kMostFrameEntries = 16;
  static constexpr std::size_t kMostBytes = 256 * 1024;

  explicit HistoryGatherer(WebKitWebView* view);
  ~HistoryGatherer();
  HistoryGatherer(const HistoryGatherer&) = delete;
  HistoryGatherer& operator=(const HistoryGatherer&) = delete;

  // The page's history as SavedHistory gives it, within the bounds above.
  std::string Gather();

 private:
  // Gathers the history now into `kept_`, unless past the bounds.
  void Take();
  std::string CurrentAddress() const;

  static void OnHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem* added,
                               gpointer removed, gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);

  WebKitWebView* const view_;
  WebKitBackForwardList* const history_;
  // Entries the page's frames added since its last load.
  int frame_entries_ = 0;
  bool past_bounds_ = false;
  // The last history gathered within the bounds, and its current entry's address.
  std::string kept_;
  std::string kept_address_;
};

}  // namespace tavern::gtk
