// Text the member typed into a page's fields: what Saved() keeps and what
// it never keeps, the refill of a later document at the same address, and
// a page's own scripts, which can neither forge nor read it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gtk/local_server.h"
#include "gtk/page/processes/page_view.h"
#include "gtk/page/typed_text/typed_text.h"
#include "gtk/page/typed_text/typed_text_script.h"
#include "gtk/page_input.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

std::string FormPage(const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>form</title></head><body>" +
         body + "</body></html>";
}

// What the page's own listeners see, as "input post,change post".
constexpr char kRecordEvents[] = R"html(<script>
window.seen = [];
for (const type of ['input', 'change']) {
  document.addEventListener(type, (e) => seen.push(type + ' ' + e.target.name), true);
}
</script>)html";

constexpr char kTitleAndPost[] =
    "<form><input id=\"title\" name=\"title\"><textarea id=\"post\" name=\"post\"></textarea>"
    "</form>";

// A view of the program's own kind in a shown window, its typed text
// followed by a TypedText that counts its changes.
class TypedPage {
 public:
  TypedPage() : view_(gtk::NewPageView()), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    typed_ = std::make_unique<gtk::TypedText>(view_, [this] { ++changes_; });
    // After the TypedText's own handler, which sees each load first.
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer finished) {
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(finished);
                     }),
                     &finished_);
  }
  ~TypedPage() {
    typed_.reset();
    gtk::DropPageView(view_);
    gtk_widget_destroy(window_);
  }
  TypedPage(const TypedPage&) = delete;
  TypedPage& operator=(const TypedPage&) = delete;

  gtk::TypedText& typed() { return *typed_; }
  int changes() const { return changes_; }

  bool Load(const std::string& address) {
    const int before = finished_;
    webkit_web_view_load_uri(view_, address.c_str());
    return WaitUntil([&] { return finished_ > before; });
  }
  std::string Script(const std::string& script) { return RunScript(view_, script); }
  std::string Value(const std::string& id) {
    return Script("document.getElementById('" + id + "').value");
  }
  // Clicks the field with `id` and types `text` there as keys; returns once
  // the field has them all, so that no key overtakes a later click.
  bool Type(const std::string& id, const std::string& text) {
    PageInput(view_, [this](const std::string& s) { return Script(s); }).ClickElement(id);
    PageInput::Type(text);
    return WaitUntil([&] { return Value(id).find(text) != std::string::npos; });
  }
  // Waits until Saved() holds a field whose value is `text`.
  bool WaitForSaved(const std::string& text) {
    return WaitUntil([&] { return typed_->Saved().find(Kept(text)) != std::string::npos; });
  }
  static std::string Kept(const std::string& text) { return "\"value\":\"" + text + "\""; }

 private:
  WebKitWebView* const view_;
  GtkWidget* const window_;
  std::unique_ptr<gtk::TypedText> typed_;
  int changes_ = 0;
  int finished_ = 0;
};

class TypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    // The form's page says what body_ holds at each request.
    for (const char* path : {"/form", "/other"}) {
      server_.AddHandler(path, [this](SoupServerMessage* message) {
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body_.data(),
                                         body_.size());
      });
    }
  }

  // Types "my title" and "my post" into a page of kTitleAndPost at /form
  // and gives what it saved.
  std::string SavedTitleAndPost() {
    body_ = FormPage(kTitleAndPost);
    TypedPage page;
    if (!page.Load(server_.Url("/form"))) return "<not loaded>";
    if (!page.Type("title", "my title") || !page.Type("post", "my post")) return "<not typed>";
    if (!page.WaitForSaved("my title") || !page.WaitForSaved("my post")) {
      return "<not saved: title \"" + page.Value("title") + "\", post \"" + page.Value("post") +
             "\", saved \"" + page.typed().Saved() + "\">";
    }
    return page.typed().Saved();
  }

  LocalServer server_;
  std::string body_;
};

