/*
 * Holds the tab list and the current index, and enforces that hidden and form tabs stay put while
 * at least one tab stays able to be current. Each change calls NotifyChanged first, then the
 * current-tab handler when the index moved. Click methods only forward to their handlers for tabs
 * that are not hidden.
 */
#include "components/tab_strip.h"

#include <algorithm>

#include <utility>

namespace tavern {

TabStrip::TabStrip(std::vector<std::string> form_captions, int current, std::size_t capacity)
    : current_(current), capacity_(capacity) {
  for (auto& caption : form_captions) {
    tabs_.push_back(Tab{std::move(caption), false, Origin::kForm});
  }
}

int TabStrip::InsertTab(std::string_view caption) {
  // Only run-time tabs count against the capacity; form tabs never do.
  if (run_time_tabs_ >= capacity_) return -1;
  tabs_.push_back(Tab{std::string(caption), false, Origin::kRunTime});
  ++run_time_tabs_;
  NotifyChanged();
  return TabCount() - 1;
}

bool TabStrip::DeleteTab(int index) {
  if (index < 0 || index >= TabCount()) return false;
  if (tab(index).origin == Origin::kForm) return false;
  // This keeps a current tab possible, so LowestTabThatCanBeCurrent below always finds one.
  if (!AnotherTabCanBeCurrent(index)) return false;

  tabs_.erase(tabs_.begin() + index);
  --run_time_tabs_;
  const int before = current_;
  // A deletion before the current tab shifts its index down, so the same tab stays current.
  if (index < current_) {
    current_ = before - 1;
  } else if (!CanBeCurrent(current_)) {
    current_ = LowestTabThatCanBeCurrent();
  }
  NotifyChanged();
  if (current_ != before && current_tab_changed_) current_tab_changed_();
  return true;
}

bool TabStrip::SetTabCaption(int index, std::string_view caption) {
  if (index < 0 || index >= TabCount()) return false;
  tabs_[static_cast<std::size_t>(index)].caption = std::string(caption);
  NotifyChanged();
  return true;
}

bool TabStrip::SetTabHidden(int index, bool hidden) {
  if (index < 0 || index >= TabCount()) return false;
  // Hiding every tab is refused, so a current tab always exists.
  if (hidden && !AnotherTabCanBeCurrent(index)) return false;
  tabs_[static_cast<std::size_t>(index)].hidden = hidden;
  // Hiding the current tab moves it to the lowest shown tab, and MoveCurrentTo also notifies.
  if (!CanBeCurrent(current_)) {
    MoveCurrentTo(LowestTabThatCanBeCurrent());
  } else {
    NotifyChanged();
  }
  return true;
}

void TabStrip::SetCurrentTab(int index) {
  if (!CanBeCurrent(index) || index == current_) return;
  MoveCurrentTo(index);
}

void TabStrip::RightClickTab(int index) {
  if (CanBeCurrent(index) && tab_right_clicked_) tab_right_clicked_(index);
}

void TabStrip::MiddleClickTab(int index) {
  if (CanBeCurrent(index) && tab_middle_clicked_) tab_middle_clicked_(index);
}

bool TabStrip::MoveTab(int from, int to) {
  const auto run_time = [this](int index) {
    return index >= 0 && index < TabCount() && tab(index).origin == Origin::kRunTime;
  };
  if (!run_time(from) || !run_time(to)) return false;
  if (from == to) return true;
  const int before = current_;
  const auto first = tabs_.begin();
  if (from < to) {
    // Example: from 1 to 3 rotates [1,4) so that tabs 2 and 3 move down and tab 1 lands at 3; a
    // current 2 becomes 1.
    std::rotate(first + from, first + from + 1, first + to + 1);
    if (current_ == from) {
      current_ = to;
    } else if (current_ > from && current_ <= to) {
      --current_;
    }
  } else {
    // Example: from 3 to 1 rotates [1,4) so that tab 3 lands at 1 and tabs 1 and 2 move up; a
    // current 1 becomes 2.
    std::rotate(first + to, first + from, first + from + 1);
    if (current_ == from) {
      current_ = to;
    } else if (current_ >= to && current_ < from) {
      ++current_;
    }
  }
  NotifyChanged();
  if (current_ != before && current_tab_changed_) current_tab_changed_();
  return true;
}

bool TabStrip::CanBeCurrent(int index) const {
  return index >= 0 && index < TabCount() && !tab(index).hidden;
}

void TabStrip::set_current_tab_changed_handler(std::function<void()> handler) {
  current_tab_changed_ = std::move(handler);
}

void TabStrip::set_tab_right_clicked_handler(std::function<void(int)> handler) {
  tab_right_clicked_ = std::move(handler);
}

void TabStrip::set_tab_middle_clicked_handler(std::function<void(int)> handler) {
  tab_middle_clicked_ = std::move(handler);
}

void TabStrip::set_changed_observer(std::function<void()> observer) {
  changed_ = std::move(observer);
}

bool TabStrip::AnotherTabCanBeCurrent(int index) const {
  for (int i = 0; i < TabCount(); ++i) {
    if (i != index && CanBeCurrent(i)) return true;
  }
  return false;
}

int TabStrip::LowestTabThatCanBeCurrent() const {
  for (int i = 0; i < TabCount(); ++i) {
    if (CanBeCurrent(i)) return i;
  }
  // Falls back to the unchanged index when no tab is shown.
  return current_;
}

void TabStrip::MoveCurrentTo(int index) {
  current_ = index;
  NotifyChanged();
  if (current_tab_changed_) current_tab_changed_();
}

void TabStrip::NotifyChanged() const {
  if (changed_) changed_();
}

}  // namespace tavern
