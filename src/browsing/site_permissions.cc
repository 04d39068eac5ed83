/*
 * Keeps each site's notify answer in a map read from and written to a file in the member's state
 * folder, and tracks which site each page is waiting on. Request looks for a kept answer first,
 * else records the page in asking_; Keep stores an answer and releases every page waiting on that
 * key. Each change to the answers goes through Store, which writes them and then hands the
 * platform the allowed and refused lists. Load sets the file's path, so it comes before any other
 * call.
 */
#include "browsing/site_permissions.h"

#include <vector>

#include "browsing/session_keeper.h"

namespace tavern {

void SitePermissions::Load(WindowPlatform& platform) {
  const std::string state = platform.UserStateDirectory();
  // Without a state folder path_ stays empty: nothing is read, Store writes nothing, and answers
  // last only for this run.
  path_ = state.empty() ? "" : state + "/" + kSessionFolderName + "/" + kSiteAnswersFileName;
  if (!path_.empty()) answers_ = ReadSiteAnswers(path_);
  TellPlatform(platform);
}

std::optional<bool> SitePermissions::AnswerFor(const std::string& key) const {
  const auto found = answers_.find(key);
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

SitePermissions::Decision SitePermissions::Request(ComponentRef page, const std::string& key) {
  if (const std::optional<bool> kept = AnswerFor(key)) return {*kept, false};
  // One question per load: a page that asks again waits for the same answer.
  const bool ask = !asking_.contains(page);
  asking_[page] = key;
  return {std::nullopt, ask};
}

std::optional<std::string> SitePermissions::Asking(ComponentRef page) const {
  const auto found = asking_.find(page);
  if (found == asking_.end()) return std::nullopt;
  return found->second;
}

std::vector<ComponentRef> SitePermissions::Keep(WindowPlatform& platform, const std::string& key,
                                                bool allowed) {
  answers_[key] = allowed;
  Store(platform);
  std::vector<ComponentRef> answered;
  for (auto it = asking_.begin(); it != asking_.end();) {
    if (it->second == key) {
      answered.push_back(it->first);
      // erase returns the next element, so every page waiting on `key` is collected and removed
      // while the others stay open.
      it = asking_.erase(it);
    } else {
      ++it;
    }
  }
  return answered;
}

void SitePermissions::Forget(WindowPlatform& platform, const std::string& key) {
  // Only a key that had an answer leads to a write; forgetting an unknown key changes nothing.
  if (answers_.erase(key) > 0) Store(platform);
}

void SitePermissions::Store(WindowPlatform& platform) {
  // An answer that cannot be written still holds for this run.
  if (!path_.empty()) WriteSiteAnswers(path_, answers_);
  TellPlatform(platform);
}

void SitePermissions::TellPlatform(WindowPlatform& platform) const {
  std::vector<std::string> allowed, refused;
  // For answers {a: true, b: false} the platform gets allowed [a] and refused [b], in the order
  // answers_ iterates.
  for (const auto& [key, allow] : answers_) (allow ? allowed : refused).push_back(key);
  platform.SetNotifySites(allowed, refused);
}

}  // namespace tavern
