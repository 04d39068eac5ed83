/*
 * Tests downloading into a Downloads folder each test points at through the XDG user-dirs file.
 * The fixture serves a links page whose targets are an attachment, a binary type, a link with a
 * download attribute and a picture. Each test clicks or right-clicks one of them, waits for the
 * status bar notice, then checks the folder's names and bytes. HeldDownload and RawHttpServer set
 * when a response's bytes arrive, for downloads in progress, cut off or cancelled.
 * DownloadListTest reads the downloads window's rows as "name: state".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "gtk/downloads_window/downloads_window.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"
#include "gtk/raw_http_server.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// Both the picture the page shows and the exact bytes the SaveImageAs case expects to find saved.
const std::string kPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<rect width=\"200\" height=\"100\" fill=\"green\"/></svg>";

// The program with a Downloads folder of the test's own, named in the
// user's folder list as a desktop names it.
class DownloadsTest : public ProgramOnGtk {
 protected:
  // Runs before SetUp and so before Start, so the program reads the new folder.
  // g_reload_user_special_dirs_cache drops GLib's cached values, which would otherwise keep the
  // old folder. The folder is not created here.
  DownloadsTest() {
    downloads_ = fs::path(run_directory()) / "用户" / "下载";
    // Example line: XDG_DOWNLOAD_DIR="<run directory>/用户/下载", the folder path with its non-ASCII
    // components.
    std::ofstream(fs::path(g_get_user_config_dir()) / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    g_reload_user_special_dirs_cache();
  }

  void SetUp() override {
    server_.AddPage("/links", "text/html",
                    Page("Links",
                         "<style>a,img{display:block;margin:8px;font-size:24px}</style>"
                         "<a id=attachment href=\"/attachment\">attachment</a>"
                         "<a id=binary href=\"/tool.exe\">binary</a>"
                         "<a id=named download=\".hidden notes.txt\" href=\"/notes\">named</a>"
                         "<img id=picture src=\"/picture.svg\">"));
    // Content-Disposition with an attachment filename makes the response a download named
    // patch.zip. SOUP_MEMORY_COPY is needed because body is a local that goes away when the
    // handler returns.
    server_.AddHandler("/attachment", [](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_message_headers_append(soup_server_message_get_response_headers(message),
                                  "Content-Disposition", "attachment; filename=\"patch.zip\"");
      const std::string body = "PK zip bytes";
      soup_server_message_set_response(message, "application/zip", SOUP_MEMORY_COPY, body.data(),
                                       body.size());
    });
    // The length 7 is required because the body holds a NUL byte. Built from the literal alone,
    // the string would stop at "MZ".
    server_.AddPage("/tool.exe", "application/octet-stream", std::string("MZ\0\1exe", 7));
    server_.AddPage("/notes", "text/plain", "notes text");
    server_.AddPage("/picture.svg", "image/svg+xml", kPicture);
    WriteHomePage(server_.Url(home_path_));
    // Waits for the first page only when the home is the links page; HomePageDownloadTest's home
    // is a download.
    ASSERT_TRUE(Start(/*wait_for_first_page=*/home_path_ == "/links"));
  }

  PageInput Input(int k) {
    return PageInput(ViewOfTab(k), [this, k](const std::string& s) { return RunScript(k, s); });
  }

  // The names in the Downloads folder, hidden ones included.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    // The error_code overload gives an empty set when the folder does not exist yet, instead of
    // throwing.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(downloads_, ignored)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string Bytes(const std::string& name) const {
    // A file that cannot be opened yields an empty string, which fails the byte comparisons rather
    // than throwing.
    std::ifstream in(downloads_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string Notice() {
    Gtk::Label* label = status_bar().notice_label();
    return label != nullptr ? std::string(label->get_text()) : std::string();
  }
  // rfind with position 0 only matches at the start, so this is a prefix test.
  bool NoticeStartsWith(const std::string& text) { return Notice().rfind(text, 0) == 0; }
  // The exact notice text for a finished download, with the file's full path.
  std::string Saved(const std::string& name) { return "下载完成：" + (downloads_ / name).string(); }

  fs::path downloads_;
  // Subclasses change this in their constructor, which runs before SetUp reads it.
  std::string home_path_ = "/links";
};

