/*
 * Gives sound tests a scratch content folder and files to put in it. The constructor creates a
 * unique directory under the build tree and makes it the shared FileUtils content root; the
 * destructor puts the former root back and deletes the directory. writeTone synthesises a sine,
 * encodes it with LAME and passes the bytes to write. Since the root is shared by the process,
 * nested folders must be destroyed in reverse order of creation.
 */
#include "SoundFixtures.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace mb::test {

namespace fs = std::filesystem;

ContentFolder::ContentFolder() : previousRoot_(FileUtils::shared().contentRoot()) {
  fs::path base = fs::path(MB_BINARY_DIR) / "test-scratch";
  fs::create_directories(base);
  std::string pattern = (base / "audio-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the string must be writable and holds the real name
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  FileUtils::shared().setContentRoot(root_);
}

ContentFolder::~ContentFolder() {
  FileUtils::shared().setContentRoot(previousRoot_);
  // The overload with an error code does not throw for file system errors, which would end the
  // program inside a destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void ContentFolder::write(const std::string& relative, const std::string& bytes) const {
  fs::path file = path(relative);
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this check catches it as well.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ContentFolder::writeTone(const std::string& relative, double seconds, double hertz) const {
  constexpr int kRate = 44100;
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<short> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    pcm[static_cast<size_t>(i)] =
        static_cast<short>(12000.0 * std::sin(2.0 * M_PI * hertz * i / kRate));

  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, kRate);
  lame_set_out_samplerate(lame, kRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 64);
  lame_set_quality(lame, 7);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("lame_init_params failed");
  }
  // LAME's worst-case size for one call: for one second, 55125 + 7200 = 62325 bytes.
  std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200));
  int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, mp3.data(),
                             static_cast<int>(mp3.size()));
  // The flush appends the frames LAME still holds. It is skipped when encoding failed, as a
  // negative n would point before the buffer.
  int tail =
      n >= 0 ? lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n) : -1;
  if (n < 0 || tail < 0) {
    lame_close(lame);
    throw std::runtime_error("lame encoding failed");
  }
  mp3.resize(static_cast<size_t>(n) + static_cast<size_t>(tail));
  // The first frame is the encoder's placeholder; the tag frame tells decoders the true
  // length, so the tone starts and loops without a gap.
  std::vector<unsigned char> tag(4096);
  size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
  // Overwrites the placeholder in place, so the length of the file does not change.
  if (tagSize > 0 && tagSize <= mp3.size()) std::copy_n(tag.begin(), tagSize, mp3.begin());
  lame_close(lame);
  write(relative, std::string(mp3.begin(), mp3.end()));
}

}  // namespace mb::test
