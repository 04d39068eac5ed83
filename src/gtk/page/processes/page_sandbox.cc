#include "gtk/page/processes/page_sandbox.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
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

// The engine's own switch, which the user may set: then it starts no bwrap.
bool SandboxSwitchedOff() {
  const char* disabled = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  return disabled != nullptr && g_strcmp0(disabled, "0") != 0;
}

// One run of bwrap as the engine would run it for a page process.
struct SandboxCheck {
  bool started = false;
  GPid pid = 0;
  int error_output = -1;
  std::string spawn_failure;
  std::optional<std::string> why;  // once it has ended
};

SandboxCheck& TheCheck() {
  static SandboxCheck check;
  return check;
}

// What the check wrote on its standard error, to its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

// Waits for the check; the reason the sandbox fails, or empty when it starts.
std::string WaitForTheCheck(SandboxCheck& check) {
  if (!check.spawn_failure.empty()) return check.spawn_failure;
  std::string error_output = ReadAll(check.error_output);
  close(check.error_output);
  int status = 0;
  while (waitpid(check.pid, &status, 0) == -1 && errno == EINTR) {
  }
  g_spawn_close_pid(check.pid);
  GError* error = nullptr;
  if (g_spawn_check_wait_status(status, &error)) return {};
  while (!error_output.empty() && g_ascii_isspace(error_output.back())) error_output.pop_back();
  std::string why = !error_output.empty() ? error_output : error->message;
  g_error_free(error);
  return why;
}

// The reason the sandbox fails here, or empty when it starts.
std::string WhyTheSandboxCannotStart() {
  StartSandboxCheck();
  SandboxCheck& check = TheCheck();
  if (!check.why) check.why = WaitForTheCheck(check);
  return *check.why;
}

}  // namespace

void StartSandboxCheck() {
  SandboxCheck& check = TheCheck();
  if (check.started || SandboxSwitchedOff()) return;
  check.started = true;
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
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(
          nullptr, const_cast<gchar**>(argv), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
          nullptr, &check.pid, nullptr, nullptr, &check.error_output, &error)) {
    check.spawn_failure = error->message;
    g_error_free(error);
  }
}

void SealPageProcesses(WebKitWebContext* context, const char* module_folder) {
  if (SandboxSwitchedOff()) return;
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
