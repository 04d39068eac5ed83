// How pages are drawn: composited with OpenGL only where a GPU draws it, and
// drawn on screen either way, whatever the page asks of the engine.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>

#include "gtk/local_server.h"
#include "gtk/page/processes/page_drawing.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

TEST(PageDrawingChoiceTest, CompositesWithGlOnlyWhereAGpuDrawsIt) {
  struct Case {
    bool render_node;
    const char* always_software;
    bool with_gl;
  };
  const Case cases[] = {
      {true, "", true},      {false, "", false},    {true, "1", false},
      {true, "true", false}, {true, "yes", false},  {true, "y", false},
      {true, "0", true},     {true, "false", true}, {false, "0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gtk::CompositePagesWithGl({c.render_node, c.always_software}), c.with_gl)
        << "render node " << c.render_node << ", LIBGL_ALWAYS_SOFTWARE=" << c.always_software;
  }
}

// Turns the page green, through a view transition where the page has them.
constexpr char kTransition[] = R"html(<!DOCTYPE html><html><head><title>drawn</title></head>
<body style="margin:0;background:#fff;height:100vh"><script>
function green() { document.body.style.background = "rgb(0, 192, 0)"; }
onload = () => setTimeout(() => document.startViewTransition ? document.startViewTransition(green)
                                                             : green(), 100);
</script></body></html>)html";

// The colour on screen at the middle of `page`'s view.
guint32 ColourOnScreen(RecordedPage& page) {
  GtkWidget* view = GTK_WIDGET(page.view());
  GtkAllocation area;
  gtk_widget_get_allocation(view, &area);
  int x = 0;
  int y = 0;
  gtk_widget_translate_coordinates(view, GTK_WIDGET(page.window()), area.width / 2, area.height / 2,
                                   &x, &y);
  GdkPixbuf* pixel =
      gdk_pixbuf_get_from_window(gtk_widget_get_window(GTK_WIDGET(page.window())), x, y, 1, 1);
  if (pixel == nullptr) return 0;
  const guchar* rgb = gdk_pixbuf_get_pixels(pixel);
  const guint32 colour = (guint32{rgb[0]} << 16) | (guint32{rgb[1]} << 8) | rgb[2];
  g_object_unref(pixel);
  return colour;
}

TEST(WebPageDrawingTest, APageThatAsksForAViewTransitionIsStillDrawn) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/transition", "text/html", kTransition);
  RecordedPage page;
  gtk_window_resize(page.window(), 400, 300);
  ASSERT_TRUE(LoadAndWait(page, server.Url("/transition")));
  EXPECT_TRUE(WaitUntil([&] { return ColourOnScreen(page) == 0x00c000; }, std::chrono::seconds(5)))
      << "on screen: " << std::hex << ColourOnScreen(page);
}

}  // namespace
}  // namespace tavern::testing
