// The committed clips must be what the player accepts and must end before the game stops waiting for
// them: the clip bank frees a set right after the speaking time of its last clip, so a clip that runs
// longer would still be read after its memory is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ClipLimit {
  const char* file;
  int limitMs;  // the clip must be strictly shorter
};

void PrintTo(const ClipLimit& clip, std::ostream* os) { *os << clip.file << " < " << clip.limitMs << " ms"; }

// Speaking times of the game; click.wav is played without a speaking time and only has to be short.
constexpr ClipLimit kClips[] = {
    {"iwon.wav", 1990},     {"youwon.wav", 1550},  {"thats.wav", 870},     {"comeon.wav", 2150},
    {"cardwith.wav", 1820}, {"pickcard.wav", 1170}, {"hmm.wav", 780},      {"ubookof.wav", 1500},
    {"bookof.wav", 1300},   {"turnnow.wav", 900},  {"yourturn.wav", 930},  {"ipick.wav", 1390},
    {"yougo.wav", 1000},    {"gofish.wav", 1000},  {"gimme.wav", 2050},    {"oops.wav", 1820},
    {"0.wav", 450},         {"1.wav", 450},        {"2.wav", 450},         {"3.wav", 450},
    {"4.wav", 450},         {"5.wav", 450},        {"6.wav", 450},         {"7.wav", 450},
    {"8.wav", 450},         {"9.wav", 450},        {"10.wav", 450},        {"11.wav", 450},
    {"12.wav", 450},        {"plus.wav", 550},     {"havefun.wav", 1250},  {"click.wav", 100},
    {"backgame.wav", 2000}, {"intro.wav", 2010},
};

struct Wave {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t blockAlign = 0;
  std::vector<std::int16_t> samples;
};

std::uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Reads a RIFF WAVE image the way a strict player does: the RIFF size must match the file, and the
// fmt and data chunks must lie wholly inside it. Anything else is an error, not a short clip.
std::optional<Wave> readWave(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  if (le32(&bytes[4]) + 8 != bytes.size()) {
    error = "RIFF size " + std::to_string(le32(&bytes[4])) + " does not match a file of " +
            std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  Wave wave;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    const std::size_t size = le32(&bytes[at + 4]);
    const std::size_t body = at + 8;
    if (size > bytes.size() - body) {
      error = "chunk '" + id + "' runs past the end of the file";
      return std::nullopt;
    }
    if (id == "fmt " && size >= 16) {
      wave.formatTag = le16(&bytes[body]);
      wave.channels = le16(&bytes[body + 2]);
      wave.sampleRate = le32(&bytes[body + 4]);
      wave.blockAlign = le16(&bytes[body + 12]);
      wave.bitsPerSample = le16(&bytes[body + 14]);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "data chunk before fmt chunk";
        return std::nullopt;
      }
      for (std::size_t i = body; i + 1 < body + size; i += 2)
        wave.samples.push_back(static_cast<std::int16_t>(le16(&bytes[i])));
      return wave;
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  error = "no data chunk";
  return std::nullopt;
}

class ClipFile : public ::testing::TestWithParam<ClipLimit> {};

TEST_P(ClipFile, IsMonoPcmAt22050HzAndEndsBeforeItsLimit) {
  const ClipLimit& clip = GetParam();
  std::string error;
  const std::optional<Wave> wave = readWave(std::string(ZQ_SOUNDS_DIR) + "/" + clip.file, error);
  ASSERT_TRUE(wave) << error;

  EXPECT_EQ(wave->formatTag, 1) << "not PCM";
  EXPECT_EQ(wave->channels, 1);
  EXPECT_EQ(wave->sampleRate, 22050u);
  EXPECT_EQ(wave->bitsPerSample, 16);
  EXPECT_EQ(wave->blockAlign, 2);

  // A clip that ends exactly on its limit is already too long: compare in samples, not rounded ms.
  const std::size_t frames = wave->samples.size();
  EXPECT_LT(frames * 1000, std::size_t(clip.limitMs) * 22050)
      << clip.file << " lasts " << frames * 1000.0 / 22050 << " ms, limit " << clip.limitMs << " ms";

  // An empty or near-silent file would pass the length test and leave Zindy mouthing nothing. The
  // clips are levelled by loudness, not by peak, so a clear word may peak well below full scale.
  ASSERT_GT(frames, 0u);
  int peak = 0;
  for (std::int16_t s : wave->samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(20 * std::log10(peak / 32768.0), -12.0) << clip.file << " is far quieter than the rest";
}

// A clip that starts or stops on a high sample is heard as a click before or after the word.
TEST_P(ClipFile, StartsAndEndsQuietly) {
  const ClipLimit& clip = GetParam();
  if (std::string(clip.file) == "click.wav") GTEST_SKIP() << "the puzzle's tock starts sharply on purpose";
  std::string error;
  const std::optional<Wave> wave = readWave(std::string(ZQ_SOUNDS_DIR) + "/" + clip.file, error);
  ASSERT_TRUE(wave) << error;

  const std::size_t edge = wave->sampleRate * 2 / 1000;  // 2 ms
  ASSERT_GT(wave->samples.size(), 2 * edge);
  const auto loudest = [](auto first, auto last) {
    int peak = 0;
    for (; first != last; ++first) peak = std::max(peak, std::abs(int(*first)));
    return peak;
  };
  const int limit = 32768 / 100;  // 1 % of full scale
  EXPECT_LE(loudest(wave->samples.begin(), wave->samples.begin() + edge), limit) << "start of " << clip.file;
  EXPECT_LE(loudest(wave->samples.end() - edge, wave->samples.end()), limit) << "end of " << clip.file;
}

std::string clipTestName(const ::testing::TestParamInfo<ClipLimit>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Committed, ClipFile, ::testing::ValuesIn(kClips), clipTestName);

}  // namespace
