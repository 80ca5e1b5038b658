// Feeds arbitrary bytes to the settings reader. Beyond not crashing, a file that reads must
// write out and read back to the same values, bit for bit (floats included), and every key
// must survive its escaping.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzServices.h"
#include "engine/store/SettingsFormat.h"

namespace {

bool sameBits(const mb::SettingsStore::Value& a, const mb::SettingsStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b)) ||
           (*fa != *fa && std::get<float>(b) != std::get<float>(b));
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  mb::settings::Parsed parsed = mb::settings::parseValues(text);
  if (!parsed.ok()) {
    if (!parsed.values.empty()) __builtin_trap();
    return 0;
  }
  mb::settings::Parsed again = mb::settings::parseValues(mb::settings::formatValues(parsed.values));
  if (!again.ok() || again.values.size() != parsed.values.size()) __builtin_trap();
  for (const auto& [key, value] : parsed.values) {
    auto it = again.values.find(key);
    if (it == again.values.end() || !sameBits(value, it->second)) __builtin_trap();
    auto decoded = mb::settings::decodeKey(mb::settings::encodeKey(key));
    if (!decoded || *decoded != key) __builtin_trap();
  }
  return 0;
}
