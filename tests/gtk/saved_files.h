#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace tavern::testing {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// How many pages a PDF file's bytes hold.
inline int PdfPageCount(const std::string& pdf) {
  static const std::regex kPageObject(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), kPageObject),
                                        std::sregex_iterator()));
}

}  // namespace tavern::testing
