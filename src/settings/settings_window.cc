/*
 * Runs the modal home page settings window and answers its events. OnCreated records the window's
 * ID, which every later call needs to find the edit box and close the window. The OK button and
 * Enter in the edit box both store the box's text and close; Cancel only closes.
 */
#include "settings/settings_window.h"

#include "settings/home_page_setting.h"
#include "settings/settings_window_definition.h"

namespace tavern {
namespace {

class SettingsWindowEvents : public WindowEvents {
 public:
  explicit SettingsWindowEvents(WindowPlatform& platform) : platform_(platform) {}

  void OnCreated(int32_t window_id) override { window_id_ = window_id; }

  void OnButtonClicked(const std::string& component) override {
    if (component == kOkButtonName) {
      SaveHomePage();
    } else if (component == kCancelButtonName) {
      platform_.CloseWindow(window_id_);
    }
  }

  void OnCharInput(const std::string& component, int character) override {
    if (component == kHomePageEditName && character == kEnterCharacter) SaveHomePage();
  }

 private:
  // Writes the typed text as it stands, then closes the window. A failed
  // write is not reported: the file keeps what it held.
  void SaveHomePage() {
    const std::optional<ComponentRef> edit = platform_.FindComponent(window_id_, kHomePageEditName);
    // A missing edit box skips the write but the window still closes.
    EditBox* box = edit ? platform_.Get<EditBox>(*edit) : nullptr;
    if (box != nullptr) {
      StoreHomePageSetting(platform_, box->text());
    }
    platform_.CloseWindow(window_id_);
  }

  WindowPlatform& platform_;
  int32_t window_id_ = 0;
};

}  // namespace

void OpenSettingsWindow(WindowPlatform& platform) {
  // events lives only as long as this call, which lasts until the window has closed.
  SettingsWindowEvents events(platform);
  platform.RunModal(SettingsWindowDefinition(), events);
}

}  // namespace tavern
