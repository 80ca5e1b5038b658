// The settings store on real files: persistence, damaged and unreadable files, failed writes.
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/store/SettingsFormat.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace mb {
namespace {

using testing::bitsOf;
using testing::exists;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Reads the disk apart from any store, so the checks see what was really saved. A file that cannot
// be opened reads as empty text, which parses as a fault.
settings::Parsed parseFile(const std::string& path) {
  return settings::parseValues(readFile(path));
}

// Each test gets its own folder and a store that has not been opened yet.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { LogBook::shared().setEcho(false); }

  // Members are built in this order and destroyed in reverse: path needs the folder to exist, and
  // the store goes away before the folder is removed.
  TempFolder folder;
  std::string path = folder.file("settings.txt");
  SettingsStore store;
};

TEST_F(SettingsStoreTest, WorksInMemoryUntilOpened) {
  EXPECT_EQ(store.getInt("heroHp", 200), 200);
  EXPECT_EQ(store.getFloat("skill1CoolingTime", 140.0f), 140.0f);
  EXPECT_TRUE(store.getBool("comboLock6", true));
  // Asking with a default does not store that default.
  EXPECT_FALSE(store.contains("heroHp"));

  EXPECT_TRUE(store.setInt("heroHp", 250));
  // With no file open there is nothing to write, and that counts as success; the folder stays
  // empty.
  EXPECT_TRUE(store.lastWriteOk());
  EXPECT_EQ(store.getInt("heroHp", 200), 250);
  EXPECT_TRUE(folder.entries().empty());

  // Opening starts from the file: values held in memory before do not leak into it.
  writeFile(path, "moonblade-settings 1\nint heroAtk 12\nend\n");
  ASSERT_TRUE(store.open(path));
  EXPECT_FALSE(store.contains("heroHp"));
  EXPECT_EQ(store.getInt("heroAtk"), 12);
}

TEST_F(SettingsStoreTest, FirstOpenCreatesAnEmptySoundFile) {
  LogCapture log;
  // Neither "new" nor "deeper" exists yet, so open has to make the folders as well as the file.
  ASSERT_TRUE(store.open(folder.file("new/deeper/settings.txt")));
  auto parsed = parseFile(folder.file("new/deeper/settings.txt"));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_TRUE(parsed.values.empty());
  // A missing file is a normal first start and is not logged, unlike a damaged one.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(store.getInt("heroHp", 200), 200);
}

TEST_F(SettingsStoreTest, EachKindSurvivesCloseAndOpen) {
  ASSERT_TRUE(store.open(path));
  const int ints[] = {0, 1, -1, 200, INT_MAX, INT_MIN};
  for (int i : ints) EXPECT_TRUE(store.setInt("int" + std::to_string(i), i));
  auto floats = testing::trickyFloats();
  for (size_t i = 0; i < floats.size(); ++i)
    EXPECT_TRUE(store.setFloat("float" + std::to_string(i), floats[i]));
  EXPECT_TRUE(store.setFloat("nan", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(store.setBool("yes", true));
  EXPECT_TRUE(store.setBool("no", false));
  store.close();
  // Closing empties the store's memory as well.
  EXPECT_FALSE(store.contains("yes"));

  // A second store shares no memory with the first, so what it returns has come from the file.
  SettingsStore reopened;
  LogCapture log;
  ASSERT_TRUE(reopened.open(path));
  EXPECT_TRUE(log.lines().empty());
  // The default is a number that was not stored, so a lost key cannot pass for a saved one. The
  // float and bool reads below choose their defaults in the same way.
  for (int i : ints) EXPECT_EQ(reopened.getInt("int" + std::to_string(i), 12345), i);
  for (size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(bitsOf(reopened.getFloat("float" + std::to_string(i), 99.0f)), bitsOf(floats[i]))
        << floats[i];
  EXPECT_TRUE(std::isnan(reopened.getFloat("nan")));
  EXPECT_TRUE(reopened.getBool("yes", false));
  EXPECT_FALSE(reopened.getBool("no", true));
}

TEST_F(SettingsStoreTest, RaisedDamageFactorKeepsItsSinglePrecisionSum) {
  ASSERT_TRUE(store.open(path));
  float damage = 1.2f;
  for (int i = 0; i < 5; ++i) {
    damage += 0.2f;
    ASSERT_TRUE(store.setFloat("skill1SkillDamage", damage));
  }
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(path));
  float stored = reopened.getFloat("skill1SkillDamage");
  EXPECT_EQ(bitsOf(stored), bitsOf(damage));
  // Each addition rounds to single precision, so five steps of 0.2f from 1.2f end one float step
  // above 2.2f, at about 2.2000003. Saving a rounded "2.2" would lose that step.
  EXPECT_NE(stored, 2.2f);
}

TEST_F(SettingsStoreTest, AKeyOfAnotherKindIsConvertedWhenNothingIsLostElseReportedOnce) {
  writeFile(path,
            "moonblade-settings 1\nfloat soulAsFloat 300\nfloat half 2.5\nint atk 10\nint flag 1\n"
            "int two 2\nfloat huge 1e20\nfloat nan nan\nbool on true\nend\n");
  ASSERT_TRUE(store.open(path));
  LogCapture log;
  // 300.0 is whole, so it reads as an int; likewise int 10 reads as 10.0f and int 1 as true.
  EXPECT_EQ(store.getInt("soulAsFloat", -1), 300);
  EXPECT_EQ(store.getFloat("atk", -1), 10.0f);
  EXPECT_TRUE(store.getBool("flag", false));
  // 1e20 is beyond the int range and is held at the limit, 2147483647, without a log line.
  EXPECT_EQ(store.getInt("huge", -1), std::numeric_limits<int>::max());
  EXPECT_TRUE(log.lines().empty());
  // No lossless reading: the default, and one line naming the key however often it is read.
  EXPECT_EQ(store.getInt("half", -1), -1);
  EXPECT_EQ(store.getInt("half", -1), -1);
  EXPECT_EQ(store.getInt("nan", -1), -1);
  EXPECT_FALSE(store.getBool("two", false));
  EXPECT_EQ(store.getFloat("on", 7.5f), 7.5f);
  // Four lines for five refused reads: half, nan, two and on, in that order, with the second read
  // of half adding none. This is why "two" is looked up at index 2 below.
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_NE(log.lines()[0].find("half holds a float, not an int"), std::string::npos)
      << log.lines()[0];
  EXPECT_NE(log.lines()[2].find("two holds an int, not a bool"), std::string::npos)
      << log.lines()[2];
}

TEST_F(SettingsStoreTest, SettingAnotherKindReplacesTheValue) {
  ASSERT_TRUE(store.open(path));
  store.setInt("heroAtk", 10);
  EXPECT_EQ(store.getInt("heroAtk", 0), 10);

  // Setting another kind replaces the value, on disk too.
  store.setFloat("heroAtk", 2.5f);
  // 2.5 has no int reading, so the caller's default 9 comes back, not the earlier 10.
  EXPECT_EQ(store.getInt("heroAtk", 9), 9);
  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(path));
  EXPECT_EQ(reopened.getFloat("heroAtk"), 2.5f);
  EXPECT_EQ(reopened.getInt("heroAtk", 9), 9);
}

TEST_F(SettingsStoreTest, KeysWithAwkwardBytesPersistAndEmptyKeysAreRefused) {
  ASSERT_TRUE(store.open(path));
  const std::string keys[] = {"two words", "line\nbreak", "100%", "end", "# hash", "tab\t"};
  int n = 0;
  for (const auto& key : keys) ASSERT_TRUE(store.setInt(key, ++n));
  LogCapture log;
  // An empty key is refused before it reaches memory, and the refusal counts as a failed write
  // with one log line.
  EXPECT_FALSE(store.setInt("", 5));
  EXPECT_FALSE(store.lastWriteOk());
  EXPECT_FALSE(store.contains(""));
  EXPECT_EQ(log.lines().size(), 1u);

  SettingsStore reopened;
  ASSERT_TRUE(reopened.open(path));
  n = 0;
  // The counter restarts at 0 and the keys run in the same order, so each key must return the
  // number it was saved with, 1 to 6.
  for (const auto& key : keys) EXPECT_EQ(reopened.getInt(key), ++n) << key;
  // The exact count shows that no key was split in two by its blanks or line breaks.
  EXPECT_EQ(reopened.values().size(), std::size(keys));
}

TEST_F(SettingsStoreTest, WritingTheSameValueAgainLeavesTheFileAlone) {
  ASSERT_TRUE(store.open(path));
  ASSERT_TRUE(store.setInt("heroSoul", 40));
  // The inode number tells whether the file was replaced. A new file exists beside the old one
  // until the rename, so the two cannot share a number.
  ino_t before = testing::inodeOf(path);
  EXPECT_TRUE(store.setInt("heroSoul", 40));
  EXPECT_EQ(testing::inodeOf(path), before);

  // Each real write renames a new file into place.
  EXPECT_TRUE(store.setInt("heroSoul", 41));
  EXPECT_NE(testing::inodeOf(path), before);

  // -0.0 equals 0.0 but is another value to keep.
  ASSERT_TRUE(store.setFloat("zero", 0.0f));
  before = testing::inodeOf(path);
  ASSERT_TRUE(store.setFloat("zero", -0.0f));
  EXPECT_NE(testing::inodeOf(path), before);
  // signbit is needed because -0.0f == 0.0f would accept either zero.
  EXPECT_TRUE(std::signbit(std::get<float>(parseFile(path).values.at("zero"))));
}

// Saved text that a crash, a bad disk or another program could have left at the path.
struct DamagedCase {
  // Also the last part of the test's name, so GoogleTest needs it unique and made of letters,
  // digits or underscores.
  const char* name;
  // A std::string, since some cases hold NUL bytes.
  std::string bytes;
};

// GoogleTest finds this function through the argument's namespace and prints the short name in
// place of the raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public SettingsStoreTest,
                        public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsSetAsideReportedAndReplaced) {
  const std::string bytes = GetParam().bytes;
  writeFile(path, bytes);
  LogCapture log;
  // Opening still succeeds, because the damaged file is moved away and a fresh one can take its
  // place.
  EXPECT_TRUE(store.open(path));

  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0];
  // The reason inside the parentheses differs from case to case, so only the text around it is
  // matched.
  EXPECT_NE(line.find("settings: " + path + " is damaged ("), std::string::npos) << line;
  EXPECT_NE(line.find("set aside as " + path + ".damaged, starting from defaults"),
            std::string::npos)
      << line;
  EXPECT_EQ(readFile(path + ".damaged"), bytes);  // kept untouched for a person to look at

  EXPECT_TRUE(store.values().empty());
  EXPECT_EQ(store.getInt("heroHp", 200), 200);
  EXPECT_TRUE(store.getBool("comboLock6", true));

  ASSERT_TRUE(store.setInt("heroHp", 300));
  auto parsed = parseFile(path);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(std::get<int>(parsed.values.at("heroHp")), 300);

  SettingsStore reopened;
  LogCapture quiet;
  ASSERT_TRUE(reopened.open(path));
  // The first opening left a sound file behind, so the damage is not reported a second time.
  EXPECT_TRUE(quiet.lines().empty());
  EXPECT_EQ(reopened.getInt("heroHp"), 300);
}

