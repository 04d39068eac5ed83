#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "components/component_ref.h"
#include "components/window_platform.h"
#include "storage/site_answers_file.h"

namespace tavern {

// The kept answers' file, in the program's folder of the member's state.
inline constexpr const char* kSiteAnswersFileName = "notify-sites";

// Which sites may notify the member: the answers kept per site (scheme,
// host and port) across runs, and the questions open on pages. A site is
// asked once per load of a page; its answer, either way, stands until the
// member changes it.
class SitePermissions {
 public:
  // What a page's request gets.
  struct Decision {
    // The kept answer; nullopt: the request waits for the member.
    HandlerResult answer;
    // Whether the page shows the question now (its first ask of this load).
    bool ask = false;
  };

  // Reads the answers kept in the member's state folder (none without one)
  // and gives the platform the sites.
  void Load(WindowPlatform& platform);
  // The answer kept for the site with origin key `key`; nullopt: none.
  std::optional<bool> AnswerFor(const std::string& key) const;
  // Page `page` asks for the site `key`.
  Decision Request(ComponentRef page, const std::string& key);
  // The site `page` asked for, while its question is open.
  std::optional<std::string> Asking(ComponentRef page) const;
  // Keeps `allowed` for `key` (kept on disk and given to the platform) and
  // closes the questions of every page that asked for it: those pages.
  std::vector<ComponentRef> Keep(WindowPlatform& platform, const std::string& key, bool allowed);
  // Forgets the answer for `key`: its pages are asked again.
  void Forget(WindowPlatform& platform, const std::string& key);
  // The page moves on or goes: its question is gone with its load.
  void PageMovesOn(ComponentRef page) { asking_.erase(page); }

 private:
  // Writes the answers and tells the platform.
  void Store(WindowPlatform& platform);
  // Gives the platform the allowed and the refused sites.
  void TellPlatform(WindowPlatform& platform) const;

  std::string path_;
  SiteAnswers answers_;
  // The pages whose question is open, with the site each asked for.
  std::map<ComponentRef, std::string> asking_;
};

}  // namespace tavern
