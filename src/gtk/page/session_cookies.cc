/*
 * Keeps an encoded text of the engine's session cookies, those with no expiry, and puts such a
 * text back into the engine. Each "changed" signal from the cookie manager schedules a delayed
 * read. The read encodes the session cookies and calls the listener only when the text differs
 * from the last one. One static Watch holds the text, the listener and the read state, shared by
 * the timer, the read callback and PutBackSessionCookies. No reads happen until HearSessionCookies
 * connects the signal.
 */
#include "gtk/page/session_cookies.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>
#include <vector>

#include "gtk/page/processes/engine_context.h"
#include "text/kept_cookies.h"

namespace tavern::gtk {
namespace {

// How long after a change the cookies are read, so that a page setting
// many at once costs one read.
constexpr guint kReadDelayMilliseconds = 500;

// Between them, read_timer and reading allow at most one pending timer and one read under way at a
// time.
struct Watch {
  std::string text;
  std::function<void()> changed;
  guint read_timer = 0;
  bool reading = false;
  // A change heard while a read was under way.
  bool read_again = false;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

WebKitCookieManager* CookieManager() {
  return webkit_website_data_manager_get_cookie_manager(
      webkit_web_context_get_website_data_manager(EngineContext()));
}

KeptCookie::SameSite SameSiteOf(SoupCookie* cookie) {
  switch (soup_cookie_get_same_site_policy(cookie)) {
    case SOUP_SAME_SITE_POLICY_NONE:
      return KeptCookie::SameSite::kNone;
    case SOUP_SAME_SITE_POLICY_STRICT:
      return KeptCookie::SameSite::kStrict;
    case SOUP_SAME_SITE_POLICY_LAX:
      break;
  }
  return KeptCookie::SameSite::kLax;
}

SoupSameSitePolicy PolicyOf(KeptCookie::SameSite same_site) {
  switch (same_site) {
    case KeptCookie::SameSite::kNone:
      return SOUP_SAME_SITE_POLICY_NONE;
    case KeptCookie::SameSite::kStrict:
      return SOUP_SAME_SITE_POLICY_STRICT;
    case KeptCookie::SameSite::kLax:
      break;
  }
  return SOUP_SAME_SITE_POLICY_LAX;
}

std::string Text(const char* maybe) { return maybe != nullptr ? maybe : ""; }

void ScheduleRead();

void OnAllCookies(GObject* manager, GAsyncResult* result, gpointer /*data*/) {
  Watch& watch = TheWatch();
  watch.reading = false;
  GList* cookies =
      webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
  std::vector<KeptCookie> kept;
  for (GList* item = cookies; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    // A cookie with an expiry is left to the engine's own store; only cookies that would end with
    // the run are kept here.
    if (soup_cookie_get_expires(cookie) != nullptr) continue;
    kept.push_back({Text(soup_cookie_get_name(cookie)), Text(soup_cookie_get_value(cookie)),
                    Text(soup_cookie_get_domain(cookie)), Text(soup_cookie_get_path(cookie)),
                    soup_cookie_get_secure(cookie) != FALSE,
                    soup_cookie_get_http_only(cookie) != FALSE, SameSiteOf(cookie)});
  }
  g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  std::string text = EncodeKeptCookies(kept);
  // A page that sets a cookie to the value it already had changes nothing, and the listener is not
  // called.
  if (text != watch.text) {
    watch.text = std::move(text);
    if (watch.changed) watch.changed();
  }
  // A change heard during this read may not be in its result, so one more read is scheduled.
  if (std::exchange(watch.read_again, false)) ScheduleRead();
}

void ScheduleRead() {
  Watch& watch = TheWatch();
  // A second read is not started while one is under way; the flag makes OnAllCookies schedule it
  // afterwards.
  if (watch.reading) {
    watch.read_again = true;
    return;
  }
  // A pending timer already covers this change. Twenty changes within 500 ms start one read.
  if (watch.read_timer != 0) return;
  watch.read_timer = g_timeout_add(
      kReadDelayMilliseconds,
      [](gpointer) -> gboolean {
        Watch& w = TheWatch();
        w.read_timer = 0;
        w.reading = true;
        webkit_cookie_manager_get_all_cookies(CookieManager(), nullptr, OnAllCookies, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

// Counts the add_cookie calls still to finish, and holds what runs once they all have.
struct PutBack {
  int waiting = 0;
  std::function<void()> then;
};

void OnCookieAdded(GObject* manager, GAsyncResult* result, gpointer data) {
  webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
  auto* put_back = static_cast<PutBack*>(data);
  if (--put_back->waiting > 0) return;
  // The last callback owns the heap object and frees it after calling `then`.
  std::unique_ptr<PutBack> done(put_back);
  done->then();
}

}  // namespace

std::string SessionCookiesText() { return TheWatch().text; }

void HearSessionCookies(std::function<void()> changed) {
  TheWatch().changed = std::move(changed);
  g_signal_connect(CookieManager(), "changed",
                   G_CALLBACK(+[](WebKitCookieManager*, gpointer) { ScheduleRead(); }), nullptr);
}

void PutBackSessionCookies(std::string_view text, std::function<void()> then) {
  const std::vector<KeptCookie> cookies = DecodeKeptCookies(text);
  // With nothing to add, no callback would ever run `then`, so it is called here.
  if (cookies.empty()) {
    then();
    return;
  }
  // Kept again at once, before the engine is read: a run that ends early
  // keeps them too.
  TheWatch().text = EncodeKeptCookies(cookies);
  auto* put_back = new PutBack{static_cast<int>(cookies.size()), std::move(then)};
  WebKitCookieManager* manager = CookieManager();
  for (const KeptCookie& kept : cookies) {
    // A max age of -1 makes a session cookie, matching the cookies without expiry that
    // OnAllCookies keeps.
    SoupCookie* cookie = soup_cookie_new(kept.name.c_str(), kept.value.c_str(), kept.domain.c_str(),
                                         kept.path.c_str(), -1);
    soup_cookie_set_secure(cookie, kept.secure);
    soup_cookie_set_http_only(cookie, kept.http_only);
    soup_cookie_set_same_site_policy(cookie, PolicyOf(kept.same_site));
    webkit_cookie_manager_add_cookie(manager, cookie, nullptr, OnCookieAdded, put_back);
    soup_cookie_free(cookie);
  }
}

}  // namespace tavern::gtk
