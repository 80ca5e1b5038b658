/*
 * Turns finished battle records into text and measures the process's heap. The log line and the
 * CSV row are built from the same record, and both pass the duration through one formatter so they
 * show the same figure. The CSV is assembled in memory, header first, then written in one call.
 * The heap reading stands apart from the records: its source is picked at compile time.
 */
#include "platform/autoplay/BattleReport.h"

#include <malloc.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/OutputFile.h"

#if defined(__SANITIZE_ADDRESS__)
#define MB_AUTOPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested rather than joined with && above, since a preprocessor without __has_feature could not
// parse the call.
#define MB_AUTOPLAY_ASAN 1
#endif
#endif
#ifdef MB_AUTOPLAY_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace mb::autoplay {

namespace {

std::string oneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

std::string BattleReport::logLine(size_t index, const BattleRecord& r) {
  // `index` counts from 0, so index 2 prints as "battle 3".
  std::string line = "battle " + std::to_string(index + 1) + ": tollgate " +
                     std::to_string(r.tollgate) + (r.won ? " won" : " lost") + " in " +
                     oneDecimal(r.seconds) + " s, " + std::to_string(r.souls) + " souls, " +
                     std::to_string(r.stars) + (r.stars == 1 ? " star" : " stars") +
                     ", max combo " + std::to_string(r.maxCombo) + ", life " +
                     std::to_string(r.heroHp) + "/" + std::to_string(r.heroMaxHp);
  return line;
}

std::string BattleReport::csvHeader() {
  return "tollgate,result,seconds,souls,stars,max_combo,hero_hp,hero_max_hp,live_heap_bytes";
}

std::string BattleReport::csvLine(const BattleRecord& r) {
  // The fields must stay in csvHeader()'s column order; nothing checks that they match.
  return std::to_string(r.tollgate) + (r.won ? ",won," : ",lost,") + oneDecimal(r.seconds) + "," +
         std::to_string(r.souls) + "," + std::to_string(r.stars) + "," +
         std::to_string(r.maxCombo) + "," + std::to_string(r.heroHp) + "," +
         std::to_string(r.heroMaxHp) + "," + std::to_string(r.liveHeapBytes);
}

bool BattleReport::writeCsv(const std::string& path, std::string* why) const {
  std::string text = csvHeader() + '\n';
  for (const BattleRecord& r : records_) text += csvLine(r) + '\n';
  OutputResult written = writeOutput(path, text);
  // Set on success too, so the return value tells the outcome, not `why`.
  if (why) *why = written.reason;
  return written.ok();
}

std::int64_t liveHeapBytes() {
#ifdef MB_AUTOPLAY_ASAN
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped outside the arenas, so uordblks alone would miss them.
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
  return -1;  // the C library does not say (the browser build's)
#endif
}

}  // namespace mb::autoplay