// An existing file of zero bytes counts as damaged, while a missing file is just a first start. A
// file of a newer version is set aside too, so its contents are kept and not overwritten.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Garbage", "the quick brown fox\njumps over the lazy dog\n"},
        DamagedCase{"TruncatedLine", "moonblade-settings 1\nint heroHp 200\nfloat skill1Ski"},
        DamagedCase{"CutAtLineEnd", "moonblade-settings 1\nint heroHp 200\n"},
        DamagedCase{"BadKind", "moonblade-settings 1\ndouble heroHp 200\nend\n"},
        DamagedCase{"BadValue", "moonblade-settings 1\nbool comboLock6 maybe\nend\n"},
        DamagedCase{"BinaryJunk",
                    mb::testing::bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe")},
        DamagedCase{"JunkAfterHeader",
                    mb::testing::bytes("moonblade-settings 1\n\x00\x13\x37 \xde\xad \xbe\xef\n")},
        DamagedCase{"Empty", ""}, DamagedCase{"NewerVersion", "moonblade-settings 7\nend\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, LaterDamagedFilesGetNumberedNamesAndKeepEarlierOnes) {
  for (int round = 0; round < 3; ++round) {
    writeFile(path, "junk " + std::to_string(round));
    LogCapture log;
    EXPECT_TRUE(store.open(path));
    // Round 0 gives ".damaged", round 1 ".damaged.1" and round 2 ".damaged.2".
    std::string aside = path + ".damaged" + (round == 0 ? "" : "." + std::to_string(round));
    // The comma belongs to the searched text: without it ".damaged" would also match a line that
    // names ".damaged.1".
    EXPECT_TRUE(log.contains("set aside as " + aside + ",")) << round;
  }
  EXPECT_EQ(readFile(path + ".damaged"), "junk 0");
  EXPECT_EQ(readFile(path + ".damaged.1"), "junk 1");
  EXPECT_EQ(readFile(path + ".damaged.2"), "junk 2");
  EXPECT_TRUE(parseFile(path).ok());
}

TEST_F(SettingsStoreTest, AFolderAtThePathIsUnreadableAndSetAside) {
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  // The file inside shows later that the folder was moved whole and not emptied or deleted.
  writeFile(path + "/inside", "x");
  LogCapture log;
  EXPECT_TRUE(store.open(path));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(path + " is unreadable ("), std::string::npos) << log.lines()[0];
  EXPECT_EQ(readFile(path + ".damaged/inside"), "x");
  EXPECT_TRUE(store.setBool("isTollgateLock2", false));
  EXPECT_TRUE(parseFile(path).ok());
}

