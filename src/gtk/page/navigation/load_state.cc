/*
 * Keeps one view's load progress from engine events. Started records a fallback address, Committed
 * decides whether history keeps the document, and Finished picks the completed address.
 */
#include "gtk/page/navigation/load_state.h"

#include <utility>

namespace tavern::gtk {

void LoadState::Started(std::string address) {
  started_address_ = std::move(address);
  loading_ = true;
}

bool LoadState::Committed() {
  committed_ = true;
  loading_ = true;
  const bool error_page = std::exchange(error_page_coming_, false);
  return !error_page && !form_sent_;
}

std::string LoadState::Finished(const std::string& view_address) {
  loading_ = false;
  // A failed address is used once and then cleared, so the next load does not report it.
  std::string address = std::exchange(failed_address_, std::string());
  if (address.empty()) address = view_address;
  if (address.empty()) address = started_address_;
  return address;
}

std::string LoadState::TakeSayAfterLoad() { return std::exchange(say_after_load_, std::string()); }

}  // namespace tavern::gtk
