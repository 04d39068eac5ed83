// The window's own texts in the desktop's light and dark themes: the tab
// captions, the status bar and the address box stay readable, measured
// from the drawn pixels (WCAG's contrast ratio, at least 4.5 : 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Turns an sRGB byte into linear light, the first step of WCAG's relative luminance. For example,
// 128 gives c ≈ 0.502, which is above 0.03928, so the result is ((0.502 + 0.055) / 1.055)^2.4 ≈
// 0.216.
double Channel(guint8 value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Reads pixel[0..2] as red, green and blue, then weights them, so white gives 1 and black gives 0.
double Luminance(const guint8* pixel) {
  return 0.2126 * Channel(pixel[0]) + 0.7152 * Channel(pixel[1]) + 0.0722 * Channel(pixel[2]);
}

struct Drawn {
  double background;  // the luminance most pixels have
  double contrast;    // of the pixel farthest from it
};

// What `widget` looks like on screen now.
Drawn Measure(GtkWidget* widget) {
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  int x = 0, y = 0;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
  // Copies the widget's area from its toplevel's window, at the offset found by
  // translate_coordinates. A null copy gives {0, 0}, which fails the 4.5 check.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(gtk_widget_get_window(toplevel), x, y, box.width, box.height);
  if (pixbuf == nullptr) return {0, 0};
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Counts each distinct RGB colour and ignores alpha; stepping by `channels` handles both 3 and 4
  // bytes per pixel.
  std::map<guint32, int> counts;
  for (int row = 0; row < box.height; ++row) {
    for (int column = 0; column < box.width; ++column) {
      const guint8* p = pixels + row * stride + column * channels;
      ++counts[(guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2]];
    }
  }
  g_object_unref(pixbuf);
  // The most common colour is taken as the background. When counts tie, max_element keeps the
  // first, which is the lowest RGB key.
  const guint32 most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  const auto luminance = [](guint32 rgb) {
    const guint8 p[3] = {guint8(rgb >> 16), guint8(rgb >> 8), guint8(rgb)};
    return Luminance(p);
  };
  const double background = luminance(most);
  // The text is taken as the colour farthest in luminance from the background. Contrast is
  // (lighter + 0.05) / (darker + 0.05), so black on white gives 1.05 / 0.05 = 21.
  double farthest = background;
  for (const auto& [rgb, count] : counts) {
    if (std::abs(luminance(rgb) - background) > std::abs(farthest - background)) {
      farthest = luminance(rgb);
    }
  }
  const double lighter = std::max(background, farthest), darker = std::min(background, farthest);
  return {background, (lighter + 0.05) / (darker + 0.05)};
}

class ThemeOnGtk : public ProgramOnGtk, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // The theme is set before Start, so the window is first drawn in it; the parameter true
    // selects the dark variant.
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita",
                 "gtk-application-prefer-dark-theme", GetParam() ? TRUE : FALSE, nullptr);
    server_.AddPage("/a", "text/html", Page("公会首页", "a"));
    server_.AddPage("/b", "text/html", Page("团队活动", "b"));
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
    OpenTyped(server_.Url("/b"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, server_.Url("/b")));
    // Waiting for the caption's text means the measurement sees the drawn title rather than an
    // empty label.
    ASSERT_TRUE(WaitFor(
        [&] { return std::string(tab_view().tab_label(2)->get_text()).starts_with("团队活动"); }));
    DrainMainLoop();
  }
};

TEST_P(ThemeOnGtk, TheWindowsTextsAreReadable) {
  const bool dark = GetParam();
  const std::map<std::string, GtkWidget*> texts{
      {"the shown tab's caption", GTK_WIDGET(tab_view().tab_label(2)->gobj())},
      {"a tab behind", GTK_WIDGET(tab_view().tab_label(1)->gobj())},
      {"the status bar", GTK_WIDGET(status_bar().part_label(1)->gobj())},
      {"the address box", GTK_WIDGET(address_box().entry().gobj())}};
  for (const auto& [name, widget] : texts) {
    Drawn drawn{};
    // Drawn once the theme's change has reached the screen.
    WaitFor([&] {
      drawn = Measure(widget);
      // A background luminance below 0.2 counts as dark.
      return (drawn.background < 0.2) == dark && drawn.contrast >= 4.5;
    });
    EXPECT_EQ(drawn.background < 0.2, dark) << name << ": background " << drawn.background;
    EXPECT_GE(drawn.contrast, 4.5) << name;
    std::printf("  %s theme, %s: contrast %.1f : 1\n", dark ? "dark" : "light", name.c_str(),
                drawn.contrast);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeOnGtk, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace tavern::testing
