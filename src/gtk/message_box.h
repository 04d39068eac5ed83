#pragma once

#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>

#include <string>

#include "components/message_box.h"

namespace tavern::gtk {

// The program's message box, centred and without an owner window: the
// caption, the text (CR LF as line breaks, in the Song font so that lines
// indented with spaces keep their shape), an error icon when asked and one
// OK button.
class MessageBox : public Gtk::MessageDialog {
 public:
  explicit MessageBox(const MessageBoxRequest& request);

 private:
  Gtk::Image icon_;
};

// `text` without its carriage returns: GTK breaks lines at LF.
std::string WithoutCarriageReturns(const std::string& text);

}  // namespace tavern::gtk
