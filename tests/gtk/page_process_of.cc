#include "gtk/page_process_of.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

struct Identity {
  bool done = false;
  // The link /proc/PID/ns/pid reads, and the pid in that namespace.
  std::string name_space;
  gint64 pid = 0;
};

// The pid of `pid` in its own (innermost) pid namespace.
gint64 InnermostPid(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("NSpid:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    gint64 last = 0;
    for (gint64 value = 0; fields >> value;) last = value;
    return last;
  }
  return 0;
}

}  // namespace

int PageProcessOf(WebKitWebView* view) {
  auto identity = std::make_shared<Identity>();
  webkit_web_view_send_message_to_page(
      view, webkit_user_message_new("tavern-process", nullptr), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Identity>> holder(
            static_cast<std::shared_ptr<Identity>*>(data));
        Identity& out = **holder;
        WebKitUserMessage* reply =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        GVariant* answer = reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr;
        if (answer != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE("(sx)"))) {
          const char* name_space = nullptr;
          g_variant_get(answer, "(&sx)", &name_space, &out.pid);
          out.name_space = name_space;
        }
        if (reply != nullptr) g_object_unref(reply);
        out.done = true;
      },
      new std::shared_ptr<Identity>(identity));
  if (!WaitFor([&] { return identity->done; }) || identity->name_space.empty()) return 0;
  for (const int pid : PageProcessesUnder(getpid())) {
    std::error_code error;
    const auto name_space =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid", error);
    if (!error && name_space == identity->name_space && InnermostPid(pid) == identity->pid) {
      return pid;
    }
  }
  return 0;
}

}  // namespace tavern::testing
