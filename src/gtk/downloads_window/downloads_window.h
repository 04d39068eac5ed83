#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/download_list_view.h"

namespace tavern::gtk {

// The downloads window: one row a download with its name, state, detail,
// progress bar and buttons, as the core's rows give them. Closing it (its
// close box, Esc) hides it and tells the actions.
class DownloadsWindow {
 public:
  DownloadsWindow();
  ~DownloadsWindow();
  DownloadsWindow(const DownloadsWindow&) = delete;
  DownloadsWindow& operator=(const DownloadsWindow&) = delete;

  // Shows `rows` over `owner` (nullptr: none), their clicks told to `actions`.
  void Show(Gtk::Window* owner, const std::vector<DownloadRow>& rows, DownloadListActions& actions);
  // Shows `rows` in place of those shown: a row's widgets stay while its key does.
  void SetRows(const std::vector<DownloadRow>& rows);
  bool shown() const { return window_.get_visible(); }

  // For tests: the window; the rows as shown, in order; the button of the
  // row with `key` that reads `label`, nullptr when none.
  Gtk::Window& window() { return window_; }
  std::vector<DownloadRow> rows() const;
  Gtk::Button* button(int key, const std::string& label);

 private:
  struct Row;

  void Hide();

  Gtk::Window window_;
  Gtk::ScrolledWindow scrolled_;
  Gtk::Box list_;
  Gtk::Label empty_;
  std::map<int, std::unique_ptr<Row>> rows_;
  // The keys of the rows in their order.
  std::vector<int> order_;
  DownloadListActions* actions_ = nullptr;
};

}  // namespace tavern::gtk
