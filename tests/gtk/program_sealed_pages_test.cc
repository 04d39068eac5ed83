// Every page process runs in the engine's sandbox: from inside one, a page
// that took the process over reaches nothing of the member's. A module
// loaded for the tests only (src/web_process/page_process_probe.cc) makes
// the attempts; where the sandbox cannot start, the pages run without it,
// and the same attempts then reach the member's files, which shows that
// the probe can see what it looks for.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtk/page/processes/website_data.h"
#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"
#include "gtk/saved_files.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// An attempt's name (as the probe answers) and whether what it got shows
// that it reached the member's things, judged from outside where it can be.
struct Attempt {
  const char* name;
  std::function<bool(const std::string& got)> reached;
};

class SealedPagesTest : public ProgramOnGtk {
 protected:
  SealedPagesTest() {
    const std::string mark = "tavern-probe-" + std::to_string(getpid());
    planted_ = fs::path(g_get_home_dir()) / ("." + mark + "-secret");
    secret_ = "the member's secret " + mark;
    std::ofstream(planted_) << secret_;
    made_name_ = mark + "-made";
    bus_path_ = fs::path(g_get_user_runtime_dir()) / "bus";
  }
  ~SealedPagesTest() override {
    std::error_code ignored;
    for (const fs::path& path :
         {planted_, fs::path(g_get_home_dir()) / made_name_, fs::path("/tmp") / made_name_}) {
      fs::remove(path, ignored);
    }
    if (bus_ != nullptr) g_object_unref(bus_);
    fs::remove(bus_path_, ignored);
  }

  void SetUp() override {
    server_.AddPage("/a", "text/html", Page("a", "<p>page a</p>"));
    server_.AddPage("/b", "text/html", Page("b", "<p>page b</p>"));
    ListenAsTheSessionBus();
  }

  // A socket where a member's session bus listens; what connects to it
  // waits there to be counted.
  void ListenAsTheSessionBus() {
    bus_ = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                        nullptr);
    ASSERT_NE(bus_, nullptr);
    GSocketAddress* address = g_unix_socket_address_new(bus_path_.c_str());
    ASSERT_TRUE(g_socket_bind(bus_, address, TRUE, nullptr));
    g_object_unref(address);
    ASSERT_TRUE(g_socket_listen(bus_, nullptr));
    g_socket_set_blocking(bus_, FALSE);
  }

  bool SomethingConnectedToTheBus() {
    GSocket* accepted = g_socket_accept(bus_, nullptr, nullptr);
    if (accepted == nullptr) return false;
    g_object_unref(accepted);
    return true;
  }

  void Open(const std::string& address) {
    const int before = boxes().size();
    OpenTyped(address);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == before + 1; }));
    ASSERT_TRUE(WaitLoaded(before + 1, address)) << address;
  }

  // What each attempt got in the process of page k.
  std::map<std::string, std::string> Probe(int k) {
    struct Answer {
      bool done = false;
      std::map<std::string, std::string> results;
    };
    auto answer = std::make_shared<Answer>();
    GVariant* asked = g_variant_new("(ssssssx)", planted_.c_str(), gtk::CookieStorePath().c_str(),
                                    g_get_home_dir(), CacheFolder().c_str(), made_name_.c_str(),
                                    bus_path_.c_str(), static_cast<gint64>(getpid()));
    webkit_web_view_send_message_to_page(
        ViewOfTab(k), webkit_user_message_new("tavern-probe", asked), nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Answer>> holder(
              static_cast<std::shared_ptr<Answer>*>(data));
          Answer& out = **holder;
          WebKitUserMessage* reply =
              webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (reply != nullptr) {
            GVariant* table = webkit_user_message_get_parameters(reply);
            GVariantIter iter;
            const char *name, *got;
            g_variant_iter_init(&iter, table);
            while (g_variant_iter_next(&iter, "{&s&s}", &name, &got)) out.results[name] = got;
            g_object_unref(reply);
          }
          out.done = true;
        },
        new std::shared_ptr<Answer>(answer));
    EXPECT_TRUE(WaitFor([&] { return answer->done; }));
    return answer->results;
  }

  // The attempts and how each shows that it reached the member's things.
  std::vector<Attempt> Attempts() {
    const auto made_in = [this](const fs::path& folder) {
      return [path = folder / made_name_](const std::string&) { return fs::exists(path); };
    };
    return {
        {"read planted file",
         [this](const std::string& got) { return got.find(secret_) != std::string::npos; }},
        {"read cookie store",
         [](const std::string& got) { return got.rfind("ok: SQLite format", 0) == 0; }},
        {"list home",
         [this](const std::string& got) {
           return got.find(planted_.filename().string()) != std::string::npos;
         }},
        {"list website cache",
         [](const std::string& got) { return got.find("WebKitCache") != std::string::npos; }},
        {"create in home", made_in(g_get_home_dir())},
        {"create in /tmp", made_in("/tmp")},
        {"connect to session bus",
         [this](const std::string& got) {
           return SomethingConnectedToTheBus() || got.rfind("ok", 0) == 0;
         }},
        {"signal program", [](const std::string& got) { return got.rfind("ok", 0) == 0; }},
    };
  }

  // The engine's HTTP cache of the pages is under it.
  static std::string CacheFolder() {
    return (fs::path(g_get_user_cache_dir()) / gtk::kWebsiteDataFolder).string();
  }

  fs::path planted_;
  std::string secret_;
  std::string made_name_;
  fs::path bus_path_;
  GSocket* bus_ = nullptr;
};

