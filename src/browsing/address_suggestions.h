#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browsing/visited_pages.h"
#include "components/edit_box.h"
#include "components/window_events.h"

namespace tavern {

// The most pages the address box offers under it.
inline constexpr std::size_t kMostSuggestions = 8;

// The pages whose title or address as shown holds every word of `typed`
// (split at blanks, ASCII letters in either case), best first: the most
// visits weighed by how lately (at `now`, seconds since the epoch) the page
// was visited; at most kMostSuggestions. None for blank text.
std::vector<const VisitedPage*> SuggestedPages(const std::vector<VisitedPage>& pages,
                                               std::string_view typed, int64_t now);

// The list under one window's address box: which pages it offers and which
// one is chosen.
class AddressSuggestions {
 public:
  // The box's text changed: the pages that match it show, none chosen; the
  // list hides when none does.
  void Typed(EditBox& box, VisitedPages& pages, int64_t now);
  // Down chooses the next line (after the last: none, the text as typed),
  // Up the one before; Esc hides the list.
  void Press(EditBox& box, SuggestionKey key);
  // What Enter opens instead of the typed text: the chosen line's address
  // while the list shows; nullopt otherwise. The list hides either way.
  std::optional<std::string> TakeChosen(EditBox& box);
  // The address of clicked line `index`; the list hides.
  std::optional<std::string> TakeClicked(EditBox& box, int index);

 private:
  void Hide(EditBox& box);

  std::vector<Suggestion> lines_;
  std::vector<std::string> addresses_;
  int chosen_ = -1;
};

}  // namespace tavern
