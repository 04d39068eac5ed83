#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "components/history.h"

namespace tavern {

// The wall clock in seconds since the epoch: when a visit is.
int64_t WallClockSeconds();

// A page of the history as the address box searches it.
struct VisitedPage {
  HistoryPage page;
  // The title, the address and, where it reads otherwise, the address as
  // a member reads it (ShownAddress), ASCII in lower case, a line each:
  // what typed words are found in.
  std::string searched;
};

// The pages the member visited, in memory on the GUI thread: those this run
// visited and, once the history has read them, those of earlier runs. Each
// change is handed to the history, which writes it on a thread of its own.
class VisitedPages {
 public:
  // Keeps the pages in `history` from now on (nullptr: for this run only).
  void Attach(History* history) { history_ = history; }
  // Whether `address` is one a visit of is kept: an http or https address.
  static bool Keeps(std::string_view address);
  // A visit of `address` at `when` (seconds since the epoch); an address
  // not kept (Keeps) is left out.
  void Visit(std::string_view address, int64_t when);
  // The page at `address`, visited, has the title `title`.
  void Retitle(std::string_view address, std::string_view title);
  // Every page, in no order.
  const std::vector<VisitedPage>& Pages();
  // Whether `host` (lower case, no port) is the host of a page visited.
  bool KnowsHost(std::string_view host);

 private:
  // The kept pages merged in, when the history has read them.
  void TakeKept();
  VisitedPage* Find(std::string_view address);
  VisitedPage& Add(HistoryPage page);
  void Keep(const VisitedPage& page);

  History* history_ = nullptr;
  bool kept_taken_ = false;
  std::vector<VisitedPage> pages_;
  std::unordered_map<std::string, std::size_t> by_address_;
  std::unordered_set<std::string> hosts_;
};

}  // namespace tavern
