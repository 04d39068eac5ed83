#pragma once

#include <string>
#include <vector>

#include "gtk/local_server.h"

namespace tavern::testing {

// The title a storm page takes once its storm is over.
inline constexpr char kStormOverTitle[] = "风暴已过 over";

// What a page leaves behind once its storm is over.
enum class StormEnd {
  kFinalTitle,  // the page's title is kStormOverTitle
  kCrashPage,   // its web process is gone and the tab shows the error page
  kNone,        // it never ends (a page that hangs)
};

// A page that attacks the program through the events it raises. Loaded, it
// waits; its script's start(ms) raises the storm for ms milliseconds.
struct HostilePage {
  std::string name;  // as a test name: letters only
  std::string path;  // where the server serves it
  StormEnd end;
  // Whether its storm asks the member questions (alert, confirm, prompt)
  // that the page waits for.
  bool asks_member = false;
};

// The pages, in the order of the report.
const std::vector<HostilePage>& HostilePages();

// Serves every hostile page, the pages they lead to and a plain page
// "/after" titled kAfterTitle.
void AddHostilePages(LocalServer& server);

inline constexpr char kAfterTitle[] = "之后 after";

// The download storm starts this many downloads at once: number i is saved
// as DownloadStormName(i) and holds DownloadStormBytes(i).
inline constexpr int kDownloadStormFiles = 200;
std::string DownloadStormName(int i);
std::string DownloadStormBytes(int i);

}  // namespace tavern::testing
