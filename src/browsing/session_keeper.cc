#include "browsing/session_keeper.h"

#include <algorithm>
#include <cstdlib>

#include "text/keepable_address.h"

namespace tavern {
namespace {

// Whether session keeping is switched off for a measurement of its cost.
bool SwitchedOff() {
#ifdef TAVERN_TEST_SWITCHES
  return std::getenv("TAVERN_TEST_NO_SESSION") != nullptr;
#else
  return false;
#endif
}

}  // namespace

// The platform may be gone first (it then runs no timer): a timer that
// outlives the keeper finds it gone instead of being cancelled.
SessionKeeper::~SessionKeeper() { *alive_ = false; }

void SessionKeeper::Start() {
  if (SwitchedOff()) return;
  const std::string state = platform_.UserStateDirectory();
  if (state.empty()) return;
  folder_ = SessionFolder::Open(state + "/" + kSessionFolderName);
  if (!folder_) return;
  started_ms_ = platform_.NowMilliseconds();
  ended_ = folder_->TakeEnded();
  // Offered or loaded again, their pages find the logins they had.
  for (const SessionRecord& session : ended_) ended_cookies_ += session.cookies;
  const int ended_soon =
      !ended_.empty() && folder_->newest_ended_soon() ? folder_->RunsEndedSoon() + 1 : 0;
  folder_->StoreRunsEndedSoon(ended_soon);
  if (ended_soon >= kRunsEndedSoonBeforeOffer) {
    // Their pages, all of them, are offered rather than loaded once more;
    // asked back, the page the last of them showed is shown.
    SessionRecord offered;
    for (SessionRecord& session : ended_) {
      if (session.shown >= 0 && session.shown < static_cast<int>(session.pages.size())) {
        offered.shown = static_cast<int>(offered.pages.size()) + session.shown;
      }
      for (SessionRecord::Page& page : session.pages) offered.pages.push_back(std::move(page));
    }
    ended_.clear();
    if (!offered.pages.empty()) folder_->WritePrevious(EncodeSession(offered));
  }
  platform_.AddExitRoutine([this] { End(); });
  platform_.SetSessionCookiesHeard([this] { Changed(); });
  // A member who could act in the run was not caught in a crash at start.
  platform_.SetMemberInputHeard([this, alive = alive_] {
    if (*alive) MarkLived();
  });
}

void SessionKeeper::MarkLived() {
  if (!folder_ || marked_lived_) return;
  folder_->MarkLived();
  marked_lived_ = true;
}

void SessionKeeper::Changed() {
  if (!folder_ || timer_ != 0) return;
  const int64_t now = platform_.NowMilliseconds();
  int64_t due = now + kSettleMilliseconds;
  if (last_write_ms_) due = std::max(due, *last_write_ms_ + kLeastMillisecondsBetweenWrites);
  timer_ = platform_.StartTimer(static_cast<int>(due - now), [this, alive = alive_] {
    if (!*alive) return;
    timer_ = 0;
    WriteNow();
  });
}

void SessionKeeper::WriteNow() {
  BrowserWindow* window = window_();
  if (!folder_ || window == nullptr) return;
  std::string bytes = EncodeSession(Collect(*window));
  if (bytes == last_written_) return;
  if (!folder_->Write(bytes)) return;
  last_written_ = std::move(bytes);
  last_write_ms_ = platform_.NowMilliseconds();
  if (*last_write_ms_ - started_ms_ >= kSoonMilliseconds) MarkLived();
}

void SessionKeeper::Flush() {
  if (folder_) folder_->Flush();
}

SessionRecord SessionKeeper::Collect(BrowserWindow& window) const {
  SessionRecord record;
  const BrowserList& boxes = window.state().BrowserBoxes;
  const int current = window.tab_strip().CurrentTab();
  for (int k = 1; k <= boxes.size(); ++k) {
    const WebView* page = platform_.Get<WebView>(boxes.at(k));
    if (page == nullptr) continue;
    std::string address = page->url();
    if (!IsKeepableAddress(address)) continue;
    if (k == current) record.shown = static_cast<int>(record.pages.size());
    record.pages.push_back({std::move(address), page->SessionState()});
  }
  record.cookies = platform_.SessionCookies();
  return record;
}

void SessionKeeper::End() {
  if (timer_ != 0) platform_.CancelTimer(timer_);
  timer_ = 0;
  if (!folder_) return;
  // The window is there at 退出; after the close box or Esc it is gone, and
  // the session written as it closed is the last.
  BrowserWindow* window = window_();
  std::optional<SessionRecord> kept =
      window != nullptr ? Collect(*window) : DecodeSession(last_written_);
  // The pages a normal end leaves come back logged out, as its cookies do not.
  if (kept) kept->cookies.clear();
  folder_->KeepAsPrevious(kept ? EncodeSession(*kept) : std::string());
}

}  // namespace tavern
