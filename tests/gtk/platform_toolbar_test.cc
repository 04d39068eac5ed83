// The toolbar: its buttons by index (the separator counted), their states,
// tooltips and clicks.
#include <gtest/gtest.h>

#include <gtkmm/separatortoolitem.h>

#include "browsing/main_window_definition.h"
#include "gtk/toolbar/toolbar_component.h"
#include "platform_test_support.h"

namespace tavern::gtk::platform_test {
namespace {

// Each test starts with the main window loaded and its toolbar reached as a ToolbarComponent, so
// the GTK items behind each button index can be inspected. If the component under kToolbarName is
// some other Toolbar, the cast gives null and SetUp stops the test.
class PlatformToolbarTest : public PlatformTest {
 protected:
  void SetUp() override {
    id_ = Load(MainWindowDefinition());
    toolbar_ = dynamic_cast<ToolbarComponent*>(platform().Get<Toolbar>(Ref(id_, kToolbarName)));
    ASSERT_NE(toolbar_, nullptr);
  }
  int32_t id_ = 0;
  ToolbarComponent* toolbar_ = nullptr;
};

TEST_F(PlatformToolbarTest, ButtonsCarryTheirTooltipsAccessibleNamesAndStartStates) {
  // The expectations come from the definition itself. Its button list, separators included, has as
  // many entries as the toolbar has items, so index i means the same button on both sides.
  const auto& buttons = FindComponent(MainWindowDefinition(), kToolbarName)->buttons;
  ASSERT_EQ(toolbar_->toolbar().get_n_items(), static_cast<int>(buttons.size()));
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    SCOPED_TRACE(i);
    const ToolbarButtonDefinition& button = buttons[static_cast<std::size_t>(i)];
    Gtk::ToolItem* item = toolbar_->item(i);
    EXPECT_EQ(item->get_sensitive(), !button.disabled);
    // A button disabled in the definition starts with exactly kButtonDisabled as its state. Every
    // other button starts with no flags.
    EXPECT_EQ(toolbar_->ButtonState(i), button.disabled ? kButtonDisabled : 0u);
    // A separator is a plain SeparatorToolItem with no main part, so it has no tooltip or
    // accessible to check.
    if (button.style == ToolbarButtonStyle::kSeparator) {
      EXPECT_NE(dynamic_cast<Gtk::SeparatorToolItem*>(item), nullptr);
      EXPECT_EQ(toolbar_->main_part(i), nullptr);
      continue;
    }
    gchar* tooltip = gtk_widget_get_tooltip_text(toolbar_->main_part(i));
    EXPECT_STREQ(tooltip, button.tooltip.c_str());
    g_free(tooltip);
    AtkObject* accessible = gtk_widget_get_accessible(toolbar_->main_part(i));
    EXPECT_STREQ(atk_object_get_name(accessible), button.tooltip.c_str());
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_PUSH_BUTTON);
    // Only drop-down buttons get an arrow part. Push buttons have none.
    EXPECT_EQ(toolbar_->arrow_part(i) != nullptr, button.style == ToolbarButtonStyle::kDropDown);
  }
}

TEST_F(PlatformToolbarTest, StateFlagFourDisablesAndOtherFlagsAreKept) {
  // Sensitivity follows the kButtonDisabled bit alone. The extra bit 1 is stored with it but
  // changes nothing visible.
  toolbar_->AddButtonState(kForwardButton, kButtonDisabled | 1u);
  EXPECT_FALSE(toolbar_->item(kForwardButton)->get_sensitive());
  EXPECT_EQ(toolbar_->ButtonState(kForwardButton), kButtonDisabled | 1u);
  // Removing a flag clears only that bit, so 1 remains and the item becomes sensitive again.
  toolbar_->RemoveButtonState(kForwardButton, kButtonDisabled);
  EXPECT_TRUE(toolbar_->item(kForwardButton)->get_sensitive());
  EXPECT_EQ(toolbar_->ButtonState(kForwardButton), 1u);
  // Out of range: ignored.
  toolbar_->AddButtonState(99, kButtonDisabled);
  // Out-of-range indexes, above the end and negative alike, read as state 0.
  EXPECT_EQ(toolbar_->ButtonState(99), 0u);
  EXPECT_EQ(toolbar_->ButtonState(-1), 0u);
}

TEST_F(PlatformToolbarTest, ClicksRaiseTheButtonIndexAndDisabledButtonsStaySilent) {
  // This drops the created and size-changed records from Load, so only the clicks are compared.
  events_.records.clear();
  Click(toolbar_->main_part(kHomeButton));
  Click(toolbar_->main_part(kPrintButton));
  Click(toolbar_->main_part(kTextSizeButton));
  Click(toolbar_->main_part(kBackButton));  // disabled at start
  // The back button is disabled, so it adds no record. The three records keep click order, each
  // naming the button's index: 0, 7 and 6.
  EXPECT_EQ(events_.Names(), (std::vector<std::string>{"toolbar 工具条1 0", "toolbar 工具条1 7",
                                                       "toolbar 工具条1 6"}));
  RecordingEvents::Record record;
  ASSERT_TRUE(events_.Has("toolbar 工具条1 0", &record));
  // The recorded source is the toolbar's own reference and kind.
  EXPECT_EQ(record.source.ref, Ref(id_, kToolbarName));
  EXPECT_EQ(record.source.kind, ComponentKind::kToolbar);
}

TEST_F(PlatformToolbarTest, TheArrowPartGivesThePointUnderTheButton) {
  events_.records.clear();
  // A click on the arrow part raises a drop-down event instead of a button click.
  Click(toolbar_->arrow_part(kTextSizeButton));
  EXPECT_EQ(events_.Names(), (std::vector<std::string>{"drop down 工具条1 6"}));
  const GdkRectangle button = ScreenBox(GTK_WIDGET(toolbar_->item(kTextSizeButton)->gobj()));
  // The point is the whole item's left edge and its bottom plus 2. For example, an item at (10,
  // 30) that is 24 high gives (10, 56).
  EXPECT_EQ(events_.drop_down_point, (Point{button.x, button.y + button.height + 2}));
  // The main part starts where the whole button does.
  EXPECT_EQ(ScreenBox(toolbar_->main_part(kTextSizeButton)).x, button.x);
}

}  // namespace
}  // namespace tavern::gtk::platform_test
