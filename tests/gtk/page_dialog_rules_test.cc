// What a page's dialog says and when it offers to stop the page's dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk/page/dialogs/dialog_repeats.h"
#include "gtk/page/dialogs/dialog_texts.h"

namespace tavern::gtk {
namespace {

TEST(DialogCaptionTest, NamesThePagesSite) {
  const struct {
    const char* address;
    const char* caption;
  } cases[] = {
      {"http://bbs.example.org/thread?id=1", "bbs.example.org 上的网页显示："},
      {"http://127.0.0.1:8080/ask", "127.0.0.1:8080 上的网页显示："},
      {"https://user:secret@example.org/", "example.org 上的网页显示："},
      {"http://[::1]:8000/", "[::1]:8000 上的网页显示："},
      {"http://xn--fiqs8s.example/", "xn--fiqs8s.example 上的网页显示："},
      {"file:///tmp/a.html", "此网页显示："},
      {"about:blank", "此网页显示："},
      {"data:text/html,<script>alert(1)</script>", "此网页显示："},
      {"", "此网页显示："},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogCaption(c.address), c.caption) << c.address;
}

TEST(DialogTextTest, ShowsTheTextUpToABoundNeverCuttingACharacter) {
  EXPECT_EQ(DialogText("确定要删除这个帖子吗？\n<b>不是标记</b>"),
            "确定要删除这个帖子吗？\n<b>不是标记</b>");
  std::string exact;
  for (std::size_t i = 0; i < kDialogTextCharacters; ++i) exact += "帖";
  EXPECT_EQ(DialogText(exact), exact);
  EXPECT_EQ(DialogText(exact + "子"), exact + "…");
  EXPECT_EQ(DialogText(std::string("a\xff") + "b"), "a\uFFFDb");
}

TEST(DialogRepeatsTest, OffersTheStopFromTheThirdDialogThatFollowsClosely) {
  constexpr std::int64_t kSecond = 1'000'000;
  struct Step {
    std::int64_t asked_s;
    std::int64_t answered_s;
    bool offers;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a loop", {{0, 1, false}, {1, 2, false}, {2, 3, true}, {3, 4, true}}},
      {"a pause longer than the bound starts again",
       {{0, 1, false}, {1, 2, false}, {13, 14, false}, {14, 15, false}, {15, 16, true}}},
      // Counted from the answer: a page that asks again at once loops, however
      // long the member reads.
      {"slow answers", {{0, 30, false}, {31, 60, false}, {61, 90, true}}},
  };
  for (const auto& c : cases) {
    DialogRepeats repeats;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(repeats.Asked(c.steps[i].asked_s * kSecond), c.steps[i].offers)
          << c.name << ", dialog " << i + 1;
      repeats.Answered(c.steps[i].answered_s * kSecond);
    }
  }
  DialogRepeats repeats;
  for (int i = 0; i < 3; ++i) {
    repeats.Asked(i * kSecond);
    repeats.Answered(i * kSecond);
  }
  repeats.Reset();
  EXPECT_FALSE(repeats.Asked(3 * kSecond)) << "a new document starts a new run";
}

}  // namespace
}  // namespace tavern::gtk
