/*
 * Holds the visited pages in memory, each with a lowercased text to search, found by address
 * through by_address_ and by host through hosts_. Each public call except Keeps first runs
 * TakeKept, which merges, once, the pages History has read from earlier runs. Visit and Retitle
 * change a page and hand it to History::Keep. by_address_ stores positions in pages_, so growing
 * the vector does not break the map.
 */
#include "browsing/visited_pages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "browsing/typed_address.h"
#include "text/shown_address.h"

namespace tavern {
namespace {

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    // Only bytes below 0x80 are lowered, so multi-byte UTF-8 sequences pass through unchanged.
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return text;
}

void Index(VisitedPage& visited) {
  const std::string& address = visited.page.address;
  std::string searched = visited.page.title + "\n" + address;
  // Only escapes and xn-- labels read otherwise (ICU is not cheap: a
  // history read at the start is indexed at once).
  const std::string lower = LowerAscii(address);
  if (lower.find('%') != std::string::npos || lower.find("xn--") != std::string::npos) {
    searched += "\n" + ShownAddress(address);
  }
  visited.searched = LowerAscii(std::move(searched));
}

}  // namespace

int64_t WallClockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool VisitedPages::Keeps(std::string_view address) {
  const std::string lower = LowerAscii(std::string(address.substr(0, 8)));
  return (lower.starts_with("http://") || lower.starts_with("https://")) &&
         !HostOf(address).empty();
}

void VisitedPages::Visit(std::string_view address, int64_t when) {
  if (!Keeps(address)) return;
  TakeKept();
  VisitedPage* visited = Find(address);
  // A new page starts at 0 visits and time 0, so the lines below bring it to 1 visit at `when`.
  if (visited == nullptr) visited = &Add(HistoryPage{std::string(address), "", 0, 0});
  ++visited->page.visits;
  // max keeps the latest time even when visits arrive out of order.
  visited->page.last_visit = std::max(visited->page.last_visit, when);
  Keep(*visited);
}

void VisitedPages::Retitle(std::string_view address, std::string_view title) {
  TakeKept();
  VisitedPage* visited = Find(address);
  // An unknown address is not added here; an unchanged title is neither indexed nor handed on.
  if (visited == nullptr || visited->page.title == title) return;
  visited->page.title = std::string(title);
  Index(*visited);
  Keep(*visited);
}

const std::vector<VisitedPage>& VisitedPages::Pages() {
  TakeKept();
  return pages_;
}

bool VisitedPages::KnowsHost(std::string_view host) {
  TakeKept();
  return hosts_.contains(std::string(host));
}

void VisitedPages::TakeKept() {
  // While History has not read the pages yet, it gives nullopt and every later call tries again;
  // once they are merged, kept_taken_ stops further attempts.
  if (history_ == nullptr || kept_taken_) return;
  std::optional<std::vector<HistoryPage>> kept = history_->TakeKeptPages();
  if (!kept) return;
  kept_taken_ = true;
  pages_.reserve(pages_.size() + kept->size());
  for (HistoryPage& page : *kept) {
    VisitedPage* visited = Find(page.address);
    if (visited == nullptr) {
      Add(std::move(page));
      continue;
    }
    // Visited in this run before the history was read: both counts stand.
    visited->page.visits += page.visits;
    visited->page.last_visit = std::max(visited->page.last_visit, page.last_visit);
    // A title from this run wins; the kept title only fills an empty one, and searched is rebuilt
    // because it holds the title.
    if (visited->page.title.empty()) {
      visited->page.title = std::move(page.title);
      Index(*visited);
    }
    Keep(*visited);
  }
}

VisitedPage* VisitedPages::Find(std::string_view address) {
  const auto found = by_address_.find(std::string(address));
  // The pointer is into pages_, so it stays valid only until the next Add grows the vector.
  return found == by_address_.end() ? nullptr : &pages_[found->second];
}

VisitedPage& VisitedPages::Add(HistoryPage page) {
  hosts_.insert(HostOf(page.address));
  // The size before emplace_back is the new element's position; callers Add only after Find found
  // nothing, so the key is new.
  by_address_.emplace(page.address, pages_.size());
  VisitedPage& visited = pages_.emplace_back();
  visited.page = std::move(page);
  Index(visited);
  return visited;
}

void VisitedPages::Keep(const VisitedPage& visited) {
  // Without a History, changes last only for this run.
  if (history_ != nullptr) history_->Keep(visited.page);
}

}  // namespace tavern
