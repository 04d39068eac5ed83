#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/component.h"
#include "components/component_ref.h"
#include "components/event_sources.h"
#include "components/window_definition.h"
#include "components/window_events.h"
#include "gtk/page/page.h"
#include "gtk/placement/client_area.h"

namespace tavern::gtk {

// The components of one window by id: those of its definition and the
// run-time copies of its web views, their stacking order, which page is
// mapped, and the copies destroyed while one of their events still runs.
class WindowComponents {
 public:
  // Makes the components of `definition` in `area`, raising their events to
  // `events` as components of window `window_id`.
  WindowComponents(int32_t window_id, const WindowDefinition& definition, ClientArea& area,
                   WindowEvents& events, EventSources& sources);
  ~WindowComponents();
  WindowComponents(const WindowComponents&) = delete;
  WindowComponents& operator=(const WindowComponents&) = delete;

  std::optional<int32_t> FindComponent(std::string_view name) const;
  Component* GetComponent(int32_t component_id);
  // The component's name in the definition (a copy's: its template's); "" for none.
  std::string NameOf(int32_t component_id) const;
  // A copy of web view `template_id`, without a page; nullopt if the
  // template is no web view.
  std::optional<int32_t> CopyWebView(int32_t template_id);
  // Gives web view copy `copy_id` a page that `factory` makes on `address`
  // (from `saved_state` where one is given); false when there is no such
  // copy, it has a page already or none can be made.
  bool OpenWebPage(int32_t copy_id, const PageFactory& factory, std::string_view address,
                   std::string_view saved_state = {});
  // Gives copy `copy_id` a page asleep at `address` as `saved_state`
  // describes it, made by `factory` once it is woken; false for a copy that
  // has a page or is no web view.
  bool RestoreSleepingWebPage(int32_t copy_id, const PageFactory& factory, std::string_view address,
                              std::string_view saved_state);
  // Destroys a run-time copy. A copy whose event is being handled is freed
  // once that event is over; it raises nothing more meanwhile.
  void DestroyComponent(int32_t component_id);
  void BringToTop(int32_t component_id);
  // Called with the front page when it shows itself over the whole screen,
  // with nullptr when no page does any more.
  void set_full_screen_observer(std::function<void(Page* page)> observer);
  // Takes the page that has the whole screen out of it, as Esc does; false
  // when none has it. A page loses the screen too when another one comes
  // to the front or it goes.
  bool LeaveFullScreen();
  // Gives the front page the whole screen, as its own request would, or
  // takes it back from the page that has it (F11).
  void ToggleFullScreen();
  // The component ids from the front of the stacking order to the back.
  const std::vector<int32_t>& stacking_order() const { return stacking_; }
  // Destroys every component (pages first).
  void DestroyAll();

 private:
  struct Entry {
    std::string name;
    ComponentKind kind = ComponentKind::kLabel;
    std::unique_ptr<Component> component;
    bool run_time_copy = false;
  };
  struct PendingFree {
    int32_t component_id;
    std::unique_ptr<Component> component;
    sigc::connection retry;
  };

  std::unique_ptr<Component> MakeComponent(const ComponentDefinition& definition, ComponentRef ref);
  void UpdatePageMapping();
  // The front-most shown copy that has a page; 0 for none.
  int32_t FrontPageId();
  void OnFullScreenRequest(int32_t component_id, bool full_screen);
  void FreeLater(int32_t component_id, std::unique_ptr<Component> component);

  const int32_t window_id_;
  ClientArea& area_;
  WindowEvents& events_;
  EventSources& sources_;
  std::map<int32_t, Entry> components_;
  std::vector<int32_t> stacking_;
  int32_t next_component_id_ = 1;
  std::vector<PendingFree> to_free_;
  // The copy whose page has the whole screen; 0 for none.
  int32_t full_screen_id_ = 0;
  std::function<void(Page*)> full_screen_observer_;
};

}  // namespace tavern::gtk
