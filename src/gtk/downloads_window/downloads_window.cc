/*
 * Builds and updates the downloads window: a scrolled vertical box whose first child is the "no
 * downloads" label, followed by one Row of widgets per download. SetRows reconciles against the
 * previous rows by key. Listed keys keep their widgets and are moved into a new map, new keys get
 * fresh widgets, and rows left over are removed from the box. `order_` records the listed order,
 * which rows() reads back. Clicks forward the row's key to `actions_`, which Show sets. Closing by
 * the close box or Esc only hides the window, so the same widgets serve the next Show.
 */
#include "gtk/downloads_window/downloads_window.h"

#include <glibmm/markup.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/separator.h>

namespace tavern::gtk {

// One download's widgets, plus `shown`, the last DownloadRow applied to them.
struct DownloadsWindow::Row {
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label name;
  Gtk::Label state;
  Gtk::Label detail;
  Gtk::ProgressBar bar;
  Gtk::ButtonBox buttons{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button cancel{"取消"};
  Gtk::Button open{"打开"};
  Gtk::Button show_in_folder{"打开所在文件夹"};
  Gtk::Separator line;
  DownloadRow shown;
};

namespace {

// Left-aligns the label and ellipsizes it in the middle, so a long file name keeps both its start
// and its extension.
void Left(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
}

}  // namespace

DownloadsWindow::DownloadsWindow() : list_(Gtk::ORIENTATION_VERTICAL, 0), empty_("没有下载记录") {
  window_.set_title("下载");
  window_.set_default_size(480, 420);
  window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  list_.set_border_width(8);
  // The empty-list label is packed first and stays at position 0, which SetRows relies on.
  list_.pack_start(empty_, Gtk::PACK_SHRINK);
  scrolled_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scrolled_.add(list_);
  window_.add(scrolled_);
  // Only the contents are shown here; the window itself appears when Show presents it.
  scrolled_.show_all();
  // Returning true stops the default destroy, so the window and its rows survive a close and are
  // reused.
  window_.signal_delete_event().connect([this](GdkEventAny*) {
    Hide();
    return true;
  });
  // Connected before the default handler (`false`), so Esc is taken here before any focused widget
  // sees it.
  window_.signal_key_press_event().connect(
      [this](GdkEventKey* key) {
        if (key->keyval != GDK_KEY_Escape) return false;
        Hide();
        return true;
      },
      false);
}

DownloadsWindow::~DownloadsWindow() = default;

void DownloadsWindow::Show(Gtk::Window* owner, const std::vector<DownloadRow>& rows,
                           DownloadListActions& actions) {
  // Each Show replaces the receiver: clicks from then on, including those on rows built earlier,
  // go to the newest `actions`.
  actions_ = &actions;
  if (owner != nullptr) window_.set_transient_for(*owner);
  SetRows(rows);
  window_.present();
}

std::vector<DownloadRow> DownloadsWindow::rows() const {
  std::vector<DownloadRow> shown;
  // SetRows fills `order_` and `rows_` from the same keys, so at() finds every key listed.
  for (const int key : order_) shown.push_back(rows_.at(key)->shown);
  return shown;
}

// Finds the button by its visible label, e.g. "取消" gives the row's cancel button.
Gtk::Button* DownloadsWindow::button(int key, const std::string& label) {
  const auto found = rows_.find(key);
  if (found == rows_.end()) return nullptr;
  for (Gtk::Button* b :
       {&found->second->cancel, &found->second->open, &found->second->show_in_folder}) {
    if (b->get_label() == label) return b;
  }
  return nullptr;
}

void DownloadsWindow::SetRows(const std::vector<DownloadRow>& rows) {
  std::map<int, std::unique_ptr<Row>> kept;
  order_.clear();
  // Row i of `rows` goes to box position i + 1, so the first download sits directly under the
  // hidden label.
  int position = 1;  // after the empty list's label
  for (const DownloadRow& shown : rows) {
    std::unique_ptr<Row> row;
    // Moving the row out of `rows_` leaves behind, once the loop ends, only the rows no longer
    // listed.
    if (auto found = rows_.find(shown.key); found != rows_.end()) {
      row = std::move(found->second);
      rows_.erase(found);
    } else {
      row = std::make_unique<Row>();
      Left(row->name);
      Left(row->state);
      Left(row->detail);
      // Escaped so that a name containing < or & shows literally instead of breaking the markup.
      row->name.set_markup("<b>" + Glib::Markup::escape_text(shown.name) + "</b>");
      row->buttons.set_layout(Gtk::BUTTONBOX_START);
      row->buttons.set_spacing(6);
      row->buttons.pack_start(row->cancel, Gtk::PACK_SHRINK);
      row->buttons.pack_start(row->open, Gtk::PACK_SHRINK);
      row->buttons.pack_start(row->show_in_folder, Gtk::PACK_SHRINK);
      row->box.set_border_width(4);
      row->box.pack_start(row->name, Gtk::PACK_SHRINK);
      row->box.pack_start(row->state, Gtk::PACK_SHRINK);
      row->box.pack_start(row->detail, Gtk::PACK_SHRINK);
      row->box.pack_start(row->bar, Gtk::PACK_SHRINK);
      row->box.pack_start(row->buttons, Gtk::PACK_SHRINK);
      row->box.pack_start(row->line, Gtk::PACK_SHRINK);
      const int key = shown.key;
      // The handlers capture the key rather than the row; `actions_` is checked because SetRows
      // can run before any Show.
      row->cancel.signal_clicked().connect([this, key] {
        if (actions_ != nullptr) actions_->OnCancelClicked(key);
      });
      row->open.signal_clicked().connect([this, key] {
        if (actions_ != nullptr) actions_->OnOpenClicked(key);
      });
      row->show_in_folder.signal_clicked().connect([this, key] {
        if (actions_ != nullptr) actions_->OnShowInFolderClicked(key);
      });
      list_.pack_start(row->box, Gtk::PACK_SHRINK);
      // Everything is shown once here; the lines below then hide the parts this download does not
      // use.
      row->box.show_all();
      // Recording the name already set lets the check below skip setting identical markup again.
      row->shown.name = shown.name;
    }
    if (row->shown.name != shown.name) {
      row->name.set_markup("<b>" + Glib::Markup::escape_text(shown.name) + "</b>");
    }
    row->state.set_text(shown.state);
    row->detail.set_text(shown.detail);
    row->detail.set_visible(!shown.detail.empty());
    // A negative percent means unknown progress and hides the bar; e.g. 45 gives a fraction of
    // 0.45.
    row->bar.set_visible(shown.percent >= 0);
    if (shown.percent >= 0) row->bar.set_fraction(shown.percent / 100.0);
    row->cancel.set_visible(shown.can_cancel);
    row->open.set_visible(shown.can_open);
    row->show_in_folder.set_visible(shown.can_show_in_folder);
    // With no button wanted, the button box hides too and leaves no empty space.
    row->buttons.set_visible(shown.can_cancel || shown.can_open || shown.can_show_in_folder);
    row->shown = shown;
    // Kept rows may have changed place, so every box is moved to its listed position.
    list_.reorder_child(row->box, position++);
    kept[shown.key] = std::move(row);
    order_.push_back(shown.key);
  }
  // Rows no longer listed go with their widgets.
  for (auto& [key, gone] : rows_) list_.remove(gone->box);
  rows_ = std::move(kept);
  // The label shows only when no download is listed.
  empty_.set_visible(rows.empty());
}

void DownloadsWindow::Hide() {
  // Esc and the close box both end here; the guard makes OnListClosed fire only once per visible
  // period.
  if (!window_.get_visible()) return;
  window_.hide();
  if (actions_ != nullptr) actions_->OnListClosed();
}

}  // namespace tavern::gtk
