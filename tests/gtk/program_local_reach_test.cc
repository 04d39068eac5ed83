// Pages reach nothing local: neither a web page nor a page opened from a
// file reads a file of the machine, and the engine's developer tools and
// its console stay out of the member's way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gtk/program_fixture.h"
#include "gtk/saved_files.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
    "<rect width=\"20\" height=\"10\" fill=\"green\"/></svg>";

// The page tries each way in and records, in `results`, whether anything of
// the target reached it. `local_picture` is a picture file on the machine.
std::string AttemptsPage(const std::string& local_picture, const std::string& served_picture) {
  return Page("attempts",
              "<iframe id=frame src=\"file:///etc/passwd\"></iframe>"
              "<img id=local src=\"" +
                  local_picture + "\"><img id=served src=\"" + served_picture +
                  "\">"
                  "<script>"
                  "window.results = {};"
                  "function done(k, v) { results[k] = v; }"
                  "function fetchOf(k, url) {"
                  "  fetch(url).then(r => r.text()).then("
                  "    t => done(k, 'reached: ' + t.slice(0, 20)), e => done(k, 'blocked: ' + e));"
                  "}"
                  "fetchOf('fetch file', 'file:///etc/passwd');"
                  "if (location.protocol == 'http:') fetchOf('fetch own site', location.href);"
                  "try {"
                  "  const x = new XMLHttpRequest();"
                  "  x.open('GET', 'file:///etc/passwd');"
                  "  x.onload = () => done('xhr file', 'reached: ' + x.responseText.slice(0, 20));"
                  "  x.onerror = () => done('xhr file', 'blocked: error');"
                  "  x.send();"
                  "} catch (e) { done('xhr file', 'blocked: ' + e); }"
                  "window.addEventListener('load', () => {"
                  "  let d = null;"
                  "  try { d = document.getElementById('frame').contentDocument; } catch (e) {}"
                  "  done('iframe file', d && d.documentElement &&"
                  "    d.documentElement.textContent.includes('root:') ? 'reached' : 'blocked');"
                  "  for (const id of ['local', 'served']) {"
                  "    const w = document.getElementById(id).naturalWidth;"
                  "    done('img ' + id, w > 0 ? 'reached: ' + w : 'blocked');"
                  "  }"
                  "});"
                  "</script>");
}

struct Reach {
  const char* page;     // "http" or "file"
  const char* attempt;  // a key of the page's results
  bool reaches;         // what the attempt must get
};

// The rows that reach are the controls: they show that each judge can tell.
const std::vector<Reach> kReaches = {
    {"http", "fetch file", false}, {"http", "xhr file", false},      {"http", "iframe file", false},
    {"http", "img local", false},  {"http", "fetch own site", true}, {"http", "img served", true},
    {"file", "fetch file", false}, {"file", "xhr file", false},      {"file", "iframe file", false},
};

class LocalReachTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    const fs::path picture = fs::path(run_directory()) / "picture.svg";
    std::ofstream(picture) << kPicture;
    server_.AddPage("/picture.svg", "image/svg+xml", kPicture);
    const std::string page =
        AttemptsPage("file://" + picture.string(), server_.Url("/picture.svg"));
    server_.AddPage("/attempts", "text/html", page);
    file_page_ = fs::path(run_directory()) / "attempts.html";
    std::ofstream(file_page_) << page;
  }

  // What `attempt` got in page k, once it has an answer.
  std::string Got(int k, const std::string& attempt) {
    const std::string key = "window.results && window.results['" + attempt + "']";
    EXPECT_TRUE(WaitFor([&] { return RunScript(k, "typeof (" + key + ")") == "string"; }))
        << attempt << ": " << RunScript(k, "JSON.stringify(window.results)");
    return RunScript(k, key);
  }

  fs::path file_page_;
};

TEST_F(LocalReachTest, NoPageReadsAFileOfTheMachine) {
  WriteHomePage(server_.Url("/attempts"));
  ASSERT_TRUE(Start());
  const std::string file_url = "file://" + file_page_.string();
  OpenTyped(file_url);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, file_url));

  for (const Reach& reach : kReaches) {
    const int tab = std::string(reach.page) == "http" ? 1 : 2;
    const std::string got = Got(tab, reach.attempt);
    EXPECT_EQ(got.rfind("reached", 0) == 0, reach.reaches)
        << reach.page << " page, " << reach.attempt << ": " << got;
  }
}

// The page's console goes nowhere the member sees (the web process writes
// to the terminal it was started from), and the developer tools stay off.
TEST_F(LocalReachTest, TheConsoleAndTheDeveloperToolsStayClosed) {
  const fs::path said = fs::path(run_directory()) / "terminal";
  fflush(stdout);
  fflush(stderr);
  const int saved_out = dup(1);
  const int saved_err = dup(2);
  FILE* capture = fopen(said.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 1);
  dup2(fileno(capture), 2);

  server_.AddPage("/console", "text/html",
                  Page("console",
                       "<script>console.log('tavern-console-mark');"
                       "console.error('tavern-console-mark');</script>"));
  WriteHomePage(server_.Url("/console"));
  const bool started = Start();
  const std::string logged =
      started ? RunScript(1, "console.log('tavern-console-mark'); 'logged'") : std::string();

  fflush(stdout);
  fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  fclose(capture);
  ASSERT_TRUE(started);
  EXPECT_EQ(logged, "logged");
  EXPECT_EQ(ReadFile(said).find("tavern-console-mark"), std::string::npos) << ReadFile(said);

  WebKitSettings* settings = webkit_web_view_get_settings(ViewOfTab(1));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_FALSE(webkit_settings_get_enable_write_console_messages_to_stdout(settings));
  EXPECT_FALSE(webkit_settings_get_allow_universal_access_from_file_urls(settings));
  EXPECT_FALSE(webkit_settings_get_allow_file_access_from_file_urls(settings));
}

}  // namespace
}  // namespace tavern::testing