TEST_F(SettingsStoreTest, APipeAtThePathDoesNotHangStartUp) {
  // Opening a pipe for reading normally blocks until a writer appears, and none does here. The
  // store has to learn that the path is not a regular file without waiting on it.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  LogCapture log;
  EXPECT_TRUE(store.open(path));
  EXPECT_TRUE(log.contains(path + " is unreadable (not a regular file)"));
  // exists() only looks at the entry through lstat; reading the pipe here would block the test.
  EXPECT_TRUE(exists(path + ".damaged"));
  EXPECT_TRUE(store.setInt("heroHp", 1));
  EXPECT_TRUE(parseFile(path).ok());
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeKeepsValuesInMemory) {
  // A plain file where a folder is needed makes the path fail for any user, root included, which
  // removed permissions would not do.
  writeFile(folder.file("blocker"), "a file where a folder should be");
  const std::string blocked = folder.file("blocker/moonblade/settings.txt");
  LogCapture log;
  EXPECT_FALSE(store.open(blocked));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(blocked), std::string::npos);

  log.clear();
  EXPECT_FALSE(store.setInt("heroSoul", 75));
  EXPECT_FALSE(store.lastWriteOk());
  // The failed save is reported through the return value, but the new value is still kept in
  // memory.
  EXPECT_EQ(store.getInt("heroSoul"), 75);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("could not save " + blocked), std::string::npos);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFileAndTriesAgainNextTime) {
  ASSERT_TRUE(store.open(path));
  ASSERT_TRUE(store.setInt("heroSoul", 10));

  // Something the store cannot replace stands where its temporary file goes.
  ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0755), 0);
  writeFile(path + ".tmp/x", "x");
  LogCapture log;
  EXPECT_FALSE(store.setInt("heroSoul", 20));
  EXPECT_FALSE(store.lastWriteOk());
  EXPECT_EQ(store.getInt("heroSoul"), 20);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("settings: could not save " + path), std::string::npos);
  // The disk still holds 10 while memory holds 20, because the real file is touched only by the
  // final rename.
  EXPECT_EQ(std::get<int>(parseFile(path).values.at("heroSoul")), 10);

  // The same value again must not be skipped: the file does not hold it yet.
  std::filesystem::remove_all(path + ".tmp");
  EXPECT_TRUE(store.setInt("heroSoul", 20));
  EXPECT_TRUE(store.lastWriteOk());
  EXPECT_EQ(std::get<int>(parseFile(path).values.at("heroSoul")), 20);
}

