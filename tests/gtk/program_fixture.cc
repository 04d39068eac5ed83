/*
 * Runs the real program inside the test process and drives it as a person would. Each fixture
 * makes a temporary run folder, a test writes config.ini there, and Start builds the GTK platform
 * and the program over that folder; the destructor tears both down and deletes the folder. Every
 * wait spins the GLib main loop through WaitFor, parts of the window are found by looking up named
 * components, page scripts run through WebKit, and clicks and keys go through XTest so that the X
 * server and GTK deliver them. Accessors that go through platform_ or program_ need Start to have
 * run first.
 */
#include "gtk/program_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtk/screen_point.h"
#include "text/encoding.h"

namespace tavern::testing {

// done is polled before the deadline is checked, so a condition that already holds returns true at
// once, and a false one is polled again on each pass until the deadline.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // With may_block FALSE the iteration returns whether it dispatched anything; sleeping 2 ms
    // only when idle keeps the loop from spinning the CPU while still reacting quickly.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void Linger(std::chrono::milliseconds time) {
  // A condition that never holds makes WaitFor run the loop for the whole time; its false result
  // is dropped.
  WaitFor([] { return false; }, time);
}

void DeliverInput() {
  // The reply to XSync comes after the events that the input made, so they
  // are in GDK's queue once it returns.
  XSync(gdk_x11_display_get_xdisplay(gdk_display_get_default()), False);
  while (gdk_events_pending()) g_main_context_iteration(nullptr, FALSE);
}

// title and body are pasted in unescaped; the charset meta lets non-ASCII titles come through as
// UTF-8.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

ProgramOnGtk::ProgramOnGtk() {
  std::string pattern = "/tmp/tavern-program-XXXXXX";
  // mkdtemp fills the XXXXXX in the string's own buffer; without a folder there is nowhere for
  // config.ini, so the run stops.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  run_directory_ = pattern;
}

ProgramOnGtk::~ProgramOnGtk() {
  // Disconnected first so that a pending 20 ms watcher cannot call main_window() after platform_
  // is gone.
  for (sigc::connection& watcher : watchers_) watcher.disconnect();
  // The windows go first, while the program's handlers still exist.
  platform_.reset();
  program_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(run_directory_, ignored);
}

void ProgramOnGtk::WriteHomePage(const std::string& home_page) {
  // Binary mode keeps the \r\n line ends byte for byte; the whole text, section name included, is
  // converted before it is written.
  std::ofstream(run_directory_ + "/config.ini", std::ios::binary)
      << *Utf8ToGb18030("[主页]\r\nhomepage=" + home_page + "\r\n");
}

