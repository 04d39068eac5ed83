// Tavern Browser: the program on the GTK platform.
#include <glib.h>

#include <filesystem>
#include <system_error>

#include "app/start_up.h"
#include "gtk/gtk_platform.h"

namespace {

// The folder that holds the program file.
std::string RunDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  return program.parent_path().string();
}

}  // namespace

int main() {
  // The window's class, which the desktop entry names, whatever the file is called.
  g_set_prgname("tavern-browser");
  tavern::gtk::GtkPlatform platform(RunDirectory());
  tavern::RunProgram(platform);
}