struct FieldCase {
  const char* name;
  const char* form_attributes;
  const char* field;
  // Run in the page before the member types.
  const char* prepare;
  bool kept;
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class TypedTextFieldTest : public TypedTextTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TypedTextFieldTest, KeepsWhatIsTypedIntoTextFieldsOnly) {
  const FieldCase& c = GetParam();
  body_ = FormPage(std::string("<form") + c.form_attributes + ">" + c.field +
                   "</form><textarea id=\"witness\" name=\"witness\"></textarea>");
  TypedPage page;
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  if (*c.prepare != '\0') page.Script(c.prepare);
  ASSERT_TRUE(page.Type("field", "first draft"));
  // The witness's text comes in a message after any about the field.
  ASSERT_TRUE(page.Type("witness", "seen"));
  ASSERT_TRUE(page.WaitForSaved("seen"));
  const std::string saved = page.typed().Saved();
  EXPECT_EQ(saved.find("first draft") != std::string::npos, c.kept) << saved;
  EXPECT_NE(saved.find(server_.Url("/form")), std::string::npos) << "the address it belongs to";
  EXPECT_EQ(saved.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypedTextFieldTest,
    ::testing::Values(
        FieldCase{"TextArea", "", "<textarea id=\"field\" name=\"post\"></textarea>", "", true},
        FieldCase{"TextInput", "", "<input id=\"field\" name=\"title\">", "", true},
        FieldCase{"SearchInput", "", "<input id=\"field\" type=\"search\" name=\"q\">", "", true},
        FieldCase{"FieldOnInAFormOff", " autocomplete=\"off\"",
                  "<input id=\"field\" name=\"title\" autocomplete=\"on\">", "", true},
        FieldCase{"Password", "", "<input id=\"field\" type=\"password\" name=\"secret\">", "",
                  false},
        FieldCase{"AutocompleteOffField", "",
                  "<input id=\"field\" name=\"title\" autocomplete=\"off\">", "", false},
        FieldCase{"FieldOfAnAutocompleteOffForm", " autocomplete=\"off\"",
                  "<input id=\"field\" name=\"title\">", "", false},
        FieldCase{"PasswordShownAsText", "",
                  "<input id=\"field\" name=\"secret\" autocomplete=\"current-password\">", "",
                  false},
        FieldCase{"CardNumber", "", "<input id=\"field\" name=\"card\" autocomplete=\"cc-number\">",
                  "", false},
        FieldCase{"LongerThanAFieldKeeps", "", "<textarea id=\"field\" name=\"post\"></textarea>",
                  "document.getElementById('field').value = 'x'.repeat(32768)", false}),
    [](const ::testing::TestParamInfo<FieldCase>& test) { return test.param.name; });

TEST_F(TypedTextTest, KeysTypedInOneGoMakeFewChanges) {
  body_ = FormPage(kTitleAndPost);
  TypedPage page;
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  const std::string text = "keys typed in one go";
  ASSERT_TRUE(page.Type("post", text));
  ASSERT_TRUE(page.WaitForSaved(text));
  // One message per half second at most; a change per key only if each key
  // took that long to arrive.
  EXPECT_LT(page.changes(), static_cast<int>(text.size()) / 2);
}

TEST_F(TypedTextTest, ANewDocumentForgetsTheTextOfTheOldOne) {
  body_ = FormPage(kTitleAndPost);
  TypedPage page;
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  ASSERT_TRUE(page.Type("post", "gone"));
  ASSERT_TRUE(page.WaitForSaved("gone"));
  const int changes = page.changes();
  ASSERT_TRUE(page.Load(server_.Url("/other")));
  EXPECT_EQ(page.typed().Saved(), "");
  EXPECT_EQ(page.changes(), changes + 1);
}

TEST_F(TypedTextTest, ThePageOfEveryTabFollowsWhatIsTyped) {
  body_ = FormPage(kTitleAndPost);
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server_.Url("/form")));
  PageInput(page.view(), [&](const std::string& s) {
    return RunScript(page.view(), s);
  }).ClickElement("post");
  PageInput::Type("in a tab");
  EXPECT_TRUE(WaitUntil([&] {
    return page.engine().typed_text().Saved().find(TypedPage::Kept("in a tab")) !=
           std::string::npos;
  }));
}

TEST_F(TypedTextTest, APageCanNeitherReachTheHandlerNorPassItsOwnTextAsTyped) {
  body_ = FormPage(kTitleAndPost);
  TypedPage page;
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  EXPECT_EQ(page.Script("String(window.webkit && window.webkit.messageHandlers &&"
                        " window.webkit.messageHandlers." +
                        std::string(gtk::kTypedTextHandler) + ")"),
            "undefined");
  EXPECT_EQ(page.Script("typeof tavernTypedTextRefill"), "undefined");
  page.Script(
      "const title = document.getElementById('title');"
      "title.value = 'forged';"
      "title.dispatchEvent(new InputEvent('input', {bubbles: true}));"
      "title.dispatchEvent(new Event('change', {bubbles: true}));");
  ASSERT_TRUE(page.Type("post", "real"));
  ASSERT_TRUE(page.WaitForSaved("real"));
  EXPECT_EQ(page.typed().Saved().find("forged"), std::string::npos);
}

