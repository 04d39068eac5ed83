// Spell checking in a page's text fields on the real program: a misspelt
// word gets the dictionary's suggestions first in the right-click menu, and
// taking one puts it into the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtk/page/processes/spelling.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

class SpellingOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    // The word fills the field, so that a click in its middle is on it.
    server_.AddPage("/post", "text/html",
                    Page("post",
                         "<textarea id=post spellcheck=true style=\"font: 40px monospace;"
                         " width: 4ch; height: 1.2em; padding: 0; border: 0; overflow: hidden;"
                         " resize: none\"></textarea>"));
    WriteHomePage(server_.Url("/post"));
    ASSERT_TRUE(Start());
  }
  PageInput Input() {
    return PageInput(ViewOfTab(1), [this](const std::string& s) { return RunScript(1, s); });
  }
};

TEST_F(SpellingOnGtk, TheSystemsEnglishDictionaryIsUsed) {
  EXPECT_EQ(gtk::SpellingLanguages().front(), "en_US");
}

TEST_F(SpellingOnGtk, AMisspeltWordsSuggestionComesFirstAndIsTaken) {
  Input().ClickElement("post");
  PageInput::Type("helo");
  ASSERT_TRUE(
      WaitFor([&] { return RunScript(1, "document.getElementById('post').value") == "helo"; }));
  // Checked once the caret leaves the word.
  RunScript(1, "document.getElementById('post').blur()");
  Input().ClickElement("post", 3);
  ASSERT_TRUE(WaitFor([] { return OpenContextMenu() != nullptr; })) << "no context menu";
  const std::vector<std::string> labels = MenuItemLabels(OpenContextMenu());
  // The dictionary's guesses, then a separator and the engine's items.
  const auto separator = std::find(labels.begin(), labels.end(), "");
  const std::vector<std::string> guesses(labels.begin(), separator);
  EXPECT_NE(std::find(guesses.begin(), guesses.end(), "hello"), guesses.end())
      << ::testing::PrintToString(labels);
  ASSERT_TRUE(ActivateMenuItem(OpenContextMenu(), "hello"));
  EXPECT_TRUE(
      WaitFor([&] { return RunScript(1, "document.getElementById('post').value") == "hello"; }));
}

}  // namespace
}  // namespace tavern::testing