std::string ProgramOnGtk::ReadConfig() const {
  // Raw bytes of the file, so a test can check the encoding it was written in; a missing file
  // reads as an empty string.
  std::ifstream in(run_directory_ + "/config.ini", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ProgramOnGtk::OtherSiteUrl(const std::string& path) const {
  return "http://localhost:" + std::to_string(server_.port()) + path;
}

bool ProgramOnGtk::Start(bool wait_for_first_page) {
  // The platform comes first because the Program is built over it by reference and must not
  // outlive it.
  platform_ = std::make_unique<gtk::GtkPlatform>(run_directory_);
  program_ = std::make_unique<Program>(*platform_);
  program_->Start();
  // Wait for the window to be on screen and laid out.
  GtkWidget* window = GTK_WIDGET(main_window().window().gobj());
  // The window being mapped is not enough: the program must also have made its first browser box,
  // which the page accessors below depend on.
  if (!WaitFor([&] { return gtk_widget_get_mapped(window) && !boxes().empty(); })) return false;
  // Tests whose first page cannot load stop here; the wait below would otherwise run to its
  // time-out.
  if (!wait_for_first_page) return true;
  return WaitFor([&] {
    return !boxes().empty() && !webkit_web_view_is_loading(ViewOfTab(1)) &&
           StatusText() == "准备就绪";
  });
}

// Window 1 is taken as the main window and dereferenced unchecked.
gtk::PlatformWindow& ProgramOnGtk::main_window() { return *platform_->window(1); }

TabStrip& ProgramOnGtk::tabs() { return tab_strip_component().model(); }

gtk::TabStripView& ProgramOnGtk::tab_view() { return tab_strip_component().view(); }

gtk::TabStripComponent& ProgramOnGtk::tab_strip_component() {
  // The component is looked up by name on every call; the found id and component are dereferenced
  // unchecked, and the reference dynamic_cast throws std::bad_cast if the component is of another
  // type.
  const auto id = main_window().components().FindComponent(kTabStripName);
  return dynamic_cast<gtk::TabStripComponent&>(*main_window().components().GetComponent(*id));
}

gtk::EditBoxComponent& ProgramOnGtk::address_box() {
  const auto id = main_window().components().FindComponent(kAddressBoxName);
  return dynamic_cast<gtk::EditBoxComponent&>(*main_window().components().GetComponent(*id));
}

gtk::ToolbarComponent& ProgramOnGtk::toolbar() {
  const auto id = main_window().components().FindComponent(kToolbarName);
  return dynamic_cast<gtk::ToolbarComponent&>(*main_window().components().GetComponent(*id));
}

gtk::StatusBarComponent& ProgramOnGtk::status_bar() {
  const auto id = main_window().components().FindComponent(kStatusBarName);
  return dynamic_cast<gtk::StatusBarComponent&>(*main_window().components().GetComponent(*id));
}

gtk::WebViewComponent& ProgramOnGtk::PageOfTab(int k) {
  // k counts tabs as the tests do, from 1; at() rejects a k past the list.
  return dynamic_cast<gtk::WebViewComponent&>(*platform_->GetComponent(boxes().at(k)));
}

WebKitWebView* ProgramOnGtk::ViewOfTab(int k) {
  return WEBKIT_WEB_VIEW(PageOfTab(k).page()->widget());
}

bool ProgramOnGtk::IsOnScreen(int k) {
  GtkWidget* widget = GTK_WIDGET(ViewOfTab(k));
  // A page counts as on screen only when its parent lets it show and it is mapped as well.
  return gtk_widget_get_child_visible(widget) && gtk_widget_get_mapped(widget);
}

int ProgramOnGtk::FrontTab() {
  // 0 when no page is on screen, k when exactly page k is, -1 as soon as a second one is found:
  // with pages 1 and 2 both shown the loop stops at k = 2.
  int front = 0;
  for (int k = 1; k <= boxes().size(); ++k) {
    if (IsOnScreen(k)) {
      if (front != 0) return -1;  // two pages on screen
      front = k;
    }
  }
  return front;
}

bool ProgramOnGtk::WaitLoaded(int k, const std::string& address) {
  return WaitFor([&] {
    // The size check comes first so that PageOfTab is never asked for a tab not made yet.
    return k <= boxes().size() && PageOfTab(k).url() == address &&
           !webkit_web_view_is_loading(ViewOfTab(k));
  });
}

std::string ProgramOnGtk::RunScript(int k, const std::string& script) {
  struct Result {
    bool done = false;
    std::string value;
  };
  // The answer may come after a time-out, once this call has returned: it
  // goes into a result that lives until then.
  auto result = std::make_shared<Result>();
  webkit_web_view_evaluate_javascript(
      ViewOfTab(k), script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* object, GAsyncResult* async, gpointer data) {
        // Taking ownership here deletes that heap copy when the callback ends, releasing the
        // Result if RunScript has already returned.
        std::unique_ptr<std::shared_ptr<Result>> holder(
            static_cast<std::shared_ptr<Result>*>(data));
        Result& out = **holder;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), async, &error);
        if (value != nullptr) {
          char* text = jsc_value_to_string(value);
          // jsc_value_to_string gives the JavaScript string form, so null reads "null" and true
          // reads "true", as the tests compare.
          out.value = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          // A failure comes back as text naming the error, so a comparison in a test fails with
          // the reason in its message.
          out.value = std::string("<failed: ") + (error ? error->message : "?") + ">";
          if (error) g_error_free(error);
        }
        out.done = true;
      },
      new std::shared_ptr<Result>(result));
  // After the 20 s default time-out the caller gets this marker; the Result stays alive for the
  // late callback.
  if (!WaitFor([&] { return result->done; })) return "<timed out>";
  return result->value;
}

// A literal string script: its value coming back proves the page's process has answered through
// the main loop.
bool ProgramOnGtk::SyncWithPage(int k) { return RunScript(k, "'synced'") == "synced"; }

namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The widget's centre in root window coordinates.
Point RootCentre(GtkWidget* widget) {
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  // Half the allocation gives the centre in widget coordinates, e.g. a 200x30 widget gives (100,
  // 15), which ScreenPoint maps to the root window.
  const GdkPoint centre = ScreenPoint(widget, box.width / 2, box.height / 2);
  return {centre.x, centre.y};
}

void MovePointer(Point at) {
  // Screen number -1 makes XTest use the current screen.
  XTestFakeMotionEvent(XDisplay(), -1, at.x, at.y, CurrentTime);
  DeliverInput();
}

}  // namespace

void ProgramOnGtk::Click(GtkWidget* widget, int button) {
  // A control just added is on screen once its window has shown it.
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(widget); }));
  ClickAt(RootCentre(widget), button);
}

void ProgramOnGtk::PointAt(GtkWidget* widget) {
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(widget); }));
  MovePointer(RootCentre(widget));
}

