// A batch of sets reaches the file once, whole, when the outermost batch ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <memory>

#include "engine/store/SettingsStore.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace {

using mb::SettingsStore;

// Serves as a write detector: saving puts a new file in place of the old one, so the inode number
// changes. A failed stat gives 0, which differs from the number of an existing file.
ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What a second reader of the file sees now.
std::unique_ptr<SettingsStore> readBack(const std::string& path) {
  // A new store shares no memory with the one under test, so the values it returns come from disk.
  auto other = std::make_unique<SettingsStore>();
  other->open(path);
  return other;
}

TEST(SettingsBatchTest, SetsInsideABatchReachTheFileTogetherWhenItEnds) {
  mb::testing::TempFolder dir;
  const std::string path = dir.file("settings.txt");
  SettingsStore store;
  ASSERT_TRUE(store.open(path));
  store.setInt("heroSoul", 600);
  // Taken after the first save, so 600 on disk and this inode are the baseline for the batch.
  const ino_t before = inodeOf(path);
  {
    SettingsStore::Batch batch(store);
    store.setInt("heroSoul", 300);
    store.setInt("heroHp", 220);
    {
      SettingsStore::Batch inner(store);  // nested: still nothing written
      store.setFloat("skill1SkillDamage", 1.4f);
    }
    // The inner batch has ended here but the outer has not, so closing a nested one must not save.
    EXPECT_EQ(inodeOf(path), before) << "the file was rewritten inside the batch";
    auto seen = readBack(path);
    // The fallback -1 is never stored, so a missing key cannot pass for a match.
    EXPECT_EQ(seen->getInt("heroSoul", -1), 600);
    EXPECT_FALSE(seen->contains("heroHp"));
    EXPECT_EQ(store.getInt("heroSoul", -1), 300) << "the store itself answers with the new values";
  }
  EXPECT_NE(inodeOf(path), before);
  auto seen = readBack(path);
  EXPECT_EQ(seen->getInt("heroSoul", -1), 300);
  EXPECT_EQ(seen->getInt("heroHp", -1), 220);
  // Exact comparison: the saved text must bring back the same float.
  EXPECT_EQ(seen->getFloat("skill1SkillDamage", 0), 1.4f);
}

TEST(SettingsBatchTest, ABatchThatChangesNothingWritesNothing) {
  mb::testing::TempFolder dir;
  const std::string path = dir.file("settings.txt");
  SettingsStore store;
  ASSERT_TRUE(store.open(path));
  store.setInt("heroSoul", 5);
  const ino_t before = inodeOf(path);
  {
    SettingsStore::Batch batch(store);
    // Sets 5 over 5, which leaves the batch nothing to save when it ends.
    store.setInt("heroSoul", 5);
  }
  EXPECT_EQ(inodeOf(path), before);
  // And after it, single sets write at once again.
  store.setInt("heroSoul", 6);
  EXPECT_NE(inodeOf(path), before);
  EXPECT_EQ(readBack(path)->getInt("heroSoul", -1), 6);
}

}  // namespace
