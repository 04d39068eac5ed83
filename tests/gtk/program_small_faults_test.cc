#include <gtest/gtest.h>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

class SmallFaultsTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html",
                    Page("Home", "<a id=first href=\"/a\">first</a> <input id=second>"));
    server_.AddStalledPage("/slow", "text/html", "<html><head><title>Slow</title></head><body>");
  }
};

struct StopCase {
  const char* name;
  bool slow_home_page;
};

class StopDuringAFirstLoadTest : public SmallFaultsTest,
                                 public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringAFirstLoadTest, KeepsItsAddressInTheAddressBox) {
  WriteHomePage(server_.Url(GetParam().slow_home_page ? "/slow" : "/home"));
  ASSERT_TRUE(Start(/*wait_for_first_page=*/!GetParam().slow_home_page));
  const int k = GetParam().slow_home_page ? 1 : 2;
  if (k == 2) OpenTyped(server_.Url("/slow"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == k; }));
  ASSERT_TRUE(WaitFor([&] { return webkit_web_view_is_loading(ViewOfTab(k)); }));
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/slow") == 1; }));
  Click(toolbar().main_part(3));
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(ViewOfTab(k)); }));
  // What the stopped load still raises has been handled after the round trip.
  ASSERT_TRUE(SyncWithPage(k));
  EXPECT_EQ(address_box().text(), server_.Url("/slow"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopDuringAFirstLoadTest,
                         ::testing::Values(StopCase{"HomePage", true}, StopCase{"NewTab", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Tab goes from the address box straight to the page's first link, on from
// its last control one stop, to the toolbar, and from there back to the
// address box: no stop shows nothing, and the page's giving the focus back
// moves it once.
TEST_F(SmallFaultsTest, TabGoesFromTheAddressBoxToThePagesControlsAndBack) {
  WriteHomePage(server_.Url("/home"));
  ASSERT_TRUE(Start());
  GtkWidget* entry = GTK_WIDGET(address_box().entry().gobj());
  GtkWindow* window = main_window().window().gobj();
  gtk_widget_grab_focus(entry);
  const auto focus = [&] {
    GtkWidget* widget = gtk_window_get_focus(window);
    if (widget == entry) return std::string("address box");
    if (widget != nullptr &&
        gtk_widget_is_ancestor(widget, GTK_WIDGET(toolbar().toolbar().gobj()))) {
      return std::string("toolbar");
    }
    if (widget != GTK_WIDGET(ViewOfTab(1))) return std::string("elsewhere");
    return RunScript(1, "document.activeElement.id");
  };
  const std::vector<std::string> expected{"first", "second", "toolbar", "address box"};
  std::vector<std::string> stops;
  for (const std::string& stop : expected) {
    PressKey(entry, GDK_KEY_Tab);
    // The page takes the focus in its own process: wait for the stop it
    // should reach, and keep where the focus ended up when it does not.
    std::string reached;
    WaitFor([&] { return (reached = focus()) == stop; }, std::chrono::seconds(10));
    stops.push_back(reached);
  }
  EXPECT_EQ(stops, expected);
}

}  // namespace
}  // namespace tavern::testing
