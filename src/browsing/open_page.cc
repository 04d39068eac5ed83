#include "browsing/open_page.h"

#include <string>

#include "browsing/main_window_definition.h"
#include "browsing/page_layout.h"
#include "browsing/tab_caption.h"
#include "browsing/typed_address.h"
#include "text/shown_address.h"
#include "text/trim.h"

namespace tavern {
namespace {

// Opens a page tab whose page `open` gives to the copy; false when it cannot.
template <class Open>
bool OpenPageTab(BrowserWindow& window, std::string_view address, Open&& open) {
  WindowPlatform& platform = window.platform();
  const std::optional<ComponentRef> copy = platform.CopyComponent(window.page_template_ref());
  WebView* page = copy ? platform.Get<WebView>(*copy) : nullptr;
  if (page == nullptr || !open(*copy)) {
    if (copy) platform.DestroyComponent(*copy);
    return false;
  }
  FitPage(window, *page);
  page->set_visible(true);
  platform.BringToTop(*copy);

  TabStrip& tabs = window.tab_strip();
  // The page keeps the address as given; its tab reads it as the address box does.
  const std::string shown = ShownAddress(address);
  const int index = tabs.InsertTab(shown);
  if (index < 0) {
    // The strip is full: take the page back, leaving everything as it was.
    platform.DestroyComponent(*copy);
    return false;
  }
  // A page brought back asleep reads its kept title; any other its address
  // until its title comes.
  const std::string title = page->Caption();
  tabs.SetTabCaption(index, MakeTabCaption(title.empty() ? shown : title));
  page->set_tag(std::to_string(index));
  window.state().BrowserBoxes.Append(*copy);
  tabs.SetCurrentTab(index);
  tabs.SetTabHidden(kBlankTab, true);
  return true;
}

}  // namespace

void OpenPage(BrowserWindow& window, std::string_view address) {
  const bool opened = OpenPageTab(window, address, [&](ComponentRef copy) {
    return window.platform().OpenWebPage(copy, address);
  });
  if (!opened) ShowInformation(window, kCreateBrowserFailedMessage);
}

bool OpenSavedPage(BrowserWindow& window, std::string_view address, std::string_view saved_state,
                   bool asleep) {
  return OpenPageTab(window, address, [&](ComponentRef copy) {
    return asleep ? window.platform().RestoreSleepingWebPage(copy, address, saved_state)
                  : window.platform().RestoreWebPage(copy, address, saved_state);
  });
}

std::string NotAnAddressMessage(std::string_view typed) {
  return "“" + std::string(TrimSpaces(typed)) +
         "”不是网址，也没有设置搜索。请输入完整的网址，例如 http://example.org/";
}

void OpenTypedAddress(BrowserWindow& window, int character) {
  if (character != kEnterCharacter) return;
  if (std::optional<std::string> chosen =
          window.address_suggestions.TakeChosen(window.address_box())) {
    return OpenPage(window, *chosen);
  }
  const std::string typed = window.address_box().text();
  const std::string home_host = HostOf(window.state().HomePage);
  const auto known = [&](std::string_view host) {
    return host == home_host || window.state().Visited.KnowsHost(host);
  };
  if (IsTypedAddress(typed, known)) return OpenPage(window, typed);
  const std::string search = SearchAddress(window.state().SearchAddress, typed);
  if (!search.empty()) return OpenPage(window, search);
  ShowInformation(window, NotAnAddressMessage(typed));
}

void ShowInformation(BrowserWindow& window, std::string_view text) {
  window.platform().ShowMessageBox(MessageBoxRequest{std::string(text),
                                                     std::string(kInformationCaption),
                                                     MessageIcon::kNone, /*task_modal=*/true});
}

}  // namespace tavern
