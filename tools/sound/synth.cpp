/*
 * Builds sounds by adding layers into one mono buffer, then shaping the result in place. The
 * generators add to what is already there, so layers may overlap, and they stop at the buffer's
 * end instead of growing it. The filters, fades, scaling and loop blend rewrite the samples, so
 * they affect just the layers added before them.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "artkit/noise.h"

namespace synth {

namespace {

// Seconds to a sample index, rounded down; negative times count as 0.
size_t at(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate); }

// One-pole low-pass; a high-pass is the input minus its output, and pairs of them make the bands.
struct OnePole {
  double a = 0, z = 0;
  // The step towards the input, between 0 and 1 for a positive cutoff: 2200 Hz gives about 0.27.
  explicit OnePole(double hz) : a(1.0 - std::exp(-2.0 * M_PI * hz / kRate)) {}
  double low(double x) { return z += a * (x - z); }
};

}  // namespace

Buffer silence(double seconds) { return Buffer{std::vector<double>(at(seconds), 0.0)}; }

void addMode(Buffer& b, double start, double freq, double amp, double decay) {
  for (size_t i = at(start); i < b.samples.size(); ++i) {
    const double t = (i - at(start)) / static_cast<double>(kRate);
    const double env = std::exp(-t / decay);
    // Reached after about 11.5 decay times, so a decay of 0.02 s ends near 0.23 s.
    if (env < 1e-5) break;
    b.samples[i] += amp * env * std::sin(2 * M_PI * freq * t);
  }
}

void addThump(Buffer& b, double start, double f0, double f1, double amp, double decay) {
  double phase = 0;
  for (size_t i = at(start); i < b.samples.size(); ++i) {
    const double t = (i - at(start)) / static_cast<double>(kRate);
    const double env = std::exp(-t / decay) * std::min(1.0, t / 0.0015);
    // The attack ramp makes env 0 on the first sample; without the 10 ms guard the loop would end
    // before making a sound.
    if (t > 0.01 && env < 1e-5) break;
    const double f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.5));
    // The pitch changes on each sample, so phase is summed step by step to keep the wave
    // continuous.
    phase += 2 * M_PI * f / kRate;
    b.samples[i] += amp * env * std::sin(phase);
  }
}

void addNoiseBurst(Buffer& b, double start, double length, double amp, double lowHz, double highHz, double decay,
                   uint32_t seed) {
  OnePole hp1(lowHz), hp2(lowHz), lp1(highHz), lp2(highHz);
  const size_t s0 = at(start), s1 = std::min(b.samples.size(), at(start + length));
  for (size_t i = s0; i < s1; ++i) {
    const double t = (i - s0) / static_cast<double>(kRate);
    // Noise is hashed from the buffer position and seed, so a rebuild repeats it exactly.
    double x = art::hash01(static_cast<int64_t>(i), 0, seed) * 2 - 1;
    x -= hp1.low(x);
    x -= hp2.low(x);
    x = lp2.low(lp1.low(x));
    const double env = std::exp(-t / decay) * std::min(1.0, t / 0.0005);
    b.samples[i] += amp * env * x;
  }
}

void addNote(Buffer& b, double start, double length, double freq, double amp, const std::vector<double>& harmonics,
             double attack, double decay) {
  const size_t s0 = at(start), s1 = std::min(b.samples.size(), at(start + length));
  for (size_t i = s0; i < s1; ++i) {
    const double t = (i - s0) / static_cast<double>(kRate);
    // The last factor fades the final 30 ms to zero, so a note still ringing ends without a step.
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay) * std::min(1.0, (length - t) / 0.03);
    double v = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) {
      // Higher partials die sooner, as on a struck bar.
      v += harmonics[h] * std::exp(-t * h * 1.5) * std::sin(2 * M_PI * freq * (h + 1) * t);
    }
    b.samples[i] += amp * env * v;
  }
}

void lowPass(Buffer& b, double hz) {
  OnePole f(hz);
  for (double& s : b.samples) s = f.low(s);
}

void highPass(Buffer& b, double hz) {
  OnePole f(hz);
  for (double& s : b.samples) s -= f.low(s);
}

void fadeEdges(Buffer& b, double in, double out) {
  const size_t n = b.samples.size(), fi = std::min(n, at(in)), fo = std::min(n, at(out));
  for (size_t i = 0; i < fi; ++i) b.samples[i] *= static_cast<double>(i) / fi;
  for (size_t i = 0; i < fo; ++i) b.samples[n - 1 - i] *= static_cast<double>(i) / fo;
}

double peakOf(const Buffer& b) {
  double p = 0;
  for (double s : b.samples) p = std::max(p, std::abs(s));
  return p;
}

void normalise(Buffer& b, double peak) {
  const double p = peakOf(b);
  // A silent buffer has no peak to divide by and stays as it is.
  if (p <= 0) return;
  for (double& s : b.samples) s *= peak / p;
}

void makeLoop(Buffer& b, double overlap) {
  const size_t o = at(overlap);
  // An overlap of half the buffer or more leaves it unchanged.
  if (o * 2 >= b.samples.size()) return;
  const size_t keep = b.samples.size() - o;
  for (size_t i = 0; i < o; ++i) {
    const double t = static_cast<double>(i) / o;
    // Equal-power blend of the tail into the head.
    b.samples[i] = b.samples[i] * std::sin(t * M_PI / 2) + b.samples[keep + i] * std::cos(t * M_PI / 2);
  }
  b.samples.resize(keep);
}

}  // namespace synth
