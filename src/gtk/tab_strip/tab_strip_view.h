#pragma once

#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/tab_strip.h"

namespace tavern::gtk {

// Draws a TabStrip model as a row of notebook tabs (with empty pages), which
// also gives assistive technologies "page tab" nodes. The model is the
// authority: the view follows its changes, and the user's clicks go into
// the model (a left click through SetCurrentTab, the right and middle
// buttons' release through RightClickTab and MiddleClickTab); the notebook's
// own page switching never decides. A link dropped on it goes to the
// link-dropped handler.
// Hidden tabs are not drawn; many tabs scroll with arrows.
class TabStripView {
 public:
  TabStripView(TabStrip& model, const std::string& font_family, int font_pixels);
  ~TabStripView();

  Gtk::Notebook& widget() { return notebook_; }
  // Shows the model's tabs, captions, hidden flags and current tab.
  void Sync();
  // The index of the drawn tab under the point (root window coordinates),
  // -1 over the empty part.
  int TabAt(double root_x, double root_y);
  // The caption label of tab `index`, for hit tests and tests.
  Gtk::Label* tab_label(int index);
  // Called with the address of a link dropped on the strip.
  void set_link_dropped_handler(std::function<void(const std::string&)> handler) {
    link_dropped_ = std::move(handler);
  }

 private:
  // Holds a caption at the height of a line of the strip font: a character
  // the font lacks comes from another font, whose taller line made the tab
  // higher than the strip (a critical of the notebook's).
  class CaptionHolder : public Gtk::Bin {
   public:
    explicit CaptionHolder(int line_height) : line_height_(line_height) {}

   protected:
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;
    // The notebook hides the tab of a hidden page, which is this holder; the
    // caption follows, or assistive technologies read the tab as visible.
    void on_show() override;
    void on_hide() override;
    void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

   private:
    // How much taller the caption's text is than a line of the strip font.
    int Excess() const;

    int line_height_;
  };

  struct Page {
    std::unique_ptr<Gtk::Box> child;
    std::unique_ptr<Gtk::Label> label;
    std::unique_ptr<CaptionHolder> holder;
  };

  void on_notebook_switch_page(Gtk::Widget* page, guint index);
  bool on_notebook_button_release_event(GdkEventButton* event);
  void on_notebook_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& context, int x, int y,
                                      const Gtk::SelectionData& data, guint info, guint time);

  TabStrip& model_;
  Pango::AttrList caption_attributes_;
  // The height of one line of the strip font.
  int caption_height_ = 0;
  Gtk::Notebook notebook_;
  std::vector<Page> pages_;
  // Set while the view itself changes the notebook.
  bool syncing_ = false;
  std::function<void(const std::string&)> link_dropped_;
};

}  // namespace tavern::gtk
