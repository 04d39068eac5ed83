/*
 * Keeps one window's components in a map by id and their front-to-back stacking order as a vector
 * of ids, and every change to either ends in UpdatePageMapping. That step maps only the front-most
 * shown page and takes the whole screen back from a page that is no longer in front. Web view
 * copies get a new id each and take their template's name. A destroyed copy leaves the map and the
 * stacking at once. It is held in to_free_ and polled by a GLib timeout until EventSources no
 * longer reports one of its events as running. DestroyAll silences and drops pages before other
 * components and cancels the pending polls before freeing what they hold.
 */
#include "gtk/window/window_components.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "gtk/components/button_component.h"
#include "gtk/components/edit_box_component.h"
#include "gtk/components/label_component.h"
#include "gtk/components/plain_component.h"
#include "gtk/components/status_bar_component.h"
#include "gtk/components/web_view_component.h"
#include "gtk/tab_strip/tab_strip_component.h"
#include "gtk/toolbar/toolbar_component.h"

namespace tavern::gtk {
namespace {

// A destroyed copy whose event still runs is looked at again this often.
constexpr unsigned kFreeRetryMilliseconds = 20;

}  // namespace

WindowComponents::WindowComponents(int32_t window_id, const WindowDefinition& definition,
                                   ClientArea& area, WindowEvents& events, EventSources& sources)
    : window_id_(window_id), area_(area), events_(events), sources_(sources) {
  // Ids follow the definition's order. The client area draws later children
  // over earlier ones, so the docked bars go in first: controls placed over
  // them (the address box over the toolbar) stay in sight.
  std::vector<std::pair<int32_t, const ComponentDefinition*>> order;
  // Ids start at 1 in definition order, whatever the partition does next, so ids match the
  // definition even though creation order does not.
  for (const ComponentDefinition& c : definition.components) {
    order.emplace_back(next_component_id_++, &c);
  }
  // Stable, so docked bars keep their relative order and so do the rest.
  std::stable_partition(order.begin(), order.end(),
                        [](const auto& entry) { return entry.second->dock != Dock::kNone; });
  for (const auto& [id, c] : order) {
    std::unique_ptr<Component> component = MakeComponent(*c, {window_id_, id});
    // A kind MakeComponent cannot build (kWindow) is skipped, but its id stays used.
    if (!component) continue;
    components_[id] = Entry{c->name, c->kind, std::move(component), false};
  }
  // The map iterates by ascending id, so the stacking starts in id order with the lowest id in
  // front, not in creation order.
  for (const auto& [id, entry] : components_) stacking_.push_back(id);
}

WindowComponents::~WindowComponents() { DestroyAll(); }

std::optional<int32_t> WindowComponents::FindComponent(std::string_view name) const {
  // Copies carry their template's name; the template was made first.
  for (const auto& [id, entry] : components_) {
    // Run-time copies are skipped, so a name always resolves to the definition's component even
    // while copies share it.
    if (entry.name == name && !entry.run_time_copy) return id;
  }
  return std::nullopt;
}

Component* WindowComponents::GetComponent(int32_t component_id) {
  const auto found = components_.find(component_id);
  return found == components_.end() ? nullptr : found->second.component.get();
}

std::string WindowComponents::NameOf(int32_t component_id) const {
  const auto found = components_.find(component_id);
  return found == components_.end() ? std::string() : found->second.name;
}

std::optional<int32_t> WindowComponents::CopyWebView(int32_t template_id) {
  const auto found = components_.find(template_id);
  if (found == components_.end() || found->second.kind != ComponentKind::kWebView) {
    return std::nullopt;
  }
  // The kind check above makes this static_cast valid: only a kWebView entry reaches it.
  const auto& model = static_cast<const WebViewComponent&>(*found->second.component);
  const int32_t id = next_component_id_++;
  ComponentContext context{&sources_, &events_, found->second.name,
                           EventSource{{window_id_, id}, ComponentKind::kWebView}};
  auto copy = std::make_unique<WebViewComponent>(area_, model, std::move(context));
  // A copy hiding or showing itself changes which page is in front, so mapping is redone.
  copy->placement().set_visibility_observer([this] { UpdatePageMapping(); });
  components_[id] = Entry{found->second.name, ComponentKind::kWebView, std::move(copy), true};
  const auto at = std::find(stacking_.begin(), stacking_.end(), template_id);
  // The copy goes just behind its template, for example stacking [3,1,2] with template 1 and new
  // copy 5 gives [3,1,5,2]. An unknown template puts it at the back.
  stacking_.insert(at == stacking_.end() ? at : at + 1, id);
  UpdatePageMapping();
  return id;
}

bool WindowComponents::OpenWebPage(int32_t copy_id, const PageFactory& factory,
                                   std::string_view address, std::string_view saved_state) {
  const auto found = components_.find(copy_id);
  if (found == components_.end() || !found->second.run_time_copy) return false;
  auto* view = dynamic_cast<WebViewComponent*>(found->second.component.get());
  // Only a copy without a page may get one, so an open page is never replaced here.
  if (view == nullptr || view->page() != nullptr) return false;
  std::unique_ptr<Page> page = factory(view->FontSize(), view->PageEvents(), address, saved_state);
  if (!page) return false;
  view->SetPage(std::move(page));
  view->page()->set_full_screen_handler(
      [this, copy_id](bool full_screen) { OnFullScreenRequest(copy_id, full_screen); });
  // The factory is captured by value, so waking later can build the page again through this same
  // method, even after the caller's factory is gone.
  view->set_wake([this, copy_id, factory](const std::string& at, const std::string& state) {
    return OpenWebPage(copy_id, factory, at, state);
  });
  UpdatePageMapping();
  return true;
}

bool WindowComponents::RestoreSleepingWebPage(int32_t copy_id, const PageFactory& factory,
                                              std::string_view address,
                                              std::string_view saved_state) {
  const auto found = components_.find(copy_id);
  if (found == components_.end() || !found->second.run_time_copy) return false;
  auto* view = dynamic_cast<WebViewComponent*>(found->second.component.get());
  // A copy already asleep is refused as well as one with a page.
  if (view == nullptr || view->page() != nullptr || view->Asleep()) return false;
  // The wake handler is set before SleepAs, so the view has a way to wake as soon as it sleeps.
  view->set_wake([this, copy_id, factory](const std::string& at, const std::string& state) {
    return OpenWebPage(copy_id, factory, at, state);
  });
  view->SleepAs(std::string(address), std::string(saved_state));
  return true;
}

void WindowComponents::DestroyComponent(int32_t component_id) {
  const auto found = components_.find(component_id);
  // Components from the definition cannot be destroyed one by one; unknown ids are ignored.
  if (found == components_.end() || !found->second.run_time_copy) return;
  std::unique_ptr<Component> component = std::move(found->second.component);
  components_.erase(found);
  std::erase(stacking_, component_id);
  if (auto* view = dynamic_cast<WebViewComponent*>(component.get())) {
    view->Silence();
    // The observer goes first, so hiding the view below does not call back into UpdatePageMapping;
    // mapping is redone once at the end.
    view->placement().set_visibility_observer(nullptr);
    // Out of sight now; out of the window when it is freed.
    view->placement().set_visible(false);
  }
  // The page may be inside one of its own signals now: free it afterwards.
  FreeLater(component_id, std::move(component));
  UpdatePageMapping();
}

void WindowComponents::BringToTop(int32_t component_id) {
  const auto found = std::find(stacking_.begin(), stacking_.end(), component_id);
  // Unknown ids are ignored; a known one moves to the front and may take the mapping from another
  // page.
  if (found == stacking_.end()) return;
  stacking_.erase(found);
  stacking_.insert(stacking_.begin(), component_id);
  UpdatePageMapping();
}

void WindowComponents::set_full_screen_observer(std::function<void(Page* page)> observer) {
  full_screen_observer_ = std::move(observer);
}

bool WindowComponents::LeaveFullScreen() {
  if (full_screen_id_ == 0) return false;
  // Cleared before the observer runs, so a nested call during it finds no page to take back and
  // returns false.
  const int32_t id = std::exchange(full_screen_id_, 0);
  if (full_screen_observer_) full_screen_observer_(nullptr);
  auto* view = dynamic_cast<WebViewComponent*>(GetComponent(id));
  if (view != nullptr && view->page() != nullptr) view->page()->LeaveFullScreen();
  return true;
}

void WindowComponents::ToggleFullScreen() {
  // A page that has the screen loses it; otherwise the front page, if any, asks for it just as its
  // own request would.
  if (LeaveFullScreen()) return;
  if (const int32_t front = FrontPageId(); front != 0) OnFullScreenRequest(front, true);
}

void WindowComponents::OnFullScreenRequest(int32_t component_id, bool full_screen) {
  auto* view = dynamic_cast<WebViewComponent*>(GetComponent(component_id));
  if (view == nullptr || view->page() == nullptr) return;
  if (!full_screen) {
    // A page giving up the screen only matters if it is the one that has it.
    if (component_id != full_screen_id_) return;
    full_screen_id_ = 0;
    if (full_screen_observer_) full_screen_observer_(nullptr);
    return;
  }
  // Only the page in front may have the screen.
  if (component_id != FrontPageId()) {
    // A request from a page not in front is refused by sending that page back out of full screen.
    view->page()->LeaveFullScreen();
    return;
  }
  full_screen_id_ = component_id;
  if (full_screen_observer_) full_screen_observer_(view->page());
}

void WindowComponents::DestroyAll() {
  // Pages first: they may still raise events into components being torn down.
  for (auto& [id, entry] : components_) {
    if (auto* view = dynamic_cast<WebViewComponent*>(entry.component.get())) {
      view->Silence();
      view->placement().set_visibility_observer(nullptr);
    }
  }
  // Web views are destroyed before the other components, in id order.
  std::erase_if(components_,
                [](const auto& entry) { return entry.second.kind == ComponentKind::kWebView; });
  components_.clear();
  stacking_.clear();
  // Timers are disconnected before their components are freed, so no poll runs on a cleared list
  // or a destroyed object.
  for (PendingFree& item : to_free_) item.retry.disconnect();
  to_free_.clear();
}

std::unique_ptr<Component> WindowComponents::MakeComponent(const ComponentDefinition& definition,
                                                           ComponentRef ref) {
  ComponentContext context{&sources_, &events_, definition.name, EventSource{ref, definition.kind}};
  switch (definition.kind) {
    case ComponentKind::kTabStrip:
      return std::make_unique<TabStripComponent>(area_, definition, std::move(context));
    case ComponentKind::kStatusBar:
      return std::make_unique<StatusBarComponent>(area_, definition, std::move(context));
    case ComponentKind::kWebView:
      // Web views, labels and plain components get no event context.
      return std::make_unique<WebViewComponent>(area_, definition);
    case ComponentKind::kEditBox:
      return std::make_unique<EditBoxComponent>(area_, definition, std::move(context));
    case ComponentKind::kLabel:
      return std::make_unique<LabelComponent>(area_, definition);
    case ComponentKind::kToolbar:
      return std::make_unique<ToolbarComponent>(area_, definition, std::move(context));
    case ComponentKind::kButton:
      return std::make_unique<ButtonComponent>(area_, definition, std::move(context));
    case ComponentKind::kMenuLook:
      return std::make_unique<PlainComponent>(area_, definition);
    case ComponentKind::kWindow:
      break;
  }
  return nullptr;
}

int32_t WindowComponents::FrontPageId() {
  for (const int32_t id : stacking_) {
    // at() relies on stacking_ and components_ holding the same ids; every method here changes
    // both together.
    auto* view = dynamic_cast<WebViewComponent*>(components_.at(id).component.get());
    // Only copies get pages through OpenWebPage, so in effect this finds the front-most visible
    // copy.
    if (view != nullptr && view->page() != nullptr && view->visible()) return id;
  }
  return 0;
}

void WindowComponents::UpdatePageMapping() {
  // Done first, so the screen is never left with a page that lost the front.
  if (full_screen_id_ != 0 && FrontPageId() != full_screen_id_) LeaveFullScreen();
  // Only the front-most shown page is mapped; the engine takes the others
  // as hidden and stops drawing them.
  bool front_found = false;
  GtkWidget* front_widget = nullptr;
  for (const int32_t id : stacking_) {
    auto* view = dynamic_cast<WebViewComponent*>(components_.at(id).component.get());
    if (view == nullptr || view->page() == nullptr) continue;
    GtkWidget* widget = view->page()->placed_widget();
    const bool front = !front_found && view->visible();
    if (front) front_found = true;
    // Set only on change, to avoid resetting a state the widget already has.
    if (gtk_widget_get_child_visible(widget) != front) gtk_widget_set_child_visible(widget, front);
    if (front) front_widget = widget;
  }
  // nullptr when no shown page exists.
  area_.set_front_page(front_widget);
  area_.Relayout();
}

void WindowComponents::FreeLater(int32_t component_id, std::unique_ptr<Component> component) {
  // Freed once no event of the component is running any more, also when
  // its handler ran a nested loop meanwhile.
  sigc::connection retry = Glib::signal_timeout().connect(
      [this, component_id] {
        // Returning true keeps polling every kFreeRetryMilliseconds while an event of this
        // component is still being handled.
        if (sources_.IsHandling({window_id_, component_id})) return true;
        // Erasing the entry destroys the component; returning false then ends the timeout.
        std::erase_if(to_free_,
                      [&](const PendingFree& item) { return item.component_id == component_id; });
        return false;
      },
      kFreeRetryMilliseconds);
  // The connection is kept so DestroyAll can cancel this poll.
  to_free_.push_back(PendingFree{component_id, std::move(component), retry});
}

}  // namespace tavern::gtk
