/*
 * Starts openbox as a child process for the test and reads or drives it through X11 on the default
 * GDK display's connection. The EWMH properties the window manager publishes on the root window
 * and on each window give its client count and a window's allowed actions. XTest fakes the pointer
 * motion and button events for drags. WindowManager must have started openbox for those properties
 * to be set.
 */
#include "gtk/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string_view>

// Passed to posix_spawnp so openbox inherits the test's environment.
extern char** environ;

namespace tavern::testing {
namespace {

Display* XDisplayOf() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Moves the pointer and lets the program see the motion.
void MoveTo(int x, int y) {
  XTestFakeMotionEvent(XDisplayOf(), -1, x, y, CurrentTime);
  XFlush(XDisplayOf());
  // A drag on a title bar is the window manager's, another program, which
  // gives no sign of having taken the motion.
  Linger(std::chrono::milliseconds(40));
}

}  // namespace

WindowManager::WindowManager() {
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  // On a failed spawn pid_ stays 0, so running() reports false and the destructor does nothing.
  if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    pid_ = 0;
    return;
  }
  GdkScreen* screen = gdk_screen_get_default();
  // Polls until GDK names the manager "Openbox"; a timeout only records a failure, and the
  // destructor still stops the process.
  if (!WaitFor([&] {
        return std::strcmp(gdk_x11_screen_get_window_manager_name(screen), "Openbox") == 0;
      })) {
    ADD_FAILURE() << "openbox did not start";
  }
}

WindowManager::~WindowManager() {
  if (pid_ == 0) return;
  // waitpid reaps the child after SIGTERM, so no zombie is left behind.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

unsigned long ManagedWindowCount() {
  Display* display = XDisplayOf();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // Reads at most 1024 entries; if the call fails, count stays 0.
  XGetWindowProperty(display, DefaultRootWindow(display),
                     XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 1024, False, XA_WINDOW,
                     &type, &format, &count, &left, &data);
  if (data != nullptr) XFree(data);
  return count;
}

std::vector<std::string> AllowedActions(GtkWindow* window) {
  std::vector<std::string> actions;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) return actions;
  Display* display = XDisplayOf();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False);
  if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk_window), property, 0, 64, False, XA_ATOM,
                         &type, &format, &count, &left, &data) != Success ||
      data == nullptr) {
    return actions;
  }
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = XGetAtomName(display, atoms[i]);
    if (name == nullptr) continue;
    std::string action = name;
    XFree(name);
    constexpr std::string_view kPrefix = "_NET_WM_ACTION_";
    // For example "_NET_WM_ACTION_MOVE" becomes "MOVE"; a name without the prefix is kept whole.
    if (action.starts_with(kPrefix)) action.erase(0, kPrefix.size());
    actions.push_back(action);
  }
  XFree(data);
  return actions;
}

GdkRectangle FrameOf(GtkWindow* window) {
  GdkRectangle frame{0, 0, 0, 0};
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window with no GdkWindow yet gives an all-zero rectangle.
  if (gdk_window != nullptr) gdk_window_get_frame_extents(gdk_window, &frame);
  return frame;
}

void Drag(GdkPoint from, int dx, int dy) {
  MoveTo(from.x, from.y);
  XTestFakeButtonEvent(XDisplayOf(), 1, True, CurrentTime);
  XFlush(XDisplayOf());
  constexpr int kSteps = 5;
  for (int step = 1; step <= kSteps; ++step) {
    // Integer steps keep the last point exact: with dx 12 the offsets are 2, 4, 7, 9, 12.
    MoveTo(from.x + dx * step / kSteps, from.y + dy * step / kSteps);
  }
  XTestFakeButtonEvent(XDisplayOf(), 1, False, CurrentTime);
  XFlush(XDisplayOf());
}

}  // namespace tavern::testing
