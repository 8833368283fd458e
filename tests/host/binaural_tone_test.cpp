#include "sound/binaural_tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace velune::sound {
namespace {

uint32_t u32_at(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}
uint16_t u16_at(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

struct Channels {
  std::vector<double> left, right;
};

// Reads the file the way a player would: checks the header, then splits the
// interleaved samples into the two ears.
Channels decode(const std::string& wav) {
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32_at(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16_at(wav, 20), 1) << "PCM";
  EXPECT_EQ(u16_at(wav, 22), 2) << "channels";
  EXPECT_EQ(u32_at(wav, 24), uint32_t(kSampleRate));
  EXPECT_EQ(u32_at(wav, 28), uint32_t(kSampleRate * 4)) << "byte rate";
  EXPECT_EQ(u16_at(wav, 32), 4) << "block align";
  EXPECT_EQ(u16_at(wav, 34), 16) << "bits per sample";
  EXPECT_EQ(wav.substr(36, 4), "data");
  const uint32_t bytes = u32_at(wav, 40);
  EXPECT_EQ(bytes, wav.size() - 44);
  Channels out;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
    out.left.push_back(int16_t(u16_at(wav, at)) / 32768.0);
    out.right.push_back(int16_t(u16_at(wav, at + 2)) / 32768.0);
  }
  return out;
}

// Rising zero crossings over the loop played round and round: the seam
// between the last sample and the first counts like any other step.
int rising_crossings(const std::vector<double>& x) {
  int count = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    const double before = x[(n + x.size() - 1) % x.size()];
    if (before < 0 && x[n] >= 0) ++count;
  }
  return count;
}

// Power of one frequency over the first second (Goertzel).
double power_at(const std::vector<double>& x, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / kSampleRate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (int n = 0; n < kSampleRate; ++n) {
    const double s = x[n] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// How far sample `n` lies from where a sine through the two samples before it
// would put it; the loop's first sample is checked against the file's last two.
double jump_at(const std::vector<double>& x, size_t n, double hz) {
  const size_t size = x.size();
  const double predicted =
      2.0 * std::cos(2.0 * std::numbers::pi * hz / kSampleRate) * x[(n + size - 1) % size] -
      x[(n + size - 2) % size];
  return std::fabs(x[n % size] - predicted);
}

struct Case {
  const char* path;
  int left_hz, right_hz;
};

class ToneTest : public testing::TestWithParam<Case> {};

TEST_P(ToneTest, EachEarHearsItsCarrierAndTheLoopHasNoSeam) {
  const Case& c = GetParam();
  const BinauralTone* tone = tone_for_path(c.path);
  ASSERT_NE(tone, nullptr);
  const std::string wav = render_tone_wav(*tone);
  EXPECT_LE(wav.size(), kMaxToneBytes) << "the engine reads it in one piece";
  const Channels ch = decode(wav);
  ASSERT_EQ(ch.left.size(), size_t(kSampleRate) * kLoopSeconds);

  const struct {
    const std::vector<double>& x;
    int hz, other_hz;
    const char* ear;
  } ears[] = {{ch.left, c.left_hz, c.right_hz, "left"}, {ch.right, c.right_hz, c.left_hz, "right"}};
  for (const auto& ear : ears) {
    SCOPED_TRACE(ear.ear);
    // One rising crossing per period, none extra at the seam: the carrier is
    // right to 1/kLoopSeconds Hz and completes whole periods in the loop.
    EXPECT_EQ(rising_crossings(ear.x), ear.hz * kLoopSeconds);
    // The other ear's carrier is absent from this one.
    EXPECT_GT(power_at(ear.x, ear.hz), 1e4 * power_at(ear.x, ear.other_hz));

    // 16-bit rounding moves a sample by at most half a step each, so a sine
    // continues within a few steps; a seam would be off by up to a full swing.
    const double step = 1.0 / 32768.0;
    EXPECT_LT(jump_at(ear.x, kSampleRate / 3, ear.hz), 4 * step) << "inside the loop";
    EXPECT_LT(jump_at(ear.x, 0, ear.hz), 4 * step) << "the loop's last samples into its first";
    EXPECT_LT(jump_at(ear.x, 1, ear.hz), 4 * step) << "the loop's last sample into its second";

    double peak = 0;
    for (double v : ear.x) peak = std::max(peak, std::fabs(v));
    const double dbfs = 20 * std::log10(peak);
    EXPECT_GT(dbfs, -20.0) << "loud enough to hear at the default volume";
    EXPECT_LT(dbfs, -12.0) << "never harsh in headphones";
  }
}

INSTANTIATE_TEST_SUITE_P(DefaultTracks, ToneTest,
                         testing::Values(Case{"/sonidos/alpha-250-260.mp3", 250, 260},
                                         Case{"/sonidos/theta-alto-210-217.mp3", 210, 217},
                                         Case{"/sonidos/delta-100-102.mp3", 100, 102}));

TEST(TonePath, OnlyTheThreeFileNamesInTheirDirectoryAnswer) {
  for (const char* path : {"/sonidos/alpha-250-260.mp3", "/sonidos/theta-alto-210-217.mp3",
                           "/sonidos/delta-100-102.mp3"})
    EXPECT_NE(tone_for_path(path), nullptr) << path;
  for (const char* path :
       {"/alpha-250-260.mp3", "/sonidos/", "/sonidos", "/sonidos/ALPHA-250-260.mp3",
        "/sonidos/alpha-250-260.wav", "/sonidos/alpha-250-261.mp3", "/sonidos/../alpha-250-260.mp3",
        "/sonidos/alpha-250-260.mp3/", "/otros/sonidos/alpha-250-260.mp3", "sonidos/alpha-250-260.mp3"})
    EXPECT_EQ(tone_for_path(path), nullptr) << path;
}

}  // namespace
}  // namespace velune::sound
