#include "gtk/page/processes/page_sandbox.h"

#include <cstdio>
#include <string>

namespace tavern::gtk {
namespace {

// The engine runs this very file for its sandbox.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

const char* Bubblewrap() {
#ifdef TAVERN_TEST_SWITCHES
  // The test build may name another, to show what happens where it fails.
  if (const char* other = g_getenv("TAVERN_TEST_BWRAP")) return other;
#endif
  return kBubblewrap;
}

// Runs bwrap once as the engine would for a page process; the reason it
// fails, or empty when it starts.
std::string WhyTheSandboxCannotStart() {
  const char* bubblewrap = Bubblewrap();
  // The namespaces the engine asks for (a process's own processes, host
  // name and network) over the whole file system, read-only.
  const char* argv[] = {bubblewrap,
                        "--die-with-parent",
                        "--unshare-pid",
                        "--unshare-uts",
                        "--unshare-net",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "true",
                        nullptr};
  gchar* error_output = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                    nullptr, nullptr, nullptr, &error_output, &status, &error)) {
    std::string why = error->message;
    g_error_free(error);
    return why;
  }
  std::string why;
  if (!g_spawn_check_wait_status(status, &error)) {
    why = error_output != nullptr && *error_output != '\0' ? g_strchomp(error_output)
                                                           : error->message;
    g_error_free(error);
  }
  g_free(error_output);
  return why;
}

}  // namespace

void SealPageProcesses(WebKitWebContext* context, const char* module_folder) {
  // The engine's own switch, which the user may set: then it starts no bwrap.
  const char* disabled = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  if (disabled != nullptr && g_strcmp0(disabled, "0") != 0) return;
  const std::string why = WhyTheSandboxCannotStart();
  if (!why.empty()) {
    // Pages that cannot start are worse than pages outside the sandbox.
    std::fprintf(stderr,
                 "tavern-browser: web pages run without the sandbox here: %s cannot start it "
                 "(%s)\n",
                 Bubblewrap(), why.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  if (module_folder != nullptr && g_file_test(module_folder, G_FILE_TEST_IS_DIR)) {
    webkit_web_context_add_path_to_sandbox(context, module_folder, TRUE);
  }
}

}  // namespace tavern::gtk
