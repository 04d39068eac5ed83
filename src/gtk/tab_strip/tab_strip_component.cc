/*
 * Builds the tab strip component from its definition: a TabStrip model over the defined tabs, and
 * a view that draws that model in the given font. The constructor turns the model's current-tab,
 * right-click and middle-click notices, and the view's dropped links, into window events tagged
 * with context_.name. The destructor unhooks these handlers before any member is destroyed.
 */
#include "gtk/tab_strip/tab_strip_component.h"

#include "gtk/components/accessible.h"

namespace tavern::gtk {

TabStripComponent::TabStripComponent(ClientArea& area, const ComponentDefinition& definition,
                                     ComponentContext context)
    : Placed(area, definition.place, definition.dock, definition.visible),
      context_(std::move(context)),
      model_(definition.tabs),
      view_(model_, definition.font_family, definition.font_pixels) {
  // Each model change redraws the view. view_ is declared after model_ so that it can take a
  // reference to an already built model.
  model_.set_changed_observer([this] { view_.Sync(); });
  model_.set_current_tab_changed_handler([this] {
    context_.Raise([&](WindowEvents& events) { events.OnCurrentTabChanged(context_.name); });
  });
  model_.set_tab_right_clicked_handler([this](int index) {
    context_.Raise([&](WindowEvents& events) { events.OnTabRightClicked(context_.name, index); });
  });
  model_.set_tab_middle_clicked_handler([this](int index) {
    context_.Raise([&](WindowEvents& events) { events.OnTabMiddleClicked(context_.name, index); });
  });
  view_.set_link_dropped_handler([this](const std::string& address) {
    context_.Raise([&](WindowEvents& events) { events.OnLinkDropped(context_.name, address); });
  });
  GtkWidget* notebook = GTK_WIDGET(view_.widget().gobj());
  SetAccessibleName(notebook, definition.accessible_name);
  view_.widget().show();
  placement_.Attach(notebook);
}

TabStripComponent::~TabStripComponent() {
  // Cleared first because view_ is destroyed before model_, so any later notice would otherwise
  // call Sync on a view that is already gone.
  model_.set_changed_observer(nullptr);
  model_.set_current_tab_changed_handler(nullptr);
  model_.set_tab_right_clicked_handler(nullptr);
  model_.set_tab_middle_clicked_handler(nullptr);
  view_.set_link_dropped_handler(nullptr);
  placement_.Detach();
}

}  // namespace tavern::gtk
