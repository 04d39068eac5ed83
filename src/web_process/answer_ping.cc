#include "web_process/answer_ping.h"

#include <cstring>

namespace {

constexpr const char* kPing = "ping";

// The answer names the process, so the program knows which pages share it:
// by a number of its own, since a process id is not unique inside a sandbox.
guint64 ProcessName() {
  static const guint64 name = (guint64{g_random_int()} << 32 | g_random_int()) | 1;
  return name;
}

gboolean OnMessage(WebKitWebPage* /*page*/, WebKitUserMessage* message, gpointer /*data*/) {
  if (std::strcmp(webkit_user_message_get_name(message), kPing) != 0) return FALSE;
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kPing, g_variant_new_uint64(ProcessName())));
  return TRUE;
}

void OnPageCreated(WebKitWebExtension* /*extension*/, WebKitWebPage* page, gpointer /*data*/) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}

}  // namespace

void AnswerPings(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
