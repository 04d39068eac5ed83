#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/status_bar.h"
#include "components/window_definition.h"
#include "gtk/components/component_context.h"
#include "gtk/placement/placed.h"

namespace tavern::gtk {

// A status bar: a row of sunken text parts. A part of width -1 runs to the
// right edge. No size grip. A part keeps the whole of its text; its label
// shows as much of the start as a part can hold, so that a page's long
// texts are not measured in full only to be cut off. A click on the notice
// raises the notice-clicked event.
class StatusBarComponent : public Placed<StatusBar> {
 public:
  StatusBarComponent(ClientArea& area, const ComponentDefinition& definition,
                     ComponentContext context);
  ~StatusBarComponent() override;

  void SetPartText(int part, std::string_view text) override;
  std::string PartText(int part) const override;

  // The notice's frame and label are made at the first call.
  void SetNotice(std::string_view text) override;
  std::string Notice() const override { return notice_.text; }
  // The label of the notice; nullptr before the first one.
  Gtk::Label* notice_label() { return notice_.label.get(); }

  Gtk::Box& row() { return row_; }
  // The label of part `part`; nullptr for a part the bar does not have.
  Gtk::Label* part_label(int part);

 private:
  struct Part {
    std::unique_ptr<Gtk::Frame> frame;
    std::unique_ptr<Gtk::Label> label;
    std::string text;
  };

  ComponentContext context_;
  Gtk::Box row_;
  // Holds the notice's frame, for its clicks.
  Gtk::EventBox notice_box_;
  std::vector<Part> parts_;
  Part notice_;
};

}  // namespace tavern::gtk
