#include "sound/binaural_tone.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace velune::sound {

namespace {

constexpr std::array<BinauralTone, 3> kTones = {{
    {"alpha-250-260.mp3", 250, 260},
    {"theta-alto-210-217.mp3", 210, 217},
    {"delta-100-102.mp3", 100, 102},
}};

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

void put_u16(std::string& out, uint16_t v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

}  // namespace

const BinauralTone* tone_for_path(std::string_view path) {
  if (!path.starts_with(kToneDirectory)) return nullptr;
  const std::string_view name = path.substr(kToneDirectory.size());
  for (const auto& tone : kTones)
    if (tone.file_name == name) return &tone;
  return nullptr;
}

std::string render_tone_wav(const BinauralTone& tone) {
  const uint32_t frames = uint32_t(kSampleRate) * kLoopSeconds;
  const uint32_t data_bytes = frames * kChannels * kBytesPerSample;

  // One period of a sine sampled at the output rate. Sample n of a carrier
  // of f Hz is entry (f * n) mod rate: the phase is exact integer arithmetic,
  // so no rounding drift builds up towards the loop point.
  std::vector<int16_t> sine(kSampleRate);
  for (int i = 0; i < kSampleRate; ++i)
    sine[i] = int16_t(std::lround(kAmplitude * 32767.0 *
                                  std::sin(2.0 * std::numbers::pi * i / kSampleRate)));

  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  put_u32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, kSampleRate);
  put_u32(out, kSampleRate * kChannels * kBytesPerSample);
  put_u16(out, kChannels * kBytesPerSample);
  put_u16(out, 8 * kBytesPerSample);
  out += "data";
  put_u32(out, data_bytes);

  const size_t header = out.size();
  out.resize(header + data_bytes);
  auto* sample = reinterpret_cast<unsigned char*>(out.data() + header);
  int left = 0, right = 0;
  for (uint32_t n = 0; n < frames; ++n) {
    for (const int phase : {left, right}) {
      const auto v = uint16_t(sine[phase]);
      *sample++ = v & 0xff;
      *sample++ = v >> 8;
    }
    left = (left + tone.left_hz) % kSampleRate;
    right = (right + tone.right_hz) % kSampleRate;
  }
  return out;
}

}  // namespace velune::sound
