// What is laid over a page: each layer at its level, whatever order the
// features lay them in, and the view given back whole.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gtk/page/view/page_layers.h"

namespace tavern::testing {
namespace {

using Level = gtk::PageLayers::Level;

// The names of the layers over the view, from the bottom up.
std::vector<std::string> LayersBottomUp(gtk::PageLayers& layers, WebKitWebView* view) {
  std::vector<std::string> names;
  GList* children = gtk_container_get_children(GTK_CONTAINER(layers.widget()));
  for (GList* each = children; each != nullptr; each = each->next) {
    auto* child = static_cast<GtkWidget*>(each->data);
    if (child != GTK_WIDGET(view)) names.emplace_back(gtk_widget_get_name(child));
  }
  g_list_free(children);
  return names;
}

TEST(PageLayers, EachLayerLiesAtItsLevelWhateverTheOrderItCameIn) {
  const std::array<Level, 3> levels{Level::kFindBox, Level::kNotice, Level::kDialog};
  std::array<int, 3> order{0, 1, 2};
  do {
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    {
      gtk::PageLayers layers(view);
      std::array<Gtk::Label, 3> widgets;
      for (int index : order) {
        widgets[index].set_name("level " + std::to_string(index));
        layers.Add(widgets[index], levels[index]);
      }
      EXPECT_EQ(LayersBottomUp(layers, view),
                (std::vector<std::string>{"level 0", "level 1", "level 2"}))
          << "added in the order " << order[0] << order[1] << order[2];

      layers.Remove(widgets[1]);
      EXPECT_EQ(LayersBottomUp(layers, view), (std::vector<std::string>{"level 0", "level 2"}));
      Gtk::Label second_dialog;
      second_dialog.set_name("level 2, later");
      layers.Add(second_dialog, Level::kDialog);
      layers.Add(widgets[1], Level::kNotice);
      EXPECT_EQ(LayersBottomUp(layers, view),
                (std::vector<std::string>{"level 0", "level 1", "level 2", "level 2, later"}));
      layers.Remove(second_dialog);
      for (auto& widget : widgets) layers.Remove(widget);
    }
    // The view is the caller's again, with no parent.
    EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view)), nullptr);
    g_object_unref(view);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace tavern::testing
