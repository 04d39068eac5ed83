/*
 * Hashes the bytes and spells the 64-bit result as 16 lowercase hex digits, high nibble first,
 * zero-padded.
 */
#include "storage/file_checksum.h"

#include <cstdint>

namespace tavern {

std::string FileChecksum(std::string_view bytes) {
  // FNV-1a, 64 bits.
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  std::string digits(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xf];
  return digits;
}

}  // namespace tavern
