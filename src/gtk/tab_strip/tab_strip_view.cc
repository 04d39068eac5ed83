#include "gtk/tab_strip/tab_strip_view.h"

#include <algorithm>

namespace tavern::gtk {
namespace {

// A tab's caption font as Pango attributes, so that no theme overrides it.
Pango::AttrList CaptionAttributes(const std::string& font_family, int font_pixels) {
  Pango::AttrList attributes;
  Pango::FontDescription font;
  if (!font_family.empty()) font.set_family(font_family);
  if (font_pixels > 0) font.set_absolute_size(font_pixels * PANGO_SCALE);
  auto attribute = Pango::Attribute::create_attr_font_desc(font);
  attributes.insert(attribute);
  return attributes;
}

// The height of a line of captions in the strip font, of the characters the
// font has.
int CaptionHeight(Pango::AttrList& attributes) {
  Gtk::Label probe("酒馆 Tavern");
  probe.set_attributes(attributes);
  int width = 0, height = 0;
  probe.get_layout()->get_pixel_size(width, height);
  return height;
}

}  // namespace

int TabStripView::CaptionHolder::Excess() const {
  const auto* label = dynamic_cast<const Gtk::Label*>(get_child());
  if (label == nullptr) return 0;
  int width = 0, height = 0;
  label->get_layout()->get_pixel_size(width, height);
  return std::max(0, height - line_height_);
}

void TabStripView::CaptionHolder::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::Bin::get_preferred_height_vfunc(minimum, natural);
  minimum -= Excess();
  natural -= Excess();
}

void TabStripView::CaptionHolder::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                                       int& natural) const {
  Gtk::Bin::get_preferred_height_for_width_vfunc(width, minimum, natural);
  minimum -= Excess();
  natural -= Excess();
}

void TabStripView::CaptionHolder::on_show() {
  if (Gtk::Widget* caption = get_child()) caption->show();
  Gtk::Bin::on_show();
}

void TabStripView::CaptionHolder::on_hide() {
  if (Gtk::Widget* caption = get_child()) caption->hide();
  Gtk::Bin::on_hide();
}

TabStripView::TabStripView(TabStrip& model, const std::string& font_family, int font_pixels)
    : model_(model),
      caption_attributes_(CaptionAttributes(font_family, font_pixels)),
      caption_height_(CaptionHeight(caption_attributes_)) {
  notebook_.set_scrollable(true);
  // Not a stop of the Tab key, which would show no focus on it. A notebook
  // that cannot focus still claims the Tab key, so it is passed over.
  notebook_.set_can_focus(false);
  notebook_.signal_focus().connect(
      [this](Gtk::DirectionType) {
        g_signal_stop_emission_by_name(notebook_.gobj(), "focus");
        return false;
      },
      /*after=*/false);
  notebook_.set_show_border(false);
  notebook_.get_style_context()->add_class("tavern-tab-strip");
  notebook_.signal_switch_page().connect(
      sigc::mem_fun(*this, &TabStripView::on_notebook_switch_page));
  notebook_.signal_button_release_event().connect(
      sigc::mem_fun(*this, &TabStripView::on_notebook_button_release_event), /*after=*/false);
  // Links as a page or another program drags them; no plain text, which
  // would open whatever words were dragged.
  notebook_.drag_dest_set({Gtk::TargetEntry("text/uri-list"), Gtk::TargetEntry("_NETSCAPE_URL")},
                          Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY | Gdk::ACTION_LINK);
  notebook_.signal_drag_data_received().connect(
      sigc::mem_fun(*this, &TabStripView::on_notebook_drag_data_received));
  Sync();
}

TabStripView::~TabStripView() {
  // The pages leave the notebook before their widgets go, with the tabs
  // hidden: a page's accessible asks the notebook for its tab after the
  // page has left it (a critical of the toolkit's) unless there are none.
  syncing_ = true;
  notebook_.set_show_tabs(false);
  while (notebook_.get_n_pages() > 0) notebook_.remove_page(-1);
}

void TabStripView::Sync() {
  syncing_ = true;
  const int count = model_.TabCount();
  // Pages past the model's tabs stay in the notebook, hidden, until tabs
  // take them again; a page that left the notebook would be asked for its
  // tab by its accessible (above).
  while (static_cast<int>(pages_.size()) < count) {
    Page page{std::make_unique<Gtk::Box>(), std::make_unique<Gtk::Label>(),
              std::make_unique<CaptionHolder>(caption_height_)};
    page.label->set_attributes(caption_attributes_);
    page.label->get_style_context()->add_class("tavern-tab-caption");
    page.label->show();
    page.holder->add(*page.label);
    page.holder->show();
    notebook_.append_page(*page.child, *page.holder);
    pages_.push_back(std::move(page));
  }
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    Page& page = pages_[static_cast<std::size_t>(i)];
    const bool spare = i >= count;
    const std::string caption = spare ? std::string() : model_.tab(i).caption;
    if (page.label->get_text() != caption) page.label->set_text(caption);
    page.child->set_visible(!spare && !model_.tab(i).hidden);
  }
  if (model_.CanBeCurrent(model_.CurrentTab()) &&
      notebook_.get_current_page() != model_.CurrentTab()) {
    notebook_.set_current_page(model_.CurrentTab());
  }
  syncing_ = false;
}

int TabStripView::TabAt(double root_x, double root_y) {
  for (int i = 0; i < model_.TabCount(); ++i) {
    if (!model_.CanBeCurrent(i)) continue;
    GtkWidget* label = GTK_WIDGET(pages_[static_cast<std::size_t>(i)].label->gobj());
    if (!gtk_widget_get_mapped(label)) continue;
    GdkWindow* window = gtk_widget_get_window(label);
    if (window == nullptr) continue;
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(window, &origin_x, &origin_y);
    GtkAllocation box;
    gtk_widget_get_allocation(label, &box);
    const double x = root_x - origin_x - box.x, y = root_y - origin_y - box.y;
    if (x >= 0 && y >= 0 && x < box.width && y < box.height) return i;
  }
  return -1;
}

Gtk::Label* TabStripView::tab_label(int index) {
  if (index < 0 || index >= model_.TabCount()) return nullptr;
  return pages_[static_cast<std::size_t>(index)].label.get();
}

void TabStripView::on_notebook_switch_page(Gtk::Widget* /*page*/, guint index) {
  if (syncing_) return;
  // The user chose a tab (click or keyboard): the model decides, and the
  // view shows what it decided.
  model_.SetCurrentTab(static_cast<int>(index));
  Sync();
}

bool TabStripView::on_notebook_button_release_event(GdkEventButton* event) {
  constexpr guint kMiddle = 2;
  constexpr guint kRight = 3;
  if (event->button != kMiddle && event->button != kRight) return false;
  const int index = TabAt(event->x_root, event->y_root);
  if (index < 0) return false;
  if (event->button == kRight) {
    model_.RightClickTab(index);
  } else {
    model_.MiddleClickTab(index);
  }
  return true;
}

void TabStripView::on_notebook_drag_data_received(const Glib::RefPtr<Gdk::DragContext>& /*context*/,
                                                  int /*x*/, int /*y*/,
                                                  const Gtk::SelectionData& data, guint /*info*/,
                                                  guint /*time*/) {
  // A URI list holds one address a line, comments after '#'; _NETSCAPE_URL
  // the address, then its title on the next line.
  std::string text = data.get_data_as_string();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (link_dropped_) link_dropped_(line);
    return;
  }
}

}  // namespace tavern::gtk
