/*
 * Checks EventSources: while an EventSources::Scope lives, its source is the current one, an inner
 * scope hides the outer until it ends, and IsHandling and IsHandlingWindow ask whether a source or
 * a window is among those being handled. With no scope at all, Current() is a default ComponentRef
 * of kind kWindow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "components/event_sources.h"

namespace tavern {
namespace {

// Both refs share the first number 1, which is what IsHandlingWindow matches below: window 1 is
// handled and 2 is not.
const EventSource kPage{{1, 5}, ComponentKind::kWebView};
const EventSource kStrip{{1, 2}, ComponentKind::kTabStrip};

TEST(EventSourcesTest, WithNoEventTheSourceIsAWindowWithZeroIds) {
  EventSources sources;
  EXPECT_EQ(sources.Current().ref, ComponentRef{});
  EXPECT_EQ(sources.Current().kind, ComponentKind::kWindow);
}

TEST(EventSourcesTest, ANestedEventIsCurrentUntilItEndsThenTheOuterOneIsAgain) {
  EventSources sources;
  EventSources::Scope outer(sources, kPage);
  {
    EventSources::Scope inner(sources, kStrip);
    EXPECT_EQ(sources.Current().ref, kStrip.ref);
    // The outer source still counts as handled while the inner one is current.
    EXPECT_TRUE(sources.IsHandling(kPage.ref));
  }
  EXPECT_EQ(sources.Current().ref, kPage.ref);
  EXPECT_FALSE(sources.IsHandling(kStrip.ref));
  EXPECT_TRUE(sources.IsHandlingWindow(1));
  EXPECT_FALSE(sources.IsHandlingWindow(2));
}

}  // namespace
}  // namespace tavern