// The home page's load starts before the window is built: what it
// downloads is saved and told all the same.
class HomePageDownloadTest : public DownloadsTest {
 protected:
  HomePageDownloadTest() { home_path_ = "/tool.exe"; }
};

TEST_F(HomePageDownloadTest, IsSavedAndToldWhileTheWindowStays) {
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved("tool.exe"); })) << "notice: " << Notice();
  EXPECT_EQ(Files(), std::set<std::string>{"tool.exe"});
  EXPECT_EQ(Bytes("tool.exe"), std::string("MZ\0\1exe", 7));
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(tabs().CurrentTab(), 1);
}

struct ArrivalCase {
  const char* name;
  const char* element;
  // The engine's context menu item to choose; a plain click when empty.
  const char* menu_item;
  const char* file;
  std::string bytes;
};

class DownloadArrivalTest : public DownloadsTest,
                            public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(DownloadArrivalTest, IsSavedUnderItsNameWhileThePageStays) {
  const ArrivalCase& c = GetParam();
  // An empty menu_item means a plain click; otherwise a right click (button 3) and the named item.
  if (*c.menu_item == '\0') {
    Input(1).ClickElement(c.element);
  } else {
    Input(1).ClickElement(c.element, 3);
    ASSERT_TRUE(WaitFor([] { return OpenContextMenu() != nullptr; })) << "no context menu";
    ASSERT_TRUE(ActivateMenuItem(OpenContextMenu(), c.menu_item)) << c.menu_item;
  }
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved(c.file); })) << "notice: " << Notice();
  // The folder must hold exactly this one file, with no leftover partial file.
  EXPECT_EQ(Files(), std::set<std::string>{c.file});
  EXPECT_EQ(Bytes(c.file), c.bytes);
  // The page's address and the single box show the download did not replace the page or open a
  // tab.
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/links"));
  EXPECT_EQ(boxes().size(), 1);
}

// In DownloadAttributeNameMadeSafe the download attribute ".hidden notes.txt" must be saved as
// "hidden notes.txt", with its leading dot dropped. The last lambda names each instance after its
// case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadArrivalTest,
    ::testing::Values(
        ArrivalCase{"Attachment", "attachment", "", "patch.zip", "PK zip bytes"},
        ArrivalCase{"TypeTheEngineCannotShow", "binary", "", "tool.exe",
                    std::string("MZ\0\1exe", 7)},
        ArrivalCase{"DownloadAttributeNameMadeSafe", "named", "", "hidden notes.txt", "notes text"},
        ArrivalCase{"DownloadLinkedFile", "binary", "链接另存为…", "tool.exe",
                    std::string("MZ\0\1exe", 7)},
        ArrivalCase{"SaveImageAs", "picture", "图片另存为…", "picture.svg", kPicture}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DownloadsTest, ASecondDownloadOfTheSameNameLeavesBoth) {
  server_.AddPage("/attachment", "application/octet-stream", "first");
  Input(1).ClickElement("binary");
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved("tool.exe"); })) << Notice();
  // The second click gets the body "second". The name tool.exe is taken, so it is saved as "tool
  // (1).exe" and the first file keeps its bytes.
  server_.AddPage("/tool.exe", "application/octet-stream", "second");
  Input(1).ClickElement("binary");
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved("tool (1).exe"); })) << Notice();
  EXPECT_EQ(Files(), (std::set<std::string>{"tool.exe", "tool (1).exe"}));
  EXPECT_EQ(Bytes("tool.exe"), std::string("MZ\0\1exe", 7));
  EXPECT_EQ(Bytes("tool (1).exe"), "second");
}

