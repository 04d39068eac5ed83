#include "browsing/key_commands.h"

#include <array>

#include "browsing/browser_lookup.h"
#include "browsing/commands.h"
#include "browsing/main_window_definition.h"

namespace tavern {
namespace {

// Where the focus must be for a key to count.
enum class Reach { kAnywhere, kPageOrAddressBox, kPage };

enum class Action { kToolbarButton, kPageCommand, kTextSizeStep };

struct KeyCommand {
  WindowKey key;
  // Refresh is taken before the page sees it: no page may keep the way out
  // of itself, and a page whose process hangs never hands a key back. So
  // are back and forward: the engine keeps Alt+arrows for itself (and goes
  // nowhere with them), whatever the page's script does.
  KeyOffer offer;
  Reach reach;
  Action action;
  // The toolbar button, the page command or the step.
  int argument;
};

constexpr std::array kKeyCommands{
    KeyCommand{WindowKey::kF5, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kToolbarButton,
               kRefreshButton},
    KeyCommand{WindowKey::kCtrlR, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kToolbarButton, kRefreshButton},
    KeyCommand{WindowKey::kAltLeft, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kToolbarButton, kBackButton},
    KeyCommand{WindowKey::kAltRight, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kToolbarButton, kForwardButton},
    KeyCommand{WindowKey::kBackButton, KeyOffer::kBeforeControl, Reach::kPage,
               Action::kToolbarButton, kBackButton},
    KeyCommand{WindowKey::kForwardButton, KeyOffer::kBeforeControl, Reach::kPage,
               Action::kToolbarButton, kForwardButton},
    KeyCommand{WindowKey::kCtrlF, KeyOffer::kLeftByControl, Reach::kPageOrAddressBox,
               Action::kPageCommand, kFind},
    KeyCommand{WindowKey::kCtrlP, KeyOffer::kLeftByControl, Reach::kPage, Action::kToolbarButton,
               kPrintButton},
    KeyCommand{WindowKey::kCtrlWheelUp, KeyOffer::kBeforeControl, Reach::kPage,
               Action::kTextSizeStep, 1},
    KeyCommand{WindowKey::kCtrlWheelDown, KeyOffer::kBeforeControl, Reach::kPage,
               Action::kTextSizeStep, -1},
};

bool Reaches(Reach reach, const std::string& focus) {
  switch (reach) {
    case Reach::kAnywhere:
      return true;
    case Reach::kPageOrAddressBox:
      return focus == kPageTemplateName || focus == kAddressBoxName;
    case Reach::kPage:
      return focus == kPageTemplateName;
  }
  return false;
}

void Run(BrowserWindow& window, const KeyCommand& command) {
  switch (command.action) {
    case Action::kToolbarButton:
      // As a click on the button, which a disabled button does not take.
      if (window.toolbar().ButtonState(command.argument) & kButtonDisabled) return;
      return RunToolbarButton(window, command.argument);
    case Action::kPageCommand:
      return RunPageCommand(window, command.argument);
    case Action::kTextSizeStep:
      if (window.state().BrowserBoxes.empty()) return;
      return SetTextSize(window,
                         ClampFontSize(CurrentWebView(window).FontSize() + command.argument));
  }
}

}  // namespace

bool RunKeyCommand(BrowserWindow& window, const std::string& focus, WindowKey key, KeyOffer offer) {
  for (const KeyCommand& command : kKeyCommands) {
    if (command.key != key || command.offer != offer || !Reaches(command.reach, focus)) continue;
    Run(window, command);
    return true;
  }
  return false;
}

}  // namespace tavern