TEST_F(TypedTextTest, TextTypedBeforeThePageProcessEndedComesBackOnRefresh) {
  body_ = FormPage(kTitleAndPost);
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server_.Url("/form")));
  PageInput(page.view(), [&](const std::string& s) {
    return RunScript(page.view(), s);
  }).ClickElement("post");
  PageInput::Type("before the end");
  gtk::TypedText& typed = page.engine().typed_text();
  ASSERT_TRUE(WaitUntil(
      [&] { return typed.Saved().find(TypedPage::Kept("before the end")) != std::string::npos; }));
  const std::string saved = typed.Saved();
  const int loads = page.Count(kDocumentComplete);
  webkit_web_view_terminate_web_process(page.view());
  // The page that says why keeps the text for the page's return.
  ASSERT_TRUE(WaitUntil([&] { return page.Count(kDocumentComplete) > loads; }));
  EXPECT_EQ(typed.Saved(), saved);
  page.page().RunCommand(kRefresh);
  EXPECT_TRUE(WaitUntil([&] {
    return RunScript(page.view(), "String(document.getElementById('post')?.value)") ==
           "before the end";
  }));
}

TEST_F(TypedTextTest, AWindowOpenedByThePageRunsNoneOfItsTypedText) {
  body_ = FormPage(kTitleAndPost);
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server_.Url("/form")));
  const std::vector<GtkWindow*> before = Toplevels();
  RunScript(page.view(), "window.open(location.href)");
  ASSERT_TRUE(WaitUntil([&] { return !OtherToplevels(before).empty(); }));
  GtkWindow* opened = OtherToplevels(before).front();
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(opened)));
  // Sharing the opener's, the opened page would post what is typed there
  // to the opener's handler, as the opener's own.
  EXPECT_NE(webkit_web_view_get_user_content_manager(view),
            webkit_web_view_get_user_content_manager(page.view()));
  gtk_window_close(opened);
  ASSERT_TRUE(WaitUntil([&] { return OtherToplevels(before).empty(); }));
}

struct RefillCase {
  const char* name;
  // The body of the document the text comes back into.
  const char* later_form;
  const char* title;
  const char* post;
  const char* events;
  friend void PrintTo(const RefillCase& c, std::ostream* out) { *out << c.name; }
};

class TypedTextRefillTest : public TypedTextTest,
                            public ::testing::WithParamInterface<RefillCase> {};

TEST_P(TypedTextRefillTest, FillsTheFieldsThatStillMatchAndAreNotThePages) {
  const RefillCase& c = GetParam();
  const std::string saved = SavedTitleAndPost();
  body_ = FormPage(std::string(kRecordEvents) + c.later_form);
  TypedPage page;
  page.typed().RefillWhenLoaded(saved);
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  ASSERT_TRUE(WaitUntil([&] { return page.Value("post") == "my post"; }))
      << "saved before: " << saved;
  // Once the page's own start-up has had its say.
  EXPECT_TRUE(WaitUntil([&] { return page.Script("seen.join()") == c.events; }))
      << page.Script("seen.join()");
  EXPECT_EQ(page.Value("title"), c.title);
  EXPECT_EQ(page.Value("post"), c.post);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TypedTextRefillTest,
    ::testing::Values(
        RefillCase{"SameForm", kTitleAndPost, "my title", "my post",
                   "input title,change title,input post,change post"},
        RefillCase{"TitleFilledByThePage",
                   "<form><input id=\"title\" name=\"title\"><textarea id=\"post\" name=\"post\">"
                   "</textarea></form><script>document.getElementById('title').value = 'by page'"
                   "</script>",
                   "by page", "my post", "input post,change post"},
        RefillCase{"PostHoldingTheDocumentsOwnText",
                   "<form><input id=\"title\" name=\"title\"><textarea id=\"post\" name=\"post\">"
                   "old post</textarea></form>",
                   "my title", "my post", "input title,change title,input post,change post"},
        RefillCase{"TitleNowAnotherKind",
                   "<form><input id=\"title\" name=\"title\" type=\"email\"><textarea id=\"post\""
                   " name=\"post\"></textarea></form>",
                   "", "my post", "input post,change post"},
        RefillCase{"TitleRenamed",
                   "<form><input id=\"title\" name=\"heading\"><textarea id=\"post\" name=\"post\">"
                   "</textarea></form>",
                   "", "my post", "input post,change post"},
        RefillCase{"TitleNowAPassword",
                   "<form><input id=\"title\" name=\"title\" type=\"password\"><textarea "
                   "id=\"post\" name=\"post\"></textarea></form>",
                   "", "my post", "input post,change post"},
        // An editor that sets its text area up after the load, emptying it.
        RefillCase{"PostEmptiedByThePagesStartUp",
                   "<form><input id=\"title\" name=\"title\"><textarea id=\"post\" "
                   "name=\"post\"></textarea></form><script>addEventListener('load', () => "
                   "setTimeout(() => { document.getElementById('post').value = ''; "
                   "document.getElementById('title').value = 'by page'; }, 400))</script>",
                   "by page", "my post",
                   "input title,change title,input post,change post,input post,change post"},
        RefillCase{"FormBuiltAfterTheLoad",
                   "<script>addEventListener('load', () => setTimeout(() => "
                   "document.body.insertAdjacentHTML('beforeend', '<form><input id=\"title\" "
                   "name=\"title\"><textarea id=\"post\" name=\"post\"></textarea></form>'), "
                   "200));</script>",
                   "my title", "my post", "input title,change title,input post,change post"},
        RefillCase{"AFormAddedBefore",
                   "<form><input name=\"q\" type=\"search\"></form><form><input id=\"title\" "
                   "name=\"title\"><textarea id=\"post\" name=\"post\"></textarea></form>",
                   "my title", "my post", "input title,change title,input post,change post"}),
    [](const ::testing::TestParamInfo<RefillCase>& test) { return test.param.name; });