TEST_F(DownloadsTest, ADownloadCutOffByTheServerLeavesNoFile) {
  // The head declares 100000 bytes, but only 5000 follow, with an empty second part after 300 ms.
  // The body therefore ends short of its length.
  RawHttpServer cut(RawHttpServer::Head(100000, "application/octet-stream",
                                        "Content-Disposition: attachment; filename=big.bin\r\n") +
                        std::string(5000, 'x'),
                    "", std::chrono::milliseconds(300));
  // Points the binary link at the raw server, so the click starts a download from it.
  RunScript(1, "document.getElementById('binary').href = '" + cut.Url("/big.bin") + "'");
  Input(1).ClickElement("binary");
  ASSERT_TRUE(WaitFor([&] { return NoticeStartsWith("正在下载：big.bin"); })) << Notice();
  ASSERT_TRUE(WaitFor([&] { return NoticeStartsWith("下载失败：big.bin"); })) << Notice();
  EXPECT_TRUE(WaitFor([&] { return Files().empty(); }));
  // Repeated after the wait so that a failure prints the names that were left.
  EXPECT_EQ(Files(), std::set<std::string>{});
}

TEST_F(DownloadsTest, ADownloadGoesOnWhenItsTabIsClosed) {
  // Ten bytes are declared: "01234" at once and "56789" after 1.5 s, so the download is still
  // running when its tab closes.
  RawHttpServer slow(RawHttpServer::Head(10, "application/octet-stream") + "01234", "56789",
                     std::chrono::milliseconds(1500));
  OpenTyped(server_.Url("/links"));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/links")));
  RunScript(2, "document.getElementById('binary').href = '" + slow.Url("/slow.bin") + "'");
  Input(2).ClickElement("binary");
  ASSERT_TRUE(WaitFor([&] { return NoticeStartsWith("正在下载：slow.bin"); })) << Notice();
  // While the download runs, any name in the folder must begin with a dot. An empty folder passes.
  for (const std::string& name : Files()) {
    EXPECT_EQ(name.front(), '.') << "the bytes go to a hidden file first, not " << name;
  }
  // Registered before the right click on tab 2 that opens the tab's popup menu.
  WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
  ClickTab(2, 3);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved("slow.bin"); })) << Notice();
  EXPECT_EQ(Bytes("slow.bin"), "0123456789");
}

// A download the server holds after its first bytes until the test lets
// it end.
class HeldDownload {
 public:
  inline static const std::string kFirstBytes = std::string(4096, 'x');

  // The handler captures this, so the object must outlive every request to path. The body is
  // chunked and left incomplete, so no length is declared and the response stays open until
  // Finish.
  HeldDownload(LocalServer& server, const std::string& path, const std::string& name) {
    server.AddHandler(path, [this, name](SoupServerMessage* message) {
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      soup_message_headers_set_content_type(headers, "application/octet-stream", nullptr);
      soup_message_headers_append(headers, "Content-Disposition",
                                  ("attachment; filename=\"" + name + "\"").c_str());
      // Enough for the engine to decide what the response is without its end.
      soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                               kFirstBytes.data(), kFirstBytes.size());
      // The extra reference keeps the message alive after the handler returns; the destructor
      // releases it.
      held_ = static_cast<SoupServerMessage*>(g_object_ref(message));
    });
  }
  ~HeldDownload() {
    if (held_ != nullptr) g_object_unref(held_);
  }
  bool asked() const { return held_ != nullptr; }
  // Sends the rest and ends the body.
  void Finish() {
    SoupMessageBody* body = soup_server_message_get_response_body(held_);
    soup_message_body_append(body, SOUP_MEMORY_COPY, "last", 4);
    soup_message_body_complete(body);
    soup_server_message_unpause(held_);
  }

 private:
  SoupServerMessage* held_ = nullptr;
};

