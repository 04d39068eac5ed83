/*
 * Keeps the allowed and refused site keys for the whole process. AnswerFor looks them up, and they
 * are handed to the engine whenever it asks, as each page process starts. The single instance
 * connects to the engine context when Get first builds it. Set changes what later lookups and
 * later page processes see.
 */
#include "gtk/page/permissions/notify_sites.h"

#include <webkit2/webkit2.h>

#include <algorithm>

#include "gtk/page/processes/engine_context.h"

namespace tavern::gtk {
namespace {

// The engine's origins for `keys`; the caller frees the list.
GList* Origins(const std::vector<std::string>& keys) {
  // g_list_prepend reverses the order of the keys. The list owns the reference of each new origin.
  GList* origins = nullptr;
  for (const std::string& key : keys) {
    origins = g_list_prepend(origins, webkit_security_origin_new_for_uri(key.c_str()));
  }
  return origins;
}

void FreeOrigins(GList* origins) {
  // Unrefs every origin and then frees the list itself.
  g_list_free_full(origins, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

// Built on the first call and never deleted, so the `this` given to the engine signal stays valid
// while the process lives.
NotifySites& NotifySites::Get() {
  static NotifySites* const sites = new NotifySites();
  return *sites;
}

NotifySites::NotifySites() {
  // The engine asks for them as each page process starts; the processes
  // already running are answered request by request.
  g_signal_connect(EngineContext(), "initialize-notification-permissions",
                   G_CALLBACK(+[](WebKitWebContext* /*context*/, gpointer data) {
                     static_cast<NotifySites*>(data)->TellEngine();
                   }),
                   this);
}

// Processes already running are not told. The new lists take effect for AnswerFor at once, and for
// page processes that start later.
void NotifySites::Set(std::vector<std::string> allowed, std::vector<std::string> refused) {
  allowed_ = std::move(allowed);
  refused_ = std::move(refused);
}

// A linear search through each list. The allowed list is checked first, so a key in both lists
// counts as allowed.
std::optional<bool> NotifySites::AnswerFor(const std::string& key) const {
  if (std::find(allowed_.begin(), allowed_.end(), key) != allowed_.end()) return true;
  if (std::find(refused_.begin(), refused_.end(), key) != refused_.end()) return false;
  return std::nullopt;
}

void NotifySites::TellEngine() const {
  GList* allowed = Origins(allowed_);
  GList* refused = Origins(refused_);
  // The engine is given both lists. Only the lists made for this call are freed afterwards.
  webkit_web_context_initialize_notification_permissions(EngineContext(), allowed, refused);
  FreeOrigins(allowed);
  FreeOrigins(refused);
}

}  // namespace tavern::gtk
