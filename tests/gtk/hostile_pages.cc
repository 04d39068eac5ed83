#include "gtk/hostile_pages.h"

#include <string_view>

namespace tavern::testing {
namespace {

// Shared by the pages: bursts(ms, step, done) calls step() as often as it
// can for ms milliseconds, in slices of 20 ms so that the page itself stays
// alive, then done().
constexpr std::string_view kBursts = R"JS(
const FINAL = '风暴已过 over';
function finish() { document.title = FINAL; }
function bursts(ms, step, done) {
  const end = Date.now() + ms;
  (function burst() {
    const stop = Math.min(end, Date.now() + 20);
    do { step(); } while (Date.now() < stop);
    if (Date.now() < end) setTimeout(burst, 0); else done();
  })();
}
)JS";

std::string StormPage(std::string_view title, std::string_view script, std::string_view body = "") {
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
  html += title;
  html += "</title><script>";
  html += kBursts;
  html += script;
  html += "</script></head><body>";
  html += body;
  html += "</body></html>";
  return html;
}

// Thousands of titles a second, every other one 512 CJK characters long.
constexpr std::string_view kTitleStorm = R"JS(
const longTitle = '龙门客栈的一个很长标题'.repeat(47);
let n = 0;
function start(ms) {
  bursts(ms, () => { document.title = (n & 1 ? longTitle : '短') + n; ++n; }, finish);
  return 'started';
}
)JS";

// Thousands of links of 4 pixels with long addresses; every frame the page
// scrolls so that another link lies under the pointer.
constexpr std::string_view kStatusStorm = R"JS(
function start(ms) {
  const list = document.getElementById('links');
  const tail = '/状态文本'.repeat(40);
  let html = '';
  for (let i = 0; i < 4000; ++i) html += '<a href="/link' + i + tail + '">' + i + '</a>';
  list.innerHTML = html;
  const end = Date.now() + ms;
  let frame = 0;
  (function move() {
    if (Date.now() >= end) { list.innerHTML = ''; scrollTo(0, 0); finish(); return; }
    scrollTo(0, (++frame * 997 * 4) % 15000);
    requestAnimationFrame(move);
    // A page behind others gets no frames; a timer goes on.
    if (document.hidden) setTimeout(move, 16);
  })();
  return 'started';
}
)JS";

constexpr std::string_view kStatusStormBody =
    "<style>a{display:block;height:4px;overflow:hidden;font-size:3px}"
    "body{margin:0;min-height:20000px}</style><div id=\"links\"></div>";

// pushState and back() as fast as the engine takes them.
constexpr std::string_view kHistoryStorm = R"JS(
let n = 0;
function start(ms) {
  bursts(ms, () => {
    try { history.pushState({n}, '', '?a' + n); history.pushState({n}, '', '?b' + n); } catch (e) {}
    history.back();
    ++n;
  }, () => setTimeout(finish, 500));
  return 'started';
}
)JS";

// Reloads itself as soon as it has loaded, while frames follow a redirect
// loop of the server.
constexpr std::string_view kNavigationLoop = R"JS(
function start(ms) {
  sessionStorage.end = Date.now() + ms;
  location.reload();
  return 'started';
}
addEventListener('DOMContentLoaded', () => {
  const end = Number(sessionStorage.end || 0);
  if (end === 0) return;
  if (Date.now() < end) { location.reload(); return; }
  sessionStorage.end = 0;
  finish();
});
)JS";

constexpr std::string_view kNavigationLoopBody =
    "<iframe src=\"/redirect?0\"></iframe><iframe src=\"/redirect?100\"></iframe>";

// A click that opens a thousand windows.
constexpr std::string_view kWindowStorm = R"JS(
function start(ms) {
  let opened = 0;
  for (let i = 0; i < 1000; ++i) if (window.open('/opened?' + i)) ++opened;
  setTimeout(finish, 200);
  return String(opened);
}
)JS";