class DownloadListTest : public DownloadsTest {
 protected:
  std::vector<DownloadRow> ListRows() {
    gtk::DownloadsWindow* list = platform_->downloads_window();
    // Empty when the window was never made or is hidden, so Shown() reflects only what the user
    // could see.
    return list != nullptr && list->shown() ? list->rows() : std::vector<DownloadRow>();
  }
  // The rows as "name: state".
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (const DownloadRow& row : ListRows()) shown.push_back(row.name + ": " + row.state);
    return shown;
  }
  // Hides the fixture's Start overloads inside this class. SetUp, defined in DownloadsTest, still
  // calls the base's Start.
  std::string Start(const std::string& address) {
    RunScript(1, "document.getElementById('binary').href = '" + address + "'");
    Input(1).ClickElement("binary");
    return address;
  }
  // Partial files go under names beginning with a dot, so this is true while any partial file
  // remains.
  bool AnyHidden() {
    for (const std::string& name : Files()) {
      if (name.front() == '.') return true;
    }
    return false;
  }
};

// Rows are listed newest first: after patch.zip, row 1 is the second held download and row 2 is
// the first.
TEST_F(DownloadListTest, ListsTwoAtOnceAndASmallOneWithTheirEndsAndCancelRemovesThePartialFile) {
  HeldDownload first(server_, "/first", "同名.bin");
  HeldDownload second(server_, "/second", "同名.bin");
  Start(server_.Url("/first"));
  // Waiting for the first download's notice before starting the second fixes the order of the two
  // rows with the same name.
  ASSERT_TRUE(WaitFor([&] { return first.asked() && NoticeStartsWith("正在下载：同名.bin"); }))
      << Notice();
  Start(server_.Url("/second"));
  ASSERT_TRUE(WaitFor([&] { return second.asked(); }));
  Start(server_.Url("/attachment"));
  // The small download's finished notice replaces the in-progress one.
  ASSERT_TRUE(WaitFor([&] { return Notice() == Saved("patch.zip"); })) << Notice();

  // Ctrl+J on the page opens the downloads list.
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_j, GDK_CONTROL_MASK);
  ASSERT_TRUE(WaitFor([&] {
    return Shown() == std::vector<std::string>{"patch.zip: 已完成", "同名.bin: 正在下载",
                                               "同名.bin: 正在下载"};
  })) << ::testing::PrintToString(Shown());
  EXPECT_TRUE(ListRows()[1].can_cancel);

  // The newer one is cancelled: its partial file goes; the older one ends.
  gtk::DownloadsWindow& list = *platform_->downloads_window();
  // The cancel button is found by the row's key, since both held rows share a name.
  Gtk::Button* cancel = list.button(ListRows()[1].key, "取消");
  ASSERT_NE(cancel, nullptr);
  cancel->clicked();
  // Finished after the other is cancelled: it keeps the plain name and no "(1)" file remains.
  first.Finish();
  ASSERT_TRUE(WaitFor([&] {
    return Shown() ==
           std::vector<std::string>{"patch.zip: 已完成", "同名.bin: 已取消", "同名.bin: 已完成"};
  })) << ::testing::PrintToString(Shown());
  EXPECT_TRUE(WaitFor([&] { return !AnyHidden(); }));
  EXPECT_EQ(Files(), (std::set<std::string>{"patch.zip", "同名.bin"}));
  EXPECT_EQ(Bytes("同名.bin"), HeldDownload::kFirstBytes + "last");
  EXPECT_TRUE(ListRows()[2].can_open && ListRows()[2].can_show_in_folder);

  // Esc closes the list; a click on the status bar's download text opens it again.
  PressKey(GTK_WIDGET(list.window().gobj()), GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] { return !list.shown(); }));
  // A click on the status bar's notice label reopens the list with all three rows.
  Click(GTK_WIDGET(status_bar().notice_label()->gobj()));
  EXPECT_TRUE(WaitFor([&] { return list.shown() && ListRows().size() == 3; }));
}

}  // namespace
}  // namespace tavern::testing
