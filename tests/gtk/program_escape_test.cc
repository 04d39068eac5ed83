/*
 * Tests where Esc goes. Inside a page, the page keeps the key and the window stays open; in the
 * address box, Esc closes the window. The form page has a plain field and a field whose script
 * cancels Esc. A capture-phase keyup listener stores the last key in lastKey, so PressEscape can
 * tell when the page has seen it. /secret answers 401 with a Basic challenge, so the engine shows
 * its own login form.
 */
#include <gtest/gtest.h>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Esc inside a page is the page's; elsewhere it closes the window.
class EscapeTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/form", "text/html",
                    Page("Form",
                         "<p id=text style=\"font-size:40px\">some text</p>"
                         "<input id=plain style=\"font-size:30px\">"
                         "<input id=scripted style=\"font-size:30px\" onkeydown=\"if "
                         "(event.key === 'Escape') event.preventDefault()\">"
                         "<script>addEventListener('keyup', e => lastKey = e.key, true)</script>"));
    // No body is set, only the status and the challenge header.
    server_.AddHandler("/secret", [](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
      soup_message_headers_append(soup_server_message_get_response_headers(message),
                                  "WWW-Authenticate", "Basic realm=\"tavern\"");
    });
    WriteHomePage(server_.Url("/form"));
    ASSERT_TRUE(Start());
  }
  // The window is taken as closed once window(1) is null.
  bool WindowOpen() { return platform_->window(1) != nullptr; }
  // Presses Esc and returns once the window's handlers have seen it: GTK
  // has dispatched it and, inside a page of tab `in_page`, the page has had
  // it (it hands a key back to the window before it runs the next script).
  void PressEscape(int in_page = 0) {
    PageInput::Press(GDK_KEY_Escape);
    DeliverInput();
    // With in_page 0, only GTK's dispatch is awaited, as for widgets outside any page.
    if (in_page == 0) return;
    // The wait also ends if the window has closed. A wrongly closing window then reaches the
    // test's WindowOpen assertion instead of timing out.
    ASSERT_TRUE(
        WaitFor([&] { return !WindowOpen() || RunScript(in_page, "lastKey") == "Escape"; }));
  }
};

// An empty typed string means nothing is typed and the element's value is not checked.
struct FieldCase {
  const char* name;
  const char* element;
  const char* typed;
};

class EscapeInAPageTest : public EscapeTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(EscapeInAPageTest, KeepsTheWindowAndWhatWasTyped) {
  const FieldCase& c = GetParam();
  PageInput(ViewOfTab(1), [this](const std::string& s) {
    return RunScript(1, s);
  }).ClickElement(c.element);
  PageInput::Type(c.typed);
  PressEscape(1);
  ASSERT_TRUE(WindowOpen());
  // The paragraph case types nothing and has no value to read back.
  if (*c.typed != '\0') {
    EXPECT_EQ(RunScript(1, std::string("document.getElementById('") + c.element + "').value"),
              c.typed);
  }
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/form"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeInAPageTest,
                         ::testing::Values(FieldCase{"PageText", "text", ""},
                                           FieldCase{"FieldTheScriptLeavesAlone", "plain", "hello"},
                                           FieldCase{"FieldWhoseScriptTakesEsc", "scripted",
                                                     "hello"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Depth-first search for the first mapped GtkEntry under widget; it returns nullptr when there is
// none. gtk_container_forall also visits internal children. Once one is found, later siblings are
// skipped through the out pointer.
GtkWidget* FindEntry(GtkWidget* widget) {
  if (GTK_IS_ENTRY(widget) && gtk_widget_get_mapped(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* out = static_cast<GtkWidget**>(data);
        if (*out == nullptr) *out = FindEntry(child);
      },
      &found);
  return found;
}

// The engine's login form shows as a GTK entry inside the view. Esc there is sent without waiting
// for a page script.
TEST_F(EscapeTest, InTheEnginesLoginFormKeepsTheWindow) {
  OpenTyped(server_.Url("/secret"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return FindEntry(GTK_WIDGET(ViewOfTab(2))) != nullptr; }))
      << "the engine showed no login form";
  Click(FindEntry(GTK_WIDGET(ViewOfTab(2))));
  PageInput::Type("user");
  PressEscape();
  EXPECT_TRUE(WindowOpen());
}

TEST_F(EscapeTest, InTheAddressBoxClosesTheWindow) {
  // The entry is focused first so that Esc goes to the address box and not the page.
  address_box().entry().grab_focus();
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return !WindowOpen(); }));
}

}  // namespace
}  // namespace tavern::testing
