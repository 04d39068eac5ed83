// Fuzzes DecodeDownloads: the input is a whole downloads list file.
// Whatever it holds, the reader gives nothing, or at most kMostKeptDownloads
// downloads that each keep the record's rules (a saved one's path absolute,
// texts within the limit); and a file that reads is exactly the file the
// writer makes of what it read.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_file.h"
#include "storage/download_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavern;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::vector<KeptDownload>> downloads = DecodeDownloads(bytes);
  if (!downloads) return 0;
  if (downloads->size() > kMostKeptDownloads) fuzz::Fail("too many downloads");
  for (const KeptDownload& download : *downloads) {
    if (!IsKeepable(download))
      fuzz::Fail("a download that breaks the rules: " + fuzz::Escaped(bytes));
  }
  if (EncodeDownloads(*downloads) != bytes)
    fuzz::Fail("reads as other bytes: " + fuzz::Escaped(bytes));
  return 0;
}
