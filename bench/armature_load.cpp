// Loading the game's full set of animation data: 27 files the size of the real content
// (40 bones, 30 movements of 20 to 60 frames, 3 to 6 keys per bone and movement) through the
// background loader, from the first request to the last completion callback. Target: under
// 150 ms for all 27.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <unistd.h>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/ArmatureFileParser.h"
#include "engine/platform/FileUtils.h"

namespace {

constexpr int kFiles = 27;
constexpr int kBones = 40;
constexpr int kMovements = 30;

// A value with up to two decimals, as tools write them ("-12.25", "3").
std::string number(std::mt19937& rng, float low, float high) {
  std::uniform_int_distribution<int> d(static_cast<int>(low * 100), static_cast<int>(high * 100));
  char buffer[32];
  auto end =
      std::to_chars(buffer, buffer + sizeof buffer, d(rng) / 100.0, std::chars_format::general).ptr;
  return std::string(buffer, end);
}

// One file in the shape an animation tool writes: compact JSON, every bone keyed in every
// movement.
std::string makeFile(const std::string& name, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s = "{\"version\":1,\"armatures\":[{\"name\":\"" + name + "\",\"bones\":[";
  for (int b = 0; b < kBones; ++b) {
    if (b) s += ",";
    s += "{\"name\":\"bone" + std::to_string(b) + "\"";
    if (b > 0) s += ",\"parent\":\"bone" + std::to_string(rng() % b) + "\"";
    s += ",\"x\":" + number(rng, -30, 30) + ",\"y\":" + number(rng, -30, 30) +
         ",\"rotation\":" + number(rng, -90, 90) + ",\"displays\":[{\"frame\":\"" + name + "_part" +
         std::to_string(b) + ".png\"}]}";
  }
  s += "],\"movements\":[";
  for (int m = 0; m < kMovements; ++m) {
    int duration = 20 + static_cast<int>(rng() % 41);
    if (m) s += ",";
    s += "{\"name\":\"move" + std::to_string(m) + "\",\"duration\":" + std::to_string(duration) +
         ",\"loop\":" + (m % 2 ? "false" : "true") + ",\"blend\":5,\"tracks\":[";
    for (int b = 0; b < kBones; ++b) {
      if (b) s += ",";
      s += "{\"bone\":\"bone" + std::to_string(b) + "\",\"frames\":[";
      int keys = 3 + static_cast<int>(rng() % 4);
      for (int k = 0; k < keys; ++k) {
        int frame = k * duration / (keys - 1);
        if (k) s += ",";
        s += "{\"frame\":" + std::to_string(frame) + ",\"x\":" + number(rng, -10, 10) +
             ",\"y\":" + number(rng, -10, 10) + ",\"rotation\":" + number(rng, -45, 45);
        if (rng() % 10 < 3)
          s += ",\"scaleX\":" + number(rng, 0.8f, 1.2f) + ",\"scaleY\":" + number(rng, 0.8f, 1.2f);
        if (rng() % 10 < 3) s += ",\"tween\":\"easeInOut\"";
        s += "}";
      }
      s += "]}";
    }
    s += "],\"events\":[{\"frame\":" + std::to_string(duration / 2) +
         ",\"bone\":\"bone1\",\"name\":\"hit\"}]}";
  }
  s += "]}]}";
  return s;
}

struct Content {
  std::filesystem::path dir;
  std::vector<std::string> paths;
  size_t bytes = 0;

  Content() {
    dir = std::filesystem::temp_directory_path() / ("armature-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "armature" + std::to_string(i);
      std::string text = makeFile(name, static_cast<unsigned>(i + 1));
      bytes += text.size();
      auto path = dir / name / (name + ".ExportJson");
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << text;
      paths.push_back(path.string());
    }
  }
  ~Content() { std::filesystem::remove_all(dir); }
};

Content& content() {
  static Content c;
  return c;
}

void BM_LoadAllInTheBackground(benchmark::State& state) {
  auto& manager = mb::ArmatureDataManager::shared();
  const Content& c = content();
  for (auto _ : state) {
    state.PauseTiming();
    manager.removeAll();
    state.ResumeTiming();
    int done = 0;
    for (const std::string& path : c.paths)
      manager.addArmatureFileInfoAsync(path, [&](float) { ++done; });
    // The main thread polls as the Director does at each frame start, minus the frame pacing.
    while (done < kFiles) manager.pollCompletions();
  }
  if (!manager.getArmatureData("armature26")) state.SkipWithError("the last file did not load");
  state.counters["MB"] = static_cast<double>(c.bytes) / 1e6;
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_LoadAllInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One file parsed on the calling thread, for comparison.
void BM_ParseOneFile(benchmark::State& state) {
  std::string text = makeFile("one", 1);
  for (auto _ : state) {
    std::string error;
    auto file = mb::parseArmatureFile(text, "one/", error);
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOneFile)->Unit(benchmark::kMillisecond);

}  // namespace

MB_BENCHMARK_MAIN();
