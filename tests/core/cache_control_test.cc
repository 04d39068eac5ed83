/*
 * Checks that SaysNoStore finds no-store only as a whole comma-separated directive, in any case
 * and with spaces around it, never inside a quoted value or a longer token.
 */
#include <gtest/gtest.h>

#include "text/cache_control.h"

namespace tavern {
namespace {

TEST(CacheControlTest, FindsNoStoreAmongTheDirectives) {
  struct Case {
    const char* value;
    bool no_store;
  };
  for (const Case& c :
       {Case{"no-store", true}, Case{"private, no-cache, no-store, must-revalidate", true},
        Case{"No-Store", true}, Case{"  no-store  ,max-age=0", true}, Case{"no-cache", false},
        Case{"max-age=3600", false}, Case{"", false}, Case{"private=\"no-store, x\"", false},
        Case{"no-storage", false}, Case{"x-no-store", false}}) {
    EXPECT_EQ(SaysNoStore(c.value), c.no_store) << c.value;
  }
}

}  // namespace
}  // namespace tavern
