/*
 * Implements the fake status bar, toolbar and web view methods that need more than a field read.
 * Each of them keeps its state in public fields that tests set and inspect. Index-taking methods
 * ignore out-of-range indices. The sleep pair records its changes in order in sleeps.
 */
#include "fake/fake_components.h"

#include <algorithm>

namespace tavern::fake {

void FakeStatusBar::SetPartText(int part, std::string_view text) {
  // A part outside the list is ignored; the list never grows.
  if (part < 0 || part >= static_cast<int>(parts.size())) return;
  parts[static_cast<std::size_t>(part)] = std::string(text);
  // Only part 1 is recorded in history, in the order it was set.
  if (part == 1) history.emplace_back(text);
  Log("status " + std::to_string(part) + " " + std::string(text));
}

std::string FakeStatusBar::PartText(int part) const {
  if (part < 0 || part >= static_cast<int>(parts.size())) return {};
  return parts[static_cast<std::size_t>(part)];
}

void FakeToolbar::AddButtonState(int index, unsigned flags) {
  if (index < 0 || index >= static_cast<int>(states.size())) return;
  // Flags are OR-ed in, and RemoveButtonState clears them with AND-NOT, so other flags on the
  // button survive.
  states[static_cast<std::size_t>(index)] |= flags;
}

void FakeToolbar::RemoveButtonState(int index, unsigned flags) {
  if (index < 0 || index >= static_cast<int>(states.size())) return;
  states[static_cast<std::size_t>(index)] &= ~flags;
}

unsigned FakeToolbar::ButtonState(int index) const {
  // An unknown index reads as 0, a state with no flags set.
  if (index < 0 || index >= static_cast<int>(states.size())) return 0;
  return states[static_cast<std::size_t>(index)];
}

void FakeWebView::SetFontSize(int size) {
  // The size is clamped before it is stored and logged, so font_size holds the clamped value.
  font_size = ClampFontSize(size);
  Log("font " + std::to_string(font_size));
}

bool FakeWebView::Sleep() {
  // No record is made when sleep is refused. Wake records only when the page was asleep, so sleeps
  // alternates sleep and wake.
  if (stay_awake || asleep) return false;
  asleep = true;
  sleeps.push_back("sleep " + current_url);
  return true;
}

void FakeWebView::Wake() {
  if (!asleep) return;
  asleep = false;
  sleeps.push_back("wake " + current_url);
}

void FakeWebView::RunCommand(int code) {
  commands.push_back(code);
  Log("command " + std::to_string(code));
}

}  // namespace tavern::fake
