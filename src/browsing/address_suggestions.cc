/*
 * Ranks the visited pages against the words typed in the address box, and keeps one window's list
 * of them under the box. SuggestedPages splits the text into words and keeps each page whose
 * searched text holds every word. It scores each kept page by its visits times a weight for its
 * age, then sorts only the best few. AddressSuggestions holds the shown lines and their addresses
 * side by side, so an index into either names the same page. It also tracks which line Down and Up
 * have chosen; -1 means the text as typed.
 */
#include "browsing/address_suggestions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "text/shown_address.h"

namespace tavern {
namespace {

// Seconds in a day. Ages passed to Lateness are in seconds.
constexpr int64_t kDay = 24 * 60 * 60;

// Typed words, ASCII letters in lower case; a blank is an ASCII space, tab
// or the full-width space.
std::vector<std::string> Words(std::string_view typed) {
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) words.push_back(std::exchange(word, std::string()));
  };
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      end_word();
    } else if (typed.substr(i).starts_with("\u3000")) {
      end_word();
      i += 2;
    } else {
      // Only ASCII letters are lowered. Bytes of 0x80 and above are copied as they are.
      word += c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    }
  }
  end_word();
  return words;
}

// How much a visit counts by how long ago it was.
double Lateness(int64_t age) {
  // Example: a page visited 5 times three days ago scores 5 × 70 = 350. That beats a page visited
  // 10 times four months ago, which scores 10 × 10 = 100.
  if (age <= kDay) return 100;
  if (age <= 7 * kDay) return 70;
  if (age <= 30 * kDay) return 50;
  if (age <= 90 * kDay) return 30;
  return 10;
}

struct Ranked {
  const VisitedPage* page;
  double score;
};

// Equal scores are ordered by the later visit, then by address. This makes the result independent
// of where the pages sit in the input list.
bool Better(const Ranked& a, const Ranked& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.page->page.last_visit != b.page->page.last_visit) {
    return a.page->page.last_visit > b.page->page.last_visit;
  }
  return a.page->page.address < b.page->page.address;
}

}  // namespace

std::vector<const VisitedPage*> SuggestedPages(const std::vector<VisitedPage>& pages,
                                               std::string_view typed, int64_t now) {
  const std::vector<std::string> words = Words(typed);
  std::vector<const VisitedPage*> best;
  if (words.empty()) return best;
  std::vector<Ranked> found;
  for (const VisitedPage& visited : pages) {
    const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
      // Each word is looked up as a substring of the page's searched text, so "ex" matches any
      // text holding "example".
      return visited.searched.find(word) != std::string::npos;
    });
    if (!all) continue;
    // A last visit later than `now`, as after a clock change, counts as age zero rather than a
    // negative age.
    const int64_t age = std::max<int64_t>(0, now - visited.page.last_visit);
    found.push_back(Ranked{&visited, static_cast<double>(visited.page.visits) * Lateness(age)});
  }
  // Only the first `count` places are sorted. The rest of `found` stays in unspecified order and
  // is dropped.
  const std::size_t count = std::min(found.size(), kMostSuggestions);
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), found.end(),
                    Better);
  for (std::size_t i = 0; i < count; ++i) best.push_back(found[i].page);
  return best;
}

void AddressSuggestions::Typed(EditBox& box, VisitedPages& pages, int64_t now) {
  const std::vector<const VisitedPage*> best = SuggestedPages(pages.Pages(), box.text(), now);
  // No match clears the kept lines as it hides the list, so a later Press finds nothing and hides
  // as well.
  if (best.empty()) return Hide(box);
  lines_.clear();
  addresses_.clear();
  for (const VisitedPage* visited : best) {
    const std::string shown = ShownAddress(visited->page.address);
    const std::string& title = visited->page.title;
    lines_.push_back(Suggestion{title.empty() ? shown : title, shown});
    addresses_.push_back(visited->page.address);
  }
  // A fresh list starts with no line chosen, so Enter opens the typed text until Down is pressed.
  chosen_ = -1;
  box.ShowSuggestions(lines_, chosen_);
}

void AddressSuggestions::Press(EditBox& box, SuggestionKey key) {
  if (lines_.empty()) return Hide(box);
  const int count = static_cast<int>(lines_.size());
  switch (key) {
    case SuggestionKey::kEscape:
      return Hide(box);
    case SuggestionKey::kDown:
      // Example with 3 lines: Down steps -1, 0, 1, 2, then back to -1. Up from -1 goes to 2.
      chosen_ = chosen_ + 1 < count ? chosen_ + 1 : -1;
      break;
    case SuggestionKey::kUp:
      chosen_ = chosen_ < 0 ? count - 1 : chosen_ - 1;
      break;
  }
  box.ShowSuggestions(lines_, chosen_);
}

std::optional<std::string> AddressSuggestions::TakeChosen(EditBox& box) {
  std::optional<std::string> chosen;
  // A chosen line counts only while the box still shows its list and the index is within the
  // addresses.
  if (box.SuggestionsShown() && chosen_ >= 0 && chosen_ < static_cast<int>(addresses_.size())) {
    chosen = addresses_[static_cast<std::size_t>(chosen_)];
  }
  Hide(box);
  return chosen;
}

std::optional<std::string> AddressSuggestions::TakeClicked(EditBox& box, int index) {
  std::optional<std::string> clicked;
  if (index >= 0 && index < static_cast<int>(addresses_.size())) {
    clicked = addresses_[static_cast<std::size_t>(index)];
  }
  Hide(box);
  return clicked;
}

void AddressSuggestions::Hide(EditBox& box) {
  lines_.clear();
  addresses_.clear();
  chosen_ = -1;
  if (box.SuggestionsShown()) box.HideSuggestions();
}

}  // namespace tavern
