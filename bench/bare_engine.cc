// The baseline for the benchmarks: the least a GTK program does to show
// pages in tabs, one WebKitGTK view per tab.
//
// Usage: bare_engine [--cpu] [--sandbox] <address> [<new-tab address>...]
// Opens <address> in the first tab. Return opens a new tab in front on the
// next <new-tab address>, in turn (or on <address>); Ctrl+W closes the front
// tab. With --cpu, pages are drawn on the CPU, never composited with OpenGL,
// as the browser draws them on a machine without a GPU. With --sandbox, its
// page processes run in the engine's sandbox, as the browser's do.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace {

struct Browser {
  GtkNotebook* tabs;
  bool on_cpu;
  char** new_tab_addresses;
  int new_tab_count;
  int next_new_tab = 0;
};

void OpenTab(Browser& browser, const char* address) {
  GtkWidget* view = webkit_web_view_new();
  if (browser.on_cpu) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_widget_show(view);
  const int index = gtk_notebook_append_page(browser.tabs, view, nullptr);
  gtk_notebook_set_current_page(browser.tabs, index);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
}

void CloseFrontTab(Browser& browser) {
  const int index = gtk_notebook_get_current_page(browser.tabs);
  if (index >= 0) gtk_notebook_remove_page(browser.tabs, index);
}

// Runs before the focused view sees the key, so the page cannot take it.
gboolean OnKeyPress(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  Browser& browser = *static_cast<Browser*>(data);
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  if (event->keyval == GDK_KEY_Return && !control) {
    OpenTab(browser, browser.new_tab_addresses[browser.next_new_tab]);
    browser.next_new_tab = (browser.next_new_tab + 1) % browser.new_tab_count;
    return TRUE;
  }
  if ((event->keyval == GDK_KEY_w || event->keyval == GDK_KEY_W) && control) {
    CloseFrontTab(browser);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  bool on_cpu = false;
  bool sandbox = false;
  for (; argc > 1 && std::string_view(argv[1]).starts_with("--"); --argc, ++argv) {
    const std::string_view option = argv[1];
    if (option == "--cpu") {
      on_cpu = true;
    } else if (option == "--sandbox") {
      sandbox = true;
    } else {
      return 2;
    }
  }
  if (argc < 2) return 2;
  gtk_init(nullptr, nullptr);
  if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare_engine");
  gtk_window_set_default_size(GTK_WINDOW(window), 957, 655);
  GtkWidget* tabs = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(tabs), TRUE);
  gtk_container_add(GTK_CONTAINER(window), tabs);

  Browser browser{GTK_NOTEBOOK(tabs), on_cpu, argc > 2 ? argv + 2 : argv + 1,
                  argc > 2 ? argc - 2 : 1};
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &browser);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  OpenTab(browser, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