TEST_F(SettingsStoreTest, ALeftoverTemporaryFileIsHarmless) {
  writeFile(path, "moonblade-settings 1\nint heroAtk 14\nend\n");
  // This is what a save interrupted halfway leaves behind. Opening ignores it, and the next save
  // reuses the name and renames it away.
  writeFile(path + ".tmp", "moonblade-settings 1\nint hal");
  LogCapture log;
  ASSERT_TRUE(store.open(path));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(store.getInt("heroAtk"), 14);
  ASSERT_TRUE(store.setInt("heroAtk", 15));
  EXPECT_FALSE(exists(path + ".tmp"));
  // The exact list also fixes the lock file as the one extra entry that stays beside the settings.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));
}

// Sets or clears one variable for the life of the object.
class ScopedEnv {
 public:
  // A null value means the variable is to be unset. The name is kept as a pointer, so it must
  // outlive the object; the callers pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set before. It is removed again then, since an
    // empty string would be a different state.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDirectory, FollowsXdgDataHomeElseHome) {
  // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; only an
  // absolute path is used as it stands.
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/srv/data", "/home/ada", "/srv/data/moonblade"},
      {nullptr, "/home/ada", "/home/ada/.local/share/moonblade"},
      {"", "/home/ada", "/home/ada/.local/share/moonblade"},
      {"relative/data", "/home/ada", "/home/ada/.local/share/moonblade"},
  };
  for (const auto& c : cases) {
    // Both guards end with each round of the loop, so one case cannot leak into the next or into
    // other tests.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(defaultDataDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace mb
