// Feeds arbitrary bytes to the property-list reader and the sheet reader on top of it. Beyond
// not crashing, whatever is read must write out and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzServices.h"
#include "engine/sprite/Plist.h"
#include "engine/sprite/SheetData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto root = mb::parsePlist(text, &error);
  if (!root) return 0;
  auto again = mb::parsePlist(mb::writePlist(*root), &error);
  if (!again || !(*again == *root)) __builtin_trap();
  if (auto sheet = mb::readSheetData(*root, &error)) {
    auto back = mb::readSheetData(mb::sheetToPlist(*sheet), &error);
    if (!back || !(*back == *sheet)) __builtin_trap();
  }
  return 0;
}