// A field already back when the refill comes (the engine restores a page's
// fields with its history) still holds the member's text: typing into
// another field keeps both.
TEST_F(TypedTextTest, AFieldAlreadyBackStaysKeptWhenTheMemberTypesElsewhere) {
  const std::string saved = SavedTitleAndPost();
  body_ = FormPage(
      "<form><input id=\"title\" name=\"title\"><textarea id=\"post\" name=\"post\">"
      "</textarea></form><script>document.getElementById('title').value = 'my title'</script>");
  TypedPage page;
  page.typed().RefillWhenLoaded(saved);
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  ASSERT_TRUE(WaitUntil([&] { return page.Value("post") == "my post"; })) << saved;
  ASSERT_TRUE(page.Type("post", " and more"));
  ASSERT_TRUE(page.WaitForSaved("my post and more")) << page.typed().Saved();
  EXPECT_NE(page.typed().Saved().find(TypedPage::Kept("my title")), std::string::npos)
      << page.typed().Saved();
}

struct WaitCase {
  const char* name;
  // Loaded first: its path and body.
  const char* first_path;
  const char* first_body;
  // The post field's value in it ("null": there is none).
  const char* first_post;
  // Whether the form at /form, loaded next, is filled.
  bool filled_next;
  friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class TypedTextWaitTest : public TypedTextTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TypedTextWaitTest, FillsOnlyTheFirstDocumentAtTheAddressThatHoldsTheFields) {
  const WaitCase& c = GetParam();
  const std::string saved = SavedTitleAndPost();
  TypedPage page;
  page.typed().RefillWhenLoaded(saved);
  body_ = FormPage(c.first_body);
  ASSERT_TRUE(page.Load(server_.Url(c.first_path)));
  // A refill would have reached the page before this script.
  EXPECT_EQ(page.Script("String(document.getElementById('post') && "
                        "document.getElementById('post').value)"),
            c.first_post);
  body_ = FormPage(kTitleAndPost);
  ASSERT_TRUE(page.Load(server_.Url("/form")));
  if (c.filled_next) {
    EXPECT_TRUE(WaitUntil([&] { return page.Value("post") == "my post"; }));
  } else {
    EXPECT_EQ(page.Value("post"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    FirstDocuments, TypedTextWaitTest,
    ::testing::Values(
        WaitCase{"AnotherAddress", "/other", kTitleAndPost, "", false},
        WaitCase{"TheAddressWithoutTheFields", "/form", "<p>one moment</p>", "null", true},
        WaitCase{"TheAddressWithTheFields", "/form", kTitleAndPost, "my post", false}),
    [](const ::testing::TestParamInfo<WaitCase>& test) { return test.param.name; });

TEST_F(TypedTextTest, SavedTextItCannotReadFillsNothing) {
  body_ = FormPage(kTitleAndPost);
  const std::string address = server_.Url("/form");
  const std::string post =
      R"({"form":0,"name":"post","id":"post","kind":"textarea","nth":0,"position":1,"value":"x"})";
  const std::string cases[] = {
      "",
      "typed-text/1",
      "typed-text/1 " + address,
      "typed-text/1 " + address + " ",
      "typed-text/2 " + address + " [" + post + "]",
      "typed-text/1 " + address + " [" + post,
      "typed-text/1 " + address + " {\"post\":\"x\"}",
      "typed-text/1 " + address + R"( [{"form":0,"name":"post","nth":-5,"value":"x"}])",
      "typed-text/1 " + address + R"( [{"form":0,"name":"post","kind":"textarea","value":5}])",
      "typed-text/1 " + address + " [" + post + "]\xff",
  };
  // One page for all: with a view made and dropped for each case, the
  // engine's launcher of sandboxed processes once ended the test process
  // (readPIDFromPeer).
  TypedPage page;
  for (const std::string& saved : cases) {
    page.typed().RefillWhenLoaded(saved);
    ASSERT_TRUE(page.Load(address));
    // A refill would have reached the page before this script.
    EXPECT_EQ(page.Value("post"), "") << saved;
  }
}

}  // namespace
}  // namespace tavern::testing
