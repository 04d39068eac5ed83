#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/component.h"
#include "components/component_ref.h"
#include "components/edit_box.h"
#include "components/status_bar.h"
#include "components/tab_strip.h"
#include "components/toolbar.h"
#include "components/web_view.h"

namespace tavern::fake {

// Lets a component tell the platform what the program did to it.
using OperationLog = std::function<void(const std::string&)>;

// The placed-component properties, kept in memory.
template <class Interface>
class Placed : public Interface {
 public:
  int left() const override { return place.left; }
  int top() const override { return place.top; }
  int width() const override { return place.width; }
  int height() const override { return place.height; }
  void set_width(int width) override {
    place.width = width;
    Log("width " + std::to_string(width));
  }
  void set_height(int height) override {
    place.height = height;
    Log("height " + std::to_string(height));
  }
  bool visible() const override { return shown; }
  void set_visible(bool visible) override {
    shown = visible;
    Log(visible ? "visible 1" : "visible 0");
  }
  std::string tag() const override { return tag_text; }
  void set_tag(std::string_view tag) override {
    tag_text = std::string(tag);
    Log("tag " + tag_text);
  }

  Rect place;
  bool shown = false;
  std::string tag_text;
  OperationLog log;

 protected:
  void Log(const std::string& what) const {
    if (log) log(what);
  }
};

class FakeLabel : public Placed<Component> {
 public:
  std::string text;
};

class FakeEditBox : public Placed<EditBox> {
 public:
  std::string text() const override { return text_; }
  void set_text(std::string_view text) override {
    text_ = std::string(text);
    HideSuggestions();
    Log("text " + text_);
  }
  void FocusAndSelectAll() override {
    ++focused;
    Log("focus, all selected");
  }
  void ShowSuggestions(const std::vector<Suggestion>& lines, int chosen) override {
    suggestions = lines;
    chosen_suggestion = chosen;
    suggestions_shown = true;
  }
  void HideSuggestions() override {
    suggestions.clear();
    chosen_suggestion = -1;
    suggestions_shown = false;
  }
  bool SuggestionsShown() const override { return suggestions_shown; }
  std::string text_;
  // The list shown under the box, and its marked line.
  std::vector<Suggestion> suggestions;
  int chosen_suggestion = -1;
  bool suggestions_shown = false;
  // How many times the box took the focus.
  int focused = 0;
};

class FakeStatusBar : public Placed<StatusBar> {
 public:
  void SetPartText(int part, std::string_view text) override;
  std::string PartText(int part) const override;
  void SetNotice(std::string_view text) override { notice = std::string(text); }
  std::string Notice() const override { return notice; }
  std::vector<std::string> parts;
  std::string notice;
  // Every text part 1 was given, in order.
  std::vector<std::string> history;
};

class FakeToolbar : public Placed<Toolbar> {
 public:
  void AddButtonState(int index, unsigned flags) override;
  void RemoveButtonState(int index, unsigned flags) override;
  unsigned ButtonState(int index) const override;
  std::vector<unsigned> states;
};

class FakeTabStrip : public Placed<Component>, public ShowsModel<TabStrip> {
 public:
  explicit FakeTabStrip(std::vector<std::string> captions) : tabs(std::move(captions)) {}
  TabStrip& model() override { return tabs; }
  TabStrip tabs;
};

// A page that loads nothing: the test says what the engine would report.
class FakeWebView : public Placed<WebView> {
 public:
  ~FakeWebView() override { *alive = false; }

  std::string url() const override { return current_url; }
  std::string StatusText() const override { return status_text; }
  std::string Caption() const override { return title; }
  int FontSize() const override { return font_size; }
  void SetFontSize(int size) override;
  void RunCommand(int code) override;
  bool CanGoBack() const override { return can_go_back; }
  bool CanGoForward() const override { return can_go_forward; }
  std::string SessionState() const override { return session_state; }
  void FocusPage() override { ++focused; }
  // Sleeps unless stay_awake or asleep; `sleeps` says what happened.
  bool Sleep() override;
  void Wake() override;
  bool Asleep() const override { return asleep; }
  void AskToNotify(const std::string& question) override { notify_questions.push_back(question); }
  void AnswerToNotify(bool allowed) override { notify_answers.push_back(allowed); }

  std::string current_url;
  std::string status_text;
  std::string title;
  int font_size = 2;
  bool can_go_back = false;
  bool can_go_forward = false;
  // What SessionState gives; the test sets it as the engine would.
  std::string session_state;
  // The state the page was restored from; empty for a page opened on an address.
  std::string restored_from;
  // The address of each OpenWebPage call on this view.
  std::vector<std::string> opens;
  std::vector<int> commands;
  // How many times the page took the focus.
  int focused = 0;
  // The questions to notify shown over the page, and the answers it was given.
  std::vector<std::string> notify_questions;
  std::vector<bool> notify_answers;
  // False once the view is destroyed.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool asleep = false;
  // Whether the page must stay awake (it plays sound, holds the screen...).
  bool stay_awake = false;
  // What happened to the page's sleep, in order: "sleep URL", "wake URL".
  std::vector<std::string> sleeps;
};

}  // namespace tavern::fake
