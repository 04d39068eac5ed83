#include "web_process/answer_ping.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kPing = "ping";

// The answer names the process, so the program knows which pages share it:
// by a number of its own, since a process id is not unique inside a sandbox.
guint64 ProcessName() {
  static const guint64 name = (guint64{g_random_int()} << 32 | g_random_int()) | 1;
  return name;
}

// Where the process is among the machine's: its pid namespace, as the link
// /proc/self/ns/pid reads, and its pid there. The program finds the
// process by them, to see how its main thread gets its turns.
const std::string& PidNamespace() {
  static const std::string name = [] {
    char link[64] = {};
    const ssize_t got = readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return got > 0 ? std::string(link, static_cast<std::size_t>(got)) : std::string();
  }();
  return name;
}

gboolean OnMessage(WebKitWebPage* /*page*/, WebKitUserMessage* message, gpointer /*data*/) {
  if (std::strcmp(webkit_user_message_get_name(message), kPing) != 0) return FALSE;
  webkit_user_message_send_reply(
      message,
      webkit_user_message_new(kPing, g_variant_new("(tsx)", ProcessName(), PidNamespace().c_str(),
                                                   static_cast<gint64>(getpid()))));
  return TRUE;
}

void OnPageCreated(WebKitWebExtension* /*extension*/, WebKitWebPage* page, gpointer /*data*/) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}

}  // namespace

void AnswerPings(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
