#pragma once
// The record of an autoplay run: one entry per battle, written to the log as one line each
// and, when asked, to a CSV file (with a header line) for plotting and for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace mb::autoplay {

struct BattleRecord {
  int tollgate = 0;
  bool won = false;
  double seconds = 0;  // game time from the battle's first frame to its decision
  int souls = 0;       // soul banked when the end panel came up
  int stars = 0;       // 1..3 on a win, 0 on a defeat
  int maxCombo = 0;
  int heroHp = 0, heroMaxHp = 0;  // life left when the end panel came up
  // The process's live heap on the screen after the battle, once the battle is gone (-1:
  // not measured).
  std::int64_t liveHeapBytes = -1;
};

class BattleReport {
 public:
  void add(const BattleRecord& record) { records_.push_back(record); }
  const std::vector<BattleRecord>& records() const { return records_; }
  void setLastHeap(std::int64_t bytes) {
    if (!records_.empty()) records_.back().liveHeapBytes = bytes;
  }

  // "battle 3: tollgate 2 won in 41.2 s, 38 souls, 2 stars, max combo 24, life 150/200"
  static std::string logLine(size_t index, const BattleRecord& record);
  static std::string csvHeader();
  static std::string csvLine(const BattleRecord& record);
  // Writes every record as CSV (through a temporary file); false when it cannot.
  // False when the file could not be written whole; `why` then says why.
  bool writeCsv(const std::string& path, std::string* why = nullptr) const;

 private:
  std::vector<BattleRecord> records_;
};

// The bytes the process has allocated and not freed: the sanitizer's count under
// AddressSanitizer (which keeps its own heap), else the C library's.
std::int64_t liveHeapBytes();

}  // namespace mb::autoplay