void ProgramOnGtk::ClickAt(Point screen, int button) {
  MovePointer(screen);
  // Press then release with no delay between them; DeliverInput then waits until GTK has
  // dispatched both.
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), False, CurrentTime);
  DeliverInput();
}

void ProgramOnGtk::ClickTab(int index, int button) {
  Gtk::Label* label = tab_view().tab_label(index);
  ASSERT_NE(label, nullptr);
  Click(GTK_WIDGET(label->gobj()), button);
}

void ProgramOnGtk::PressKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers) {
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(widget); }));
  // Keys go to the window under the pointer while no window manager runs.
  MovePointer(RootCentre(widget));
  Display* display = XDisplay();
  std::vector<KeyCode> held;
  // Modifiers go down in the order Control, Alt, Shift and come up in reverse, so the key is seen
  // with every one held: Control|Shift gives Ctrl down, Shift down, key, Shift up, Ctrl up.
  if (modifiers & GDK_CONTROL_MASK) held.push_back(XKeysymToKeycode(display, XK_Control_L));
  if (modifiers & GDK_MOD1_MASK) held.push_back(XKeysymToKeycode(display, XK_Alt_L));
  if (modifiers & GDK_SHIFT_MASK) held.push_back(XKeysymToKeycode(display, XK_Shift_L));
  for (const KeyCode code : held) XTestFakeKeyEvent(display, code, True, CurrentTime);
  // The keyval is used as an X keysym; 0 means no key on the current keymap produces it.
  const KeyCode code = XKeysymToKeycode(display, keyval);
  ASSERT_NE(code, 0) << "no key for " << keyval;
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    XTestFakeKeyEvent(display, *it, False, CurrentTime);
  }
  DeliverInput();
}

void ProgramOnGtk::OpenTyped(const std::string& address) {
  Gtk::Entry& entry = address_box().entry();
  // Focus goes to the entry and the cursor to the end, so the Return sent through X reaches it as
  // typed input.
  entry.grab_focus();
  entry.set_text(address);
  entry.set_position(-1);
  PressKey(GTK_WIDGET(entry.gobj()), GDK_KEY_Return);
}

void ProgramOnGtk::SelectMenu(const std::string& caption) {
  // Find the menu bar item that holds the caption and activate it, as the
  // keyboard does with the item's mnemonic.
  const int item = FindMenuItem(MainWindowDefinition(), caption);
  ASSERT_GE(item, 0) << caption;
  const std::vector<Gtk::MenuItem*> items = main_window().menus().MenuItemsOf(item);
  ASSERT_FALSE(items.empty()) << caption;
  // Only the first GTK item made for that definition item is activated.
  items.front()->activate();
}

void ProgramOnGtk::WhenPopupOpens(std::function<void(Gtk::Menu&)> act) {
  // Polls every 20 ms: returning true keeps the timeout, false removes it after act has run once.
  // The lambda captures this, which is why the destructor disconnects every watcher.
  watchers_.push_back(Glib::signal_timeout().connect(
      [this, act] {
        Gtk::Menu* popup = main_window().menus().open_popup();
        if (popup == nullptr || !popup->get_mapped()) return true;
        act(*popup);
        return false;
      },
      20));
}

void ProgramOnGtk::ChooseItem(Gtk::Menu& menu, const std::string& caption) {
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    // Labels must match exactly; the first matching item is selected and activated, and
    // force_deactivate closes the menu.
    if (item != nullptr && item->get_label() == caption) {
      menu.select_item(*item);
      menu.activate_item(*item, /*force_deactivate=*/true);
      return;
    }
  }
  ADD_FAILURE() << "no item " << caption;
  // Closing the menu lets a pop-up loop that waits on it end, so the test continues and reports
  // the non-fatal failure.
  menu.deactivate();
}

void ProgramOnGtk::WhenWindowOpens(std::function<void(GtkWindow*)> act) {
  watchers_.push_back(Glib::signal_timeout().connect(
      [this, act] {
        const std::vector<GtkWindow*> others = OtherWindows();
        // Only the first other window is acted on, and only once it is mapped.
        if (others.empty() || !gtk_widget_get_mapped(GTK_WIDGET(others.front()))) return true;
        act(others.front());
        return false;
      },
      20));
}

std::vector<GtkWindow*> ProgramOnGtk::OtherWindows() {
  std::vector<GtkWindow*> others;
  GtkWindow* main = main_window().window().gobj();
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    // Pop-ups and menus are not GTK_WINDOW_TOPLEVEL, so only real windows besides the main one
    // count, and hidden ones are left out.
    if (window == main || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    others.push_back(window);
  }
  // Only the list is freed; the windows in it are not owned here.
  g_list_free(all);
  return others;
}

}  // namespace tavern::testing
