#pragma once

// The default sound tracks, generated on request instead of streamed: each is
// a binaural tone in which the left ear hears the lower carrier and the right
// ear the higher one, so the brain hears their difference as a slow beat.
// Pure logic: no GTK, so the signal is tested without a display.

#include <cstddef>
#include <string>
#include <string_view>

namespace velune::sound {

struct BinauralTone {
  std::string_view file_name;
  int left_hz;
  int right_hz;
};

// Where the page finds the tones under the application's scheme.
inline constexpr std::string_view kToneDirectory = "/sonidos/";

// Carriers of a few hundred hertz need no more than this rate; the output
// resamples them to the sound card's.
inline constexpr int kSampleRate = 16000;

// Whole seconds make every whole-hertz carrier, and so every beat, complete
// a whole number of periods: the last sample runs straight into the first
// and the media element's loop has no seam to hear.
inline constexpr int kLoopSeconds = 30;

// The engine holds a media file of up to 2 MiB whole. A longer one it reads
// again in ranges while its type finders and the WAV parser seek, and under
// load a seek can take bytes of the range before it: the parser then finds
// samples where the header should be and the element fails to start. Every
// tone stays within this size.
inline constexpr size_t kMaxToneBytes = 2 * 1024 * 1024;

// A sine at about -15 dBFS per ear: clearly heard at the media element's
// default volume, never harsh in headphones.
inline constexpr double kAmplitude = 0.18;

// The tone answering a decoded address path such as
// "/sonidos/alpha-250-260.mp3", or null for any other path.
const BinauralTone* tone_for_path(std::string_view path);

// The tone as a WAV file: 16-bit PCM, two channels, kLoopSeconds long.
// The file names keep the ".mp3" the page has always linked to; what the
// engine reads is the media type and the RIFF header.
std::string render_tone_wav(const BinauralTone& tone);

inline constexpr char kToneMediaType[] = "audio/wav";

}  // namespace velune::sound
