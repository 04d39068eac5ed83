/*
 * Keeps a cheap copy of a view's history. Each finished load and each Gather call take
 * SavedHistory while the frame entries counted since the last commit and the saved size stay
 * within bounds. Otherwise they set past_bounds_, which holds until the next commit and skips
 * SavedHistory. Gather then returns the fresh copy, or the older copy only while the current entry
 * still has the address it was taken at.
 */
#include "gtk/page/navigation/history_gatherer.h"

#include <cstring>

#include "gtk/page/navigation/kept_history.h"

namespace tavern::gtk {
namespace {

// Null for no entry, so callers need not check the list's ends.
const char* AddressOf(WebKitBackForwardListItem* entry) {
  return entry != nullptr ? webkit_back_forward_list_item_get_uri(entry) : nullptr;
}

}  // namespace

HistoryGatherer::HistoryGatherer(WebKitWebView* view)
    : view_(view), history_(webkit_web_view_get_back_forward_list(view)) {
  g_signal_connect(history_, "changed", G_CALLBACK(OnHistoryChanged), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
}

HistoryGatherer::~HistoryGatherer() {
  g_signal_handlers_disconnect_by_data(history_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

std::string HistoryGatherer::Gather() {
  Take();
  // Within bounds, Take has just refreshed kept_, so it is current.
  if (!past_bounds_) return kept_;
  // Past bounds, a copy taken while the current entry was at another address is dropped rather
  // than given.
  return kept_address_ == CurrentAddress() ? kept_ : std::string();
}

void HistoryGatherer::Take() {
  if (past_bounds_ || frame_entries_ > kMostFrameEntries) {
    past_bounds_ = true;
    return;
  }
  std::string saved = SavedHistory(view_);
  if (saved.size() > kMostBytes) {
    past_bounds_ = true;
    return;
  }
  kept_ = std::move(saved);
  kept_address_ = CurrentAddress();
}

std::string HistoryGatherer::CurrentAddress() const {
  const char* address = AddressOf(webkit_back_forward_list_get_current_item(history_));
  return address != nullptr ? address : "";
}

void HistoryGatherer::OnHistoryChanged(WebKitBackForwardList* list,
                                       WebKitBackForwardListItem* added, gpointer /*removed*/,
                                       gpointer data) {
  // Only additions count; a change that only removes entries comes with null here.
  if (added == nullptr) return;
  // An entry at the address of the one before it was made by a frame.
  const char* address = AddressOf(added);
  const char* before = AddressOf(webkit_back_forward_list_get_back_item(list));
  if (address != nullptr && before != nullptr && std::strcmp(address, before) == 0) {
    ++static_cast<HistoryGatherer*>(data)->frame_entries_;
  }
}

void HistoryGatherer::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  auto* gatherer = static_cast<HistoryGatherer*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    gatherer->frame_entries_ = 0;
    gatherer->past_bounds_ = false;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // Before the page's frames can have made much of it.
    gatherer->Take();
  }
}

}  // namespace tavern::gtk
