#pragma once
// Byte-level edits of a closed store file, as a disk fault or a hand edit would make them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace storetest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Swaps the cell pointers of the rows of two keys on the first table page (page 2): both rows stay
// whole, but they sit out of key order.
inline void SwapRows(const std::string& path, const std::string& a, const std::string& b) {
  std::string bytes = ReadBytes(path);
  const std::size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  const std::size_t page = pageSize;  // page 2
  ASSERT_EQ(bytes[page], '\x0a') << "an index leaf page";
  const int cells = (static_cast<unsigned char>(bytes[page + 3]) << 8) | static_cast<unsigned char>(bytes[page + 4]);
  auto pointerOf = [&](const std::string& key) -> std::size_t {
    for (int i = 0; i < cells; ++i) {
      const std::size_t slot = page + 8 + 2 * static_cast<std::size_t>(i);
      const std::size_t cell =
          page + ((static_cast<unsigned char>(bytes[slot]) << 8) | static_cast<unsigned char>(bytes[slot + 1]));
      if (bytes.compare(cell + 4, key.size(), key) == 0) return slot;
    }
    return 0;
  };
  const std::size_t sa = pointerOf(a), sb = pointerOf(b);
  ASSERT_NE(sa, 0u);
  ASSERT_NE(sb, 0u);
  std::swap(bytes[sa], bytes[sb]);
  std::swap(bytes[sa + 1], bytes[sb + 1]);
  WriteBytes(path, bytes);
}

}  // namespace storetest
