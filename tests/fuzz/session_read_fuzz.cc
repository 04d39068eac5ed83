// Fuzzes DecodeSession: the input is a whole session file. Whatever it
// holds, the reader gives nothing, or a record within the limits whose
// addresses a member could have had open and whose shown page is one of
// its own; and a file that reads is exactly the file the writer makes of
// what it read, so no other bytes open any page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/session_record.h"
#include "text/keepable_address.h"

namespace tavern {
namespace {

void Check(bool promise) {
  if (!promise) std::abort();
}

}  // namespace
}  // namespace tavern

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavern;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<SessionRecord> record = DecodeSession(bytes);
  if (!record) return 0;
  Check(record->pages.size() <= kMostKeptPages);
  Check(record->shown >= -1 && record->shown < static_cast<int>(record->pages.size()));
  for (const SessionRecord::Page& page : record->pages) {
    Check(IsKeepableAddress(page.address));
    Check(page.state.size() <= kLargestPageState);
  }
  Check(EncodeSession(*record) == bytes);
  return 0;
}
