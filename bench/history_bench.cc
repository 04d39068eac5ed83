// The history of 10 000 visits: how long each keystroke in the address box
// takes to find the pages it offers (on the GUI thread, against the pages in
// memory), how long the file takes to write and to read at a start, its
// size, and a broken file set aside. Core code only: no display.
//
//     build/release/bench/history_bench [FOLDER]
//
// FOLDER (a new temporary folder by default) holds the file while it runs.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "browsing/address_suggestions.h"
#include "browsing/visited_pages.h"
#include "storage/history_database.h"
#include "text/shown_address.h"

namespace {

namespace fs = std::filesystem;
using tavern::HistoryDatabase;
using tavern::HistoryRow;

constexpr int kVisits = 10'000;
constexpr int kRounds = 20;
constexpr int64_t kNow = 1'800'000'000;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// 10 000 visits to some 6 000 pages of a guild's sites: forum threads, wiki
// pages with Chinese paths, a raid calendar; titles in Chinese and English.
std::vector<HistoryRow> GuildHistory() {
  std::mt19937 random(7);
  const std::vector<std::string> sites = {"http://bbs.guild.example.cn", "https://wiki.example.org",
                                          "http://raid.example.net", "https://news.example.com"};
  const std::vector<std::string> words = {"公会活动", "副本攻略", "装备", "报名", "raid",
                                          "guide",    "patch",    "公告", "团队", "市场"};
  std::vector<HistoryRow> rows;
  int visits = 0;
  for (int page = 0; visits < kVisits; ++page) {
    const std::string& site = sites[static_cast<std::size_t>(page) % sites.size()];
    const std::string& word = words[random() % words.size()];
    HistoryRow row;
    if (page % 4 == 1) {
      row.address = site + "/wiki/%E5%85%AC%E4%BC%9A_" + std::to_string(page);
    } else {
      row.address = site + "/forum.php?mod=viewthread&tid=" + std::to_string(100000 + page);
    }
    row.title = "【" + word + "】第" + std::to_string(page) + "期 - " + word + " Guild Forum";
    row.visits = 1 + (random() % 5 == 0 ? random() % 6 : 0);
    row.last_visit = kNow - static_cast<int64_t>(random() % (200 * 24 * 3600));
    visits += static_cast<int>(row.visits);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each prefix of `text`, by UTF-8 character: the box's text after each key.
std::vector<std::string> Keystrokes(const std::string& text) {
  std::vector<std::string> typed;
  for (std::size_t end = 1; end <= text.size(); ++end) {
    if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    typed.push_back(text.substr(0, end));
  }
  return typed;
}

// The calling thread's CPU time in milliseconds: what the work took, apart
// from the time a loaded machine gave to others.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "history-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
  }
  const std::string path = folder + "/history.sqlite";
  fs::remove(path);

  const std::vector<HistoryRow> rows = GuildHistory();
  int64_t visits = 0;
  for (const HistoryRow& row : rows) visits += row.visits;
  std::printf("history: %d visits to %zu pages\n", static_cast<int>(visits), rows.size());

  auto start = std::chrono::steady_clock::now();
  {
    HistoryDatabase database(path);
    for (const HistoryRow& row : rows) database.Put(row);
    database.Flush();
  }
  std::printf("written (one put a page, on the database's thread): %.1f ms\n",
              MillisecondsSince(start));
  std::printf("file size: %ju bytes (%.2f MiB)\n", static_cast<uintmax_t>(fs::file_size(path)),
              static_cast<double>(fs::file_size(path)) / (1 << 20));

  start = std::chrono::steady_clock::now();
  HistoryDatabase database(path);
  database.Flush();
  std::vector<HistoryRow> read = database.TakeRows().value();
  std::printf("read at a start (database's thread): %.1f ms, %zu pages\n", MillisecondsSince(start),
              read.size());

  // The pages in memory, as the GUI thread takes them in once read.
  class ReadHistory : public tavern::History {
   public:
    explicit ReadHistory(std::vector<HistoryRow> rows) : rows_(std::move(rows)) {}
    std::optional<std::vector<tavern::HistoryPage>> TakeKeptPages() override {
      std::vector<tavern::HistoryPage> pages;
      for (HistoryRow& row : rows_) {
        pages.push_back({std::move(row.address), std::move(row.title), row.visits, row.last_visit});
      }
      return pages;
    }
    void Keep(const tavern::HistoryPage& /*page*/) override {}

   private:
    std::vector<HistoryRow> rows_;
  };
  ReadHistory history(std::move(read));
  tavern::VisitedPages pages;
  pages.Attach(&history);
  start = std::chrono::steady_clock::now();
  const std::size_t taken = pages.Pages().size();
  std::printf("taken into memory (GUI thread, once): %.1f ms, %zu pages\n",
              MillisecondsSince(start), taken);

  // Each keystroke's work: the pages found and ranked, the lines' addresses
  // as shown. Timed kRounds times each; a loaded machine shows in the most.
  std::vector<std::string> keystrokes;
  for (const char* text : {"guild forum", "公会活动 报名", "wiki 公会", "raid", "zzzz"}) {
    for (const std::string& typed : Keystrokes(text)) keystrokes.push_back(typed);
  }
  std::vector<std::vector<double>> times(keystrokes.size());
  std::vector<double> all;
  double most_cpu = 0;
  std::size_t offered = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < keystrokes.size(); ++k) {
      start = std::chrono::steady_clock::now();
      const double cpu_start = ThreadCpuMilliseconds();
      for (const tavern::VisitedPage* page :
           tavern::SuggestedPages(pages.Pages(), keystrokes[k], kNow)) {
        offered += tavern::ShownAddress(page->page.address).empty() ? 0 : 1;
      }
      times[k].push_back(MillisecondsSince(start));
      most_cpu = std::max(most_cpu, ThreadCpuMilliseconds() - cpu_start);
      all.push_back(times[k].back());
    }
  }
  std::size_t slowest = 0;
  for (std::size_t k = 0; k < keystrokes.size(); ++k) {
    if (Median(times[k]) > Median(times[slowest])) slowest = k;
  }
  std::printf(
      "a keystroke's suggestions (GUI thread; goal: under 30 ms), %zu keystrokes x %d:\n"
      "  median %.2f ms; slowest keystroke \"%s\": median %.2f ms; most of any run "
      "%.2f ms (its CPU time at most %.2f ms)\n",
      keystrokes.size(), kRounds, Median(all), keystrokes[slowest].c_str(), Median(times[slowest]),
      *std::max_element(all.begin(), all.end()), most_cpu);
  std::printf("lines offered in all: %zu\n", offered);

  // A file that is no history: set aside, and a new one starts.
  const std::string broken = folder + "/broken.sqlite";
  std::ofstream(broken, std::ios::binary) << std::string(4096, 'x');
  start = std::chrono::steady_clock::now();
  {
    HistoryDatabase set_aside(broken);
    set_aside.Flush();
    std::printf("a broken file: %zu pages read, set aside as %s: %s, in %.1f ms\n",
                set_aside.TakeRows()->size(), (broken + ".broken").c_str(),
                fs::exists(broken + ".broken") ? "yes" : "no", MillisecondsSince(start));
  }
  if (argc <= 1) fs::remove_all(folder);
  return 0;
}
