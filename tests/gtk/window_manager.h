#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "gtk/program_fixture.h"

namespace tavern::testing {

// Openbox on the test's display for as long as the object lives; the
// constructor returns once it manages the windows.
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool running() const { return pid_ != 0; }

 private:
  pid_t pid_ = 0;
};

// How many windows the window manager lists as its clients (_NET_CLIENT_LIST).
unsigned long ManagedWindowCount();

// The actions the window manager allows on `window` (_NET_WM_ALLOWED_ACTIONS),
// without their _NET_WM_ACTION_ prefix.
std::vector<std::string> AllowedActions(GtkWindow* window);

// The window with its frame, in screen coordinates.
GdkRectangle FrameOf(GtkWindow* window);

// Presses the first button at `from`, moves the pointer by (dx, dy) in
// steps and lets go, as a hand drags the mouse.
void Drag(GdkPoint from, int dx, int dy);

}  // namespace tavern::testing