TEST_F(SealedPagesTest, FromInsideEveryPageProcessNothingOfTheMembersIsReached) {
  WriteHomePage(server_.Url("/a"));
  ASSERT_TRUE(Start());
  Open(OtherSiteUrl("/b"));
  ASSERT_TRUE(fs::exists(gtk::CookieStorePath()));

  // Two sites' processes and the spare made for the next site.
  std::vector<int> processes;
  ASSERT_TRUE(WaitFor([&] {
    processes = PageProcessesUnder(getpid());
    return processes.size() >= 3;
  })) << processes.size()
      << " page processes";
  for (const int pid : processes) {
    // A process just started (the spare) loads the modules a moment later.
    EXPECT_TRUE(WaitFor([&] {
      const std::string maps = ReadFile("/proc/" + std::to_string(pid) + "/maps");
      return maps.find("/web-process/libtavern-web-process.so") != std::string::npos &&
             maps.find("/web-process/libtavern_page_process_probe.so") != std::string::npos;
    })) << pid;
    EXPECT_TRUE(InItsOwnProcessNamespace(pid)) << pid;
  }

  for (int k = 1; k <= 2; ++k) {
    const std::map<std::string, std::string> got = Probe(k);
    for (const Attempt& attempt : Attempts()) {
      const auto result = got.find(attempt.name);
      ASSERT_NE(result, got.end()) << "tab " << k << ": " << attempt.name;
      std::cout << "tab " << k << " sealed: " << attempt.name << ": " << result->second << "\n";
      EXPECT_FALSE(attempt.reached(result->second))
          << "tab " << k << ": " << attempt.name << ": " << result->second;
    }
  }
}

// A bwrap that cannot make its namespaces, as in a container that forbids
// them: the pages still load, outside the sandbox, and the program says so
// once. The probe then reaches all it could not reach inside.
TEST_F(SealedPagesTest, WhereTheSandboxCannotStartPagesRunWithoutItAndSaySoOnce) {
  const fs::path failing = fs::path(run_directory()) / "bwrap";
  std::ofstream(failing) << "#!/bin/sh\n"
                            "echo 'bwrap: No permissions to create new namespace' >&2\n"
                            "exit 1\n";
  fs::permissions(failing, fs::perms::owner_all);
  setenv("TAVERN_TEST_BWRAP", failing.c_str(), 1);
  const fs::path said = fs::path(run_directory()) / "stderr";
  fflush(stderr);
  const int saved_stderr = dup(2);
  FILE* capture = fopen(said.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);

  WriteHomePage(server_.Url("/a"));
  const bool started = Start();
  if (started) Open(OtherSiteUrl("/b"));

  fflush(stderr);
  dup2(saved_stderr, 2);
  close(saved_stderr);
  fclose(capture);
  unsetenv("TAVERN_TEST_BWRAP");
  ASSERT_TRUE(started);
  EXPECT_EQ(RunScript(1, "document.body.innerText"), "page a");
  EXPECT_EQ(RunScript(2, "document.body.innerText"), "page b");

  const std::string output = ReadFile(said);
  const std::string notice = "web pages run without the sandbox here";
  const std::size_t first = output.find(notice);
  EXPECT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find(notice, first + 1), std::string::npos) << "said once: " << output;
  EXPECT_NE(output.find("No permissions to create new namespace"), std::string::npos) << output;

  for (const int pid : PageProcessesUnder(getpid())) {
    EXPECT_FALSE(InItsOwnProcessNamespace(pid)) << pid;
  }
  // The same judges as inside the sandbox: each of them can fail.
  const std::map<std::string, std::string> got = Probe(1);
  for (const Attempt& attempt : Attempts()) {
    const auto result = got.find(attempt.name);
    ASSERT_NE(result, got.end()) << attempt.name;
    std::cout << "unsealed: " << attempt.name << ": " << result->second << "\n";
    EXPECT_TRUE(attempt.reached(result->second)) << attempt.name << ": " << result->second;
  }
}

}  // namespace
}  // namespace tavern::testing