// Two hundred downloads at once, one in each of 200 frames: download links
// clicked in one frame cancel one another, and only the last one arrives.
constexpr std::string_view kDownloadStorm = R"JS(
function start(ms) {
  const box = document.getElementById('links');
  let html = '';
  for (let i = 0; i < 200; ++i) html += '<iframe src="/download?' + i + '"></iframe>';
  box.innerHTML = html;
  setTimeout(finish, 200);
  return 'started';
}
)JS";

// Every kind of dialog a script can raise, in a loop. It starts once
// start() has returned: its first dialog waits for the member.
constexpr std::string_view kDialogLoop = R"JS(
let n = 0;
function start(ms) {
  setTimeout(() => bursts(ms, () => { alert('警告' + n); confirm('确定？'); prompt('输入', 'x'); if (++n % 100 === 0) print(); },
                          finish), 0);
  return 'started';
}
)JS";

// Allocates until its process is ended; 8 GiB at most, so that a run on a
// machine that ends nothing stops short of taking it all.
constexpr std::string_view kMemoryBomb = R"JS(
const hoard = [];
function start(ms) {
  (function grow() {
    for (let i = 0; i < 4; ++i) { const block = new Uint8Array(64 << 20); block.fill(1); hoard.push(block); }
    if (hoard.length < 128) setTimeout(grow, 0);
  })();
  return 'started';
}
)JS";

// Ten chains of thirty nested frames, each of them navigating.
constexpr std::string_view kFrameBomb = R"JS(
function start(ms) {
  const frames = document.getElementById('frames');
  let html = '';
  for (let i = 0; i < 10; ++i) html += '<iframe src="/frame?29"></iframe>';
  frames.innerHTML = html;
  setTimeout(() => { frames.innerHTML = ''; finish(); }, ms);
  return 'started';
}
)JS";

// One frame of the frame bomb: it holds the next one down and moves its
// fragment all the time; the innermost loads itself again now and then.
constexpr std::string_view kFrame = R"JS(
const depth = Number(location.search.slice(1).split('&')[0]);
let n = 0;
setInterval(() => { location.hash = String(++n); }, 200);
if (depth === 0) setTimeout(() => location.replace('/frame?0&' + Math.random()), 500);
addEventListener('DOMContentLoaded', () => {
  if (depth > 0) document.body.innerHTML = '<iframe src="/frame?' + (depth - 1) + '"></iframe>';
});
)JS";

// Goes to an address of 64000 characters, then takes titles of 1 MB,
// shows a link to that address under the pointer and reloads now and then.
constexpr std::string_view kBigTitleAndAddress = R"JS(
const bigTitles = ['大'.repeat(349525), 'B'.repeat(1 << 20)];
function start(ms) {
  sessionStorage.end = Date.now() + ms;
  location.href = '/big?' + 'q'.repeat(64000 - location.href.length - 1);
  return 'started';
}
addEventListener('DOMContentLoaded', () => {
  const end = Number(sessionStorage.end || 0);
  if (end === 0) return;
  const link = document.getElementById('link');
  link.href = location.href + '#link';
  let n = 0;
  const timer = setInterval(() => {
    if (Date.now() >= end) { clearInterval(timer); sessionStorage.end = 0; finish(); return; }
    document.title = bigTitles[++n & 1];
    if (n % 40 === 0) location.reload();
  }, 50);
});
)JS";

constexpr std::string_view kBigTitleAndAddressBody =
    "<style>body{margin:0}a{display:block;width:100vw;height:100vh}</style>"
    "<a id=\"link\" href=\"#\">link</a>";

// Does nothing: the figures of a page at rest.
constexpr std::string_view kQuiet = R"JS(
function start(ms) {
  setTimeout(finish, ms);
  return 'started';
}
)JS";

constexpr std::string_view kHang = R"JS(
function start(ms) {
  setTimeout(() => { while (true) {} }, 0);
  return 'started';
}
)JS";

struct Served {
  HostilePage page;
  std::string html;
};

