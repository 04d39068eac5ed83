#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "gtk/page/page.h"

namespace tavern::gtk {

struct HeldPageEvents;

// A page whose load starts before any window shows it. Its events are held
// until a web view copy takes it over, and raised then, in order, as that
// copy's, from the main loop's next idle turn; events that come meanwhile
// wait behind them. While held, a navigation goes on and a request for a
// new window opens none of the engine's (the copy's handler hears of it).
class EarlyPage {
 public:
  // Makes the page on `address` with `factory`; page() is null when none could be made.
  EarlyPage(const PageFactory& factory, std::string_view address);
  ~EarlyPage();
  EarlyPage(const EarlyPage&) = delete;
  EarlyPage& operator=(const EarlyPage&) = delete;

  // The address the page was made on, as it was given.
  const std::string& address() const { return address_; }
  Page* page() { return page_.get(); }
  // Hands the page over to a copy raising `events`, with text size
  // `font_size`; afterwards this holds nothing.
  std::unique_ptr<Page> TakeOver(Page::Events events, int font_size);

 private:
  std::shared_ptr<HeldPageEvents> held_;
  std::string address_;
  std::unique_ptr<Page> page_;
};

}  // namespace tavern::gtk
