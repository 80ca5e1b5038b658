// Loading animation files: synchronously, and in the background with one callback per file
// on the main thread, in request order, with the batch's progress.
#include <gtest/gtest.h>

#include <thread>

#include "ArmatureTestSupport.h"

namespace mb {
namespace {

using ArmatureLoadingTest = testing::ArmatureTest;

struct Delivery {
  std::string file;
  float progress;
  std::thread::id thread;
  bool armatureReady;
  bool textureReady;
};

class ArmatureAsyncLoadingTest : public testing::ArmatureTest {
 protected:
  void SetUp() override {
    testing::ArmatureTest::SetUp();
    // Start from nothing loaded, so the knight goes through the background loader too.
    ArmatureDataManager::shared().removeAll();
    TextureCache::shared().removeAll();
  }

  void request(const std::string& file, const std::string& armature, const std::string& texture) {
    ArmatureDataManager::shared().addArmatureFileInfoAsync(file, [=, this](float progress) {
      deliveries.push_back({file, progress, std::this_thread::get_id(),
                            ArmatureDataManager::shared().getArmatureData(armature) != nullptr,
                            TextureCache::shared().textureForKey(texture) != nullptr});
    });
  }

  std::vector<Delivery> deliveries;
};

TEST_F(ArmatureAsyncLoadingTest, CallbacksArriveOnThePollingThreadInRequestOrder) {
  LogCapture capture;
  request("spark/spark.ExportJson", "spark", "spark/spark.png");
  request("broken/missing.ExportJson", "", "");
  request("knight/knight.ExportJson", "knight", "knight/body.png");
  EXPECT_TRUE(deliveries.empty());  // nothing arrives without polling
  EXPECT_EQ(ArmatureDataManager::shared().pendingCount(), 3u);
  // One file per poll, the oldest first, whatever the worker has finished by then.
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(ArmatureDataManager::shared().pollCompletions(), 1);
    EXPECT_EQ(deliveries.size(), i);
  }
  EXPECT_EQ(ArmatureDataManager::shared().pollCompletions(), 0);
  ASSERT_EQ(deliveries.size(), 3u);
  const char* order[] = {"spark/spark.ExportJson", "broken/missing.ExportJson",
                         "knight/knight.ExportJson"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(deliveries[i].file, order[i]);
    EXPECT_FLOAT_EQ(deliveries[i].progress, (i + 1) / 3.0f);
    EXPECT_EQ(deliveries[i].thread, std::this_thread::get_id());
  }
  // Each file's armature and pictures are in place when its callback runs.
  EXPECT_TRUE(deliveries[0].armatureReady && deliveries[0].textureReady);
  EXPECT_TRUE(deliveries[2].armatureReady && deliveries[2].textureReady);
  // The missing file still counted, with its one line.
  EXPECT_EQ(capture.count("broken/missing.ExportJson"), 1u);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(Armature::create("knight"), nullptr);
}

TEST_F(ArmatureAsyncLoadingTest, ANewBatchCountsAfresh) {
  request("spark/spark.ExportJson", "spark", "spark/spark.png");
  ArmatureDataManager::shared().finishPending();
  request("knight/knight.ExportJson", "knight", "knight/body.png");
  request("spark/spark.ExportJson", "spark", "spark/spark.png");  // loaded already: not read again
  ArmatureDataManager::shared().finishPending();
  ASSERT_EQ(deliveries.size(), 3u);
  EXPECT_FLOAT_EQ(deliveries[0].progress, 1.0f);
  EXPECT_FLOAT_EQ(deliveries[1].progress, 0.5f);
  EXPECT_FLOAT_EQ(deliveries[2].progress, 1.0f);
  EXPECT_TRUE(deliveries[2].armatureReady);
}

TEST_F(ArmatureAsyncLoadingTest, ACallbackMayRequestMore) {
  ArmatureDataManager::shared().addArmatureFileInfoAsync("spark/spark.ExportJson", [&](float p) {
    deliveries.push_back({"spark", p, {}, true, true});
    request("knight/knight.ExportJson", "knight", "knight/body.png");
  });
  ArmatureDataManager::shared().finishPending();
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_FLOAT_EQ(deliveries[0].progress, 1.0f);
  EXPECT_FLOAT_EQ(deliveries[1].progress, 1.0f);
  EXPECT_TRUE(deliveries[1].armatureReady);
}

TEST_F(ArmatureAsyncLoadingTest, RemoveAllDropsPendingCallbacks) {
  request("knight/knight.ExportJson", "knight", "knight/body.png");
  ArmatureDataManager::shared().removeAll();
  ArmatureDataManager::shared().finishPending();
  ArmatureDataManager::shared().pollCompletions();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(ArmatureDataManager::shared().getArmatureData("knight"), nullptr);
}

TEST_F(ArmatureLoadingTest, AFileIsLoadedOnceAndItsDataShared) {
  EXPECT_TRUE(ArmatureDataManager::shared().isFileLoaded("knight/knight.ExportJson"));
  auto data = ArmatureDataManager::shared().getArmatureData("knight");
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(ArmatureDataManager::shared().addArmatureFileInfo("knight/knight.ExportJson"));
  EXPECT_EQ(ArmatureDataManager::shared().getArmatureData("knight"), data);
  RefPtr<Armature> a(Armature::create("knight"));
  RefPtr<Armature> b(Armature::create("knight"));
  EXPECT_EQ(&a->getArmatureData(), &b->getArmatureData());
  EXPECT_EQ(&a->getArmatureData(), data.get());
  // The nodes keep their data when the registry forgets it.
  ArmatureDataManager::shared().removeAll();
  a->getAnimation()->play("idle");
  a->getAnimation()->advance(3);
  EXPECT_EQ(a->getAnimation()->getCurrentFrame(), 3);
}

}  // namespace
}  // namespace mb