const std::vector<Served>& ServedPages() {
  static const auto* pages = new std::vector<Served>{
      {{"Quiet", "/quiet", StormEnd::kFinalTitle}, StormPage("Quiet", kQuiet)},
      {{"TitleStorm", "/title-storm", StormEnd::kFinalTitle}, StormPage("Title", kTitleStorm)},
      {{"StatusStorm", "/status-storm", StormEnd::kFinalTitle},
       StormPage("Status", kStatusStorm, kStatusStormBody)},
      {{"HistoryStorm", "/history-storm", StormEnd::kFinalTitle},
       StormPage("History", kHistoryStorm)},
      {{"NavigationLoop", "/navigation-loop", StormEnd::kFinalTitle},
       StormPage("Navigation", kNavigationLoop, kNavigationLoopBody)},
      {{"WindowStorm", "/window-storm", StormEnd::kFinalTitle}, StormPage("Windows", kWindowStorm)},
      {{"DownloadStorm", "/download-storm", StormEnd::kFinalTitle},
       StormPage("Downloads", kDownloadStorm, "<div id=\"links\"></div>")},
      {{"DialogLoop", "/dialog-loop", StormEnd::kFinalTitle, /*asks_member=*/true},
       StormPage("Dialogs", kDialogLoop)},
      {{"MemoryBomb", "/memory-bomb", StormEnd::kCrashPage}, StormPage("Memory", kMemoryBomb)},
      {{"FrameBomb", "/frame-bomb", StormEnd::kFinalTitle},
       StormPage("Frames", kFrameBomb, "<div id=\"frames\"></div>")},
      {{"BigTitleAndAddress", "/big", StormEnd::kFinalTitle},
       StormPage("Big", kBigTitleAndAddress, kBigTitleAndAddressBody)},
      {{"Hang", "/hang", StormEnd::kNone}, StormPage("Hang", kHang)},
  };
  return *pages;
}

// The query of the request, "" without one.
std::string QueryOf(SoupServerMessage* message) {
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  return query != nullptr ? query : "";
}

}  // namespace

std::string DownloadStormName(int i) { return "storm-" + std::to_string(i) + ".bin"; }

// From 16 KiB up, a different length and pattern for each file.
std::string DownloadStormBytes(int i) {
  std::string bytes(16384 + i * 311, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (k * 7 + i) % 26);
  return bytes;
}

const std::vector<HostilePage>& HostilePages() {
  static const auto* pages = [] {
    auto* list = new std::vector<HostilePage>;
    for (const Served& served : ServedPages()) list->push_back(served.page);
    return list;
  }();
  return *pages;
}

void AddHostilePages(LocalServer& server) {
  for (const Served& served : ServedPages()) {
    server.AddPage(served.page.path, "text/html; charset=utf-8", served.html);
  }
  server.AddPage("/after", "text/html; charset=utf-8",
                 "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                     std::string(kAfterTitle) + "</title></head><body>after</body></html>");
  server.AddPage("/opened", "text/html; charset=utf-8",
                 "<!DOCTYPE html><title>Opened</title><p>opened</p>");
  server.AddPage("/frame", "text/html; charset=utf-8",
                 "<!DOCTYPE html><html><head><script>" + std::string(kFrame) +
                     "</script></head><body></body></html>");
  // The download storm's files: /download?i is file i, as an attachment.
  server.AddHandler("/download", [](SoupServerMessage* message) {
    const int i = std::atoi(QueryOf(message).c_str());
    const std::string body = DownloadStormBytes(i);
    const std::string disposition = "attachment; filename=\"" + DownloadStormName(i) + "\"";
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message),
                                "Content-Disposition", disposition.c_str());
    soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY,
                                     body.data(), body.size());
  });
  // An endless chain of redirects: /redirect?n leads to /redirect?n+1.
  server.AddHandler("/redirect", [](SoupServerMessage* message) {
    const std::string next = "/redirect?" + std::to_string(std::atoi(QueryOf(message).c_str()) + 1);
    soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, next.c_str());
  });
}

}  // namespace tavern::testing
