#pragma once
// Small sound synthesis kit: a mono buffer and the pieces the game's sounds
// are built from (decaying modes, filtered noise bursts, tones, filters).

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;

struct Buffer {
  std::vector<double> samples;
  double seconds() const { return samples.size() / static_cast<double>(kRate); }
};

Buffer silence(double seconds);

/// A struck resonance: a sine at `freq` starting at `start` s, amplitude `amp`, decaying by e every `decay` s.
void addMode(Buffer& b, double start, double freq, double amp, double decay);

/// A sine whose pitch glides from f0 to f1, with its own decay (a thump).
void addThump(Buffer& b, double start, double f0, double f1, double amp, double decay);

/// White noise band-limited to [lowHz, highHz], decaying by e every `decay` s, lasting `length` s.
void addNoiseBurst(Buffer& b, double start, double length, double amp, double lowHz, double highHz, double decay,
                   uint32_t seed);

/// A musical note: `harmonics` relative amplitudes of partials 1, 2, 3...; attack and exponential decay.
void addNote(Buffer& b, double start, double length, double freq, double amp, const std::vector<double>& harmonics,
             double attack, double decay);

/// One-pole filters over the whole buffer.
void lowPass(Buffer& b, double hz);
void highPass(Buffer& b, double hz);

/// Short linear fades at both ends so no sound starts or stops with a click.
void fadeEdges(Buffer& b, double in, double out);

/// Scales so the largest sample magnitude equals `peak` (0..1).
void normalise(Buffer& b, double peak);

/// Blends the last `overlap` s into the start and drops them, so the buffer loops seamlessly.
void makeLoop(Buffer& b, double overlap);

double peakOf(const Buffer& b);

}  // namespace synth
