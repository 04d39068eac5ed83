#include "gtk/window/platform_window.h"

#include <utility>

#include "gtk/components/button_component.h"
#include "gtk/components/edit_box_component.h"
#include "gtk/components/key_of_event.h"
#include "gtk/components/web_view_component.h"
#include "gtk/window/window_frame.h"

namespace tavern::gtk {
namespace {

// The program's icon in the icon theme, the one its desktop entry names.
constexpr const char* kIconName = "tavern-browser";

}  // namespace

PlatformWindow::PlatformWindow(int32_t id, const WindowDefinition& definition, WindowEvents& events,
                               EventSources& sources)
    : id_(id),
      definition_(definition),
      events_(events),
      sources_(sources),
      column_(Gtk::ORIENTATION_VERTICAL, 0),
      menus_(definition_, [this](int item) { RaiseMenuItemSelected(item); }) {
  window_.set_title(definition_.caption);
  window_.set_icon_name(kIconName);
  window_.set_default_size(definition_.outer_width, definition_.outer_height);
  // The edges are fixed through the window manager's hints (see
  // ApplyWindowManagerHints); a window without maximise stays fixed for GTK too.
  window_.set_resizable(definition_.maximize_box);
  // GTK sizes a window it may not resize by its request alone.
  if (!definition_.maximize_box) {
    window_.set_size_request(definition_.outer_width, definition_.outer_height);
  }
  window_.set_skip_taskbar_hint(!definition_.show_in_taskbar);
  window_.set_keep_above(definition_.topmost);
  if (!definition_.minimize_box && !definition_.maximize_box) {
    window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  }
  FollowWindowManager(window_, definition_);
  window_.signal_key_press_event().connect(
      sigc::mem_fun(*this, &PlatformWindow::on_window_key_press_first), /*after=*/false);
  window_.signal_key_press_event().connect(
      sigc::mem_fun(*this, &PlatformWindow::on_window_key_press_event), /*after=*/true);
  window_.signal_delete_event().connect(
      sigc::mem_fun(*this, &PlatformWindow::on_window_delete_event), /*after=*/false);

  Gtk::MenuBar* menu_bar = menus_.menu_bar();
  if (menu_bar != nullptr) column_.pack_start(*menu_bar, Gtk::PACK_SHRINK);
  column_.pack_start(area_, Gtk::PACK_EXPAND_WIDGET);
  window_.add(column_);

  int menu_height = 0;
  if (menu_bar != nullptr) {
    menu_bar->show_all();
    int natural = 0;
    menu_bar->get_preferred_height(menu_height, natural);
  }
  area_.set_planned_size(definition_.outer_width, definition_.outer_height - menu_height);
  area_.set_resized_handler([this] { RaiseSizeChanged(); });
  components_ = std::make_unique<WindowComponents>(id_, definition_, area_, events_, sources_);
  full_screen_ = std::make_unique<WindowFullScreen>(window_, menu_bar, area_);
  components_->set_full_screen_observer([this](Page* page) {
    if (page != nullptr) {
      full_screen_->Enter(page->placed_widget());
    } else {
      full_screen_->Leave();
    }
  });
  PlaceOnScreen(window_, definition_);
}

PlatformWindow::~PlatformWindow() {
  area_.set_resized_handler(nullptr);
  components_->set_full_screen_observer(nullptr);
  components_->DestroyAll();
}

void PlatformWindow::Show() {
  column_.show();
  area_.show();
  window_.show();
  // The first shown control that takes the Tab key starts with the focus.
  for (const ComponentDefinition& definition : definition_.components) {
    if (!definition.tab_stop || !definition.visible) continue;
    const std::optional<int32_t> id = components_->FindComponent(definition.name);
    if (!id) continue;
    Component* component = components_->GetComponent(*id);
    if (auto* edit_box = dynamic_cast<EditBoxComponent*>(component)) {
      edit_box->entry().grab_focus();
      return;
    }
    if (auto* button = dynamic_cast<ButtonComponent*>(component)) {
      button->button().grab_focus();
      return;
    }
  }
}

void PlatformWindow::set_close_requested_handler(std::function<void()> handler) {
  close_requested_ = std::move(handler);
}

void PlatformWindow::RaiseCreated() {
  EventSources::Scope scope(sources_, {{id_, 0}, ComponentKind::kWindow});
  events_.OnCreated(id_);
}

void PlatformWindow::RaiseClosing() {
  EventSources::Scope scope(sources_, {{id_, 0}, ComponentKind::kWindow});
  events_.OnClosing(id_);
}

void PlatformWindow::RaiseSizeChanged() {
  area_.MarkSizeReported();
  EventSources::Scope scope(sources_, {{id_, 0}, ComponentKind::kWindow});
  events_.OnSizeChanged(id_);
}

void PlatformWindow::RaiseMenuItemSelected(int item) {
  EventSources::Scope scope(sources_, {{id_, 0}, ComponentKind::kWindow});
  events_.OnMenuItemSelected(item);
}

bool PlatformWindow::OfferKey(const GdkEventKey& event, KeyOffer offer) {
  const std::optional<WindowKey> key = KeyOfEvent(event);
  if (!key || !window_.get_sensitive()) return false;
  const std::string focus = FocusedComponent();
  EventSources::Scope scope(sources_, {{id_, 0}, ComponentKind::kWindow});
  return events_.OnKeyDown(focus, *key, offer);
}

bool PlatformWindow::on_window_key_press_first(GdkEventKey* event) {
  // Esc takes a page out of full screen before the page sees it, so that
  // no page can keep it; it does not close the window then.
  if (event->keyval == GDK_KEY_Escape && components_->LeaveFullScreen()) return true;
  // Before the focused control: the keys no control may keep.
  return OfferKey(*event, KeyOffer::kBeforeControl);
}

bool PlatformWindow::on_window_key_press_event(GdkEventKey* event) {
  // Connected after the default handler: a focused control that uses a key
  // has taken it already; a page hands back the keys its script left alone.
  if (OfferKey(*event, KeyOffer::kLeftByControl)) return true;
  // Esc handed back by a page is still the page's.
  if (event->keyval != GDK_KEY_Escape || !definition_.escape_closes) return false;
  if (!window_.get_sensitive() || FocusIsInPage()) return false;
  if (close_requested_) close_requested_();
  return true;
}

bool PlatformWindow::FocusIsInPage() {
  GtkWidget* focus = gtk_window_get_focus(window_.gobj());
  if (focus == nullptr) return false;
  for (const int32_t id : components_->stacking_order()) {
    auto* view = dynamic_cast<WebViewComponent*>(components_->GetComponent(id));
    if (view == nullptr || view->page() == nullptr) continue;
    GtkWidget* page = view->page()->widget();
    if (focus == page || gtk_widget_is_ancestor(focus, page)) return true;
  }
  return false;
}

std::string PlatformWindow::FocusedComponent() {
  GtkWidget* focus = gtk_window_get_focus(window_.gobj());
  if (focus == nullptr) return "";
  for (const int32_t id : components_->stacking_order()) {
    Component* component = components_->GetComponent(id);
    GtkWidget* widget = nullptr;
    if (auto* view = dynamic_cast<WebViewComponent*>(component)) {
      if (view->page() != nullptr) widget = view->page()->widget();
    } else if (auto* edit_box = dynamic_cast<EditBoxComponent*>(component)) {
      widget = GTK_WIDGET(edit_box->entry().gobj());
    }
    if (widget != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget))) {
      return components_->NameOf(id);
    }
  }
  return "";
}

bool PlatformWindow::on_window_delete_event(GdkEventAny* /*event*/) {
  // A disabled window (behind a modal one) cannot be closed; an enabled one
  // closes through the platform, never by GTK's own destroy.
  if (window_.get_sensitive() && close_requested_) close_requested_();
  return true;
}

}  // namespace tavern::gtk
