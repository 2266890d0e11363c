// Synthesises the game's sounds (sounds/*.wav) from noise, struck modes and
// envelopes. Tuning lives in sounds.json.

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "artkit/job.h"
#include "artkit/noise.h"
#include "synth.h"
#include "wav.h"

namespace {

using synth::Buffer;
using nlohmann::json;

double num(const json& j, const char* key) { return j.at(key).get<double>(); }

Buffer click(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addMode(b, 0, num(t, "freq"), 1.0, num(t, "decay"));
  synth::addMode(b, 0, num(t, "freq") * 1.5, 0.4, num(t, "decay") * 0.6);
  synth::addNoiseBurst(b, 0, 0.004, 0.3, 2000, 9000, 0.001, 1);
  return b;
}

// Two hard phenolic balls: a very short broadband crack, then a few bright modes ringing briefly.
Buffer ballClack(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addNoiseBurst(b, 0, 0.006, 1.2, 1500, 14000, 0.0009, 2);
  for (const auto& m : t.at("modes")) synth::addMode(b, 0.0003, m[0].get<double>(), m[1].get<double>(), m[2].get<double>());
  synth::highPass(b, 400);
  return b;
}

// Rubber cushion: a low, quickly damped thump with a little felt noise.
Buffer cushion(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addThump(b, 0, num(t, "thumpFrom"), num(t, "thumpTo"), 1.0, num(t, "decay"));
  synth::addNoiseBurst(b, 0, 0.05, 0.35, 100, 1200, 0.012, 3);
  synth::addMode(b, 0.001, 620, 0.12, 0.02);
  synth::lowPass(b, 2500);
  return b;
}

// The ball drops into the pocket: a hollow thud, then it knocks against the balls already there.
Buffer pocketDrop(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addThump(b, 0, num(t, "thumpFrom"), num(t, "thumpTo"), 1.0, 0.07);
  synth::addNoiseBurst(b, 0, 0.08, 0.3, 80, 900, 0.02, 4);
  double amp = 0.55;
  for (const auto& c : t.at("clunks")) {
    const double at = c.get<double>();
    synth::addNoiseBurst(b, at, 0.004, amp, 1200, 8000, 0.0008, 5);
    synth::addMode(b, at, 2050, amp * 0.6, 0.012);
    synth::addMode(b, at, 3300, amp * 0.35, 0.008);
    synth::addThump(b, at, 140, 90, amp * 0.5, 0.04);
    amp *= 0.55;
  }
  return b;
}

// Rolling down the return rail: a low rumble, pulsing with the ball's turns, with small ticks on the rail joints.
Buffer railRoll(const json& t) {
  const double overlap = num(t, "loopOverlap");
  Buffer b = synth::silence(num(t, "length") + overlap);
  synth::addNoiseBurst(b, 0, b.seconds(), 1.0, 60, 420, 1e9, 6);
  const double roll = num(t, "rollHz");
  art::Random rnd(7);
  for (size_t i = 0; i < b.samples.size(); ++i) {
    const double s = i / static_cast<double>(synth::kRate);
    b.samples[i] *= 0.75 + 0.25 * std::sin(2 * M_PI * roll * s) + 0.1 * std::sin(2 * M_PI * roll * 0.37 * s);
  }
  for (double at = 0.05; at < b.seconds() - 0.05; at += rnd.range(0.18, 0.42)) {
    synth::addMode(b, at, rnd.range(900, 1400), 0.10, 0.01);
    synth::addThump(b, at, 130, 100, 0.25, 0.03);
  }
  synth::makeLoop(b, overlap);
  return b;
}

// Leather tip on the cue ball: a crisp tick with a short woody body.
Buffer cueStrike(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addNoiseBurst(b, 0, 0.008, 1.0, 900, 7000, 0.0016, 8);
  for (const auto& m : t.at("modes")) synth::addMode(b, 0.0002, m[0].get<double>(), m[1].get<double>(), m[2].get<double>());
  synth::addThump(b, 0, 240, 150, 0.25, 0.012);
  return b;
}

// A wood-block tick-tock, one second long, for looping while the clock runs out.
Buffer clockWarning(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  for (const auto& tick : t.at("ticks")) {
    const double at = tick[0].get<double>(), f = tick[1].get<double>();
    synth::addNoiseBurst(b, at, 0.004, 0.5, 1000, 6000, 0.0008, 9);
    synth::addMode(b, at, f, 1.0, 0.018);
    synth::addMode(b, at, f * 2.41, 0.4, 0.009);
  }
  return b;
}

// A soft falling two-note buzz.
Buffer foul(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  const std::vector<double> reedy = {1.0, 0.0, 0.45, 0.0, 0.22, 0.0, 0.1};
  for (const auto& n : t.at("notes")) synth::addNote(b, n[0].get<double>(), 0.36, n[1].get<double>(), 0.6, reedy, 0.01, 0.25);
  synth::lowPass(b, 2200);
  return b;
}

// Balls gathered into the triangle: a flurry of soft clicks over a wooden slide.
Buffer rack(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  synth::addNoiseBurst(b, 0.0, 0.7, 0.12, 150, 900, 0.35, 10);
  art::Random rnd(11);
  const int hits = t.at("hits").get<int>();
  for (int i = 0; i < hits; ++i) {
    const double at = 0.02 + 0.75 * std::pow(rnd.next(), 1.4);
    const double amp = rnd.range(0.25, 0.7);
    synth::addNoiseBurst(b, at, 0.004, amp, 1500, 10000, 0.0008, 12 + i);
    synth::addMode(b, at, rnd.range(2600, 3600), amp * 0.6, 0.008);
  }
  synth::addThump(b, 0.82, 150, 90, 0.5, 0.05);
  return b;
}

// Bright bell arpeggio up to the octave, held as a chord.
Buffer win(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  const std::vector<double> bell = {1.0, 0.5, 0.25, 0.12};
  const auto& notes = t.at("notes");
  for (const auto& n : notes) synth::addNote(b, n[0].get<double>(), b.seconds() - n[0].get<double>(), n[1].get<double>(), 0.5, bell, 0.005, 0.55);
  const double chordAt = notes.back()[0].get<double>() + 0.12;
  for (const auto& n : notes) synth::addNote(b, chordAt, b.seconds() - chordAt, n[1].get<double>() * 2, 0.12, bell, 0.02, 0.5);
  return b;
}

// Slow falling minor line, muted.
Buffer lose(const json& t) {
  Buffer b = synth::silence(num(t, "length"));
  const std::vector<double> soft = {1.0, 0.3, 0.1};
  for (const auto& n : t.at("notes")) synth::addNote(b, n[0].get<double>(), b.seconds() - n[0].get<double>(), n[1].get<double>(), 0.5, soft, 0.02, 0.45);
  synth::lowPass(b, 1800);
  return b;
}

void generate(art::Job& job) {
  const auto doc = job.document("data");
  const std::pair<const char*, Buffer (*)(const json&)> sounds[] = {
      {"click", click},           {"ball_clack", ballClack}, {"cushion", cushion},
      {"pocket_drop", pocketDrop}, {"rail_roll", railRoll},   {"cue_strike", cueStrike},
      {"clock_warning", clockWarning}, {"foul", foul},        {"rack", rack},
      {"win", win},               {"lose", lose}};
  for (const auto& [name, make] : sounds) {
    const auto& tuning = doc.at(name);
    Buffer b = make(tuning);
    const bool loops = std::string(name) == "rail_roll" || std::string(name) == "clock_warning";
    if (!loops) synth::fadeEdges(b, 0.0003, 0.01);
    synth::normalise(b, num(tuning, "peak"));
    const std::string file = fmt::format("sounds/{}.wav", name);
    synth::writeWav(job.path(file), b);
    job.record(file, "sound", {{"sampleRate", synth::kRate}, {"channels", 1}, {"seconds", b.seconds()}, {"loops", loops}});
  }
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("sound_synth", argc, argv, generate); }
