#include "browsing/key_commands.h"

#include <array>

#include "browsing/browser_lookup.h"
#include "browsing/commands.h"
#include "browsing/download_list.h"
#include "browsing/main_window_definition.h"
#include "browsing/tab_closing.h"
#include "browsing/tab_keys.h"

namespace tavern {
namespace {

// Where the focus must be for a key to count.
enum class Reach { kAnywhere, kPageOrAddressBox, kPage };

enum class Action {
  kToolbarButton,
  kPageCommand,
  kTextSizeStep,
  kTextSize,
  kCloseTab,
  kReopenTab,
  kTabStep,
  kPageTab,
  kAddressBox,
  kSwitchFocus,
  kFullScreen,
  kDownloadList,
};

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
    // The keys of the tabs and the address box are the window's wherever the
    // focus is, as in every browser: no page keeps them, and the address box's
    // own keys and the toolkit's focus keys do not see them.
    KeyCommand{WindowKey::kCtrlW, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kCloseTab, 0},
    KeyCommand{WindowKey::kCtrlShiftT, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kReopenTab, 0},
    KeyCommand{WindowKey::kCtrlTab, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kTabStep,
               1},
    KeyCommand{WindowKey::kCtrlShiftTab, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kTabStep, -1},
    KeyCommand{WindowKey::kCtrlPageDown, KeyOffer::kBeforeControl, Reach::kAnywhere,
               Action::kTabStep, 1},
    KeyCommand{WindowKey::kCtrlPageUp, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kTabStep,
               -1},
    KeyCommand{WindowKey::kCtrlT, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kAddressBox,
               0},
    KeyCommand{WindowKey::kCtrlL, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kAddressBox,
               0},
    KeyCommand{WindowKey::kAltD, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kAddressBox,
               0},
    KeyCommand{WindowKey::kF6, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kSwitchFocus, 0},
    KeyCommand{WindowKey::kF11, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kFullScreen, 0},
    KeyCommand{WindowKey::kCtrlJ, KeyOffer::kBeforeControl, Reach::kAnywhere, Action::kDownloadList,
               0},
    // A page may use these itself (an editor's headings, a map's zoom).
    KeyCommand{WindowKey::kCtrl1, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 1},
    KeyCommand{WindowKey::kCtrl2, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 2},
    KeyCommand{WindowKey::kCtrl3, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 3},
    KeyCommand{WindowKey::kCtrl4, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 4},
    KeyCommand{WindowKey::kCtrl5, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 5},
    KeyCommand{WindowKey::kCtrl6, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 6},
    KeyCommand{WindowKey::kCtrl7, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 7},
    KeyCommand{WindowKey::kCtrl8, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab, 8},
    KeyCommand{WindowKey::kCtrl9, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kPageTab,
               kLastPageTab},
    KeyCommand{WindowKey::kCtrlPlus, KeyOffer::kLeftByControl, Reach::kAnywhere,
               Action::kTextSizeStep, 1},
    KeyCommand{WindowKey::kCtrlMinus, KeyOffer::kLeftByControl, Reach::kAnywhere,
               Action::kTextSizeStep, -1},
    KeyCommand{WindowKey::kCtrl0, KeyOffer::kLeftByControl, Reach::kAnywhere, Action::kTextSize,
               kMediumFontSize},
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

void Run(BrowserWindow& window, const std::string& focus, const KeyCommand& command) {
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
    case Action::kTextSize:
      return SetTextSize(window, command.argument);
    case Action::kCloseTab:
      return CloseCurrentPage(window);
    case Action::kReopenTab:
      return ReopenClosedTab(window);
    case Action::kTabStep:
      return ShowPageTabAfter(window, command.argument);
    case Action::kPageTab:
      return ShowPageTab(window, command.argument);
    case Action::kAddressBox:
      return FocusAddressBox(window);
    case Action::kSwitchFocus:
      return SwitchFocus(window, focus);
    case Action::kFullScreen:
      return window.platform().ToggleFullScreen(window.window_id());
    case Action::kDownloadList:
      if (DownloadList* list = window.state().Downloads) list->Show(window.window_id());
      return;
  }
}

}  // namespace

bool RunKeyCommand(BrowserWindow& window, const std::string& focus, WindowKey key, KeyOffer offer) {
  for (const KeyCommand& command : kKeyCommands) {
    if (command.key != key || command.offer != offer || !Reaches(command.reach, focus)) continue;
    Run(window, focus, command);
    return true;
  }
  return false;
}

}  // namespace tavern
