// The sounds step: every sound the game plays, synthesised from code and stored in the delta
// code of the sound files ("name.SCP" stereo, "name.MCP" mono) in the library "MVDSOUND.wad",
// and the driver marker files that the sound layer looks for in the game directory.
//
// A sound is drawn into two channels of doubles at 22050 frames a second from a few voices:
// filtered noise (wind, water, crowds, bursts), tones with envelopes (flutes, pipes, calls),
// plucked strings, drums and bells. It is then scaled to its loudness, faded in and out over
// a few milliseconds and padded with silence until the encoder's running values are back at
// 0, so every loop joins without a click. The random generator is seeded from the sound's
// name, so every run makes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/gen/context.h"
#include "tools/writers/delta_encoder.h"

namespace {
// Every time and length in the sounds is in seconds and becomes a frame count by multiplying by
// this rate and truncating, so 2.5 seconds gives 55125 frames.
constexpr double kRate = 22050.0;
constexpr double kPi = 3.14159265358979323846;
constexpr char kLibrary[] = "MVDSOUND.wad";
// Becomes size_t(0.008 * 22050) = 176 frames of linear fade at each end of a sound in Finish.
constexpr double kEdgeFadeSeconds = 0.008;
// Upper limit on the silence PadToZero appends before it reports that a sound cannot be brought
// back to zero.
constexpr int kMaxPadFrames = 256;

// Equal temperament with note 69 at 440 Hz: 57 gives 220 Hz, 45 gives 110 Hz, and each step of 12
// doubles or halves the frequency.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A small deterministic generator (xorshift) giving values in [-1, 1).
struct Noise {
  // Never 0, as the constructor replaces a zero seed; a xorshift state of 0 would stay 0 and give
  // a constant output.
  uint32_t state;
  // The seed comes from Seed(name), so each sound gets its own stream and the same one on every
  // run.
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  // Three xorshift steps; every call changes the state, so the order in which the voices draw from
  // one generator fixes the sound.
  uint32_t Bits() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Bits is at most 2^32 - 1, so the result runs from -1 up to just under 1.
  double Next() { return double(Bits()) / 2147483648.0 - 1.0; }
  // Maps Next onto [lo, hi); for example Uniform(0, 3) gives 0 to just under 3, which truncation
  // turns into 0, 1 or 2.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() + 1.0) * 0.5; }
};

// State-variable filter: Run gives the band-pass output; low holds the low-pass one.
struct Filter {
  // Both values carry over between calls, so a Filter must live for the whole run of one voice; a
  // fresh Filter starts from silence.
  double low = 0, band = 0;
  // damping is the inverse of sharpness: 0.15 gives a narrow, ringing band, and 1.4 a wide, soft
  // one.
  double Run(double in, double hz, double damping) {
    // The tuning coefficient for a 1000 Hz centre is 2 sin(pi * 1000 / 22050), about 0.284; the
    // centre is capped at a sixth of the rate (3675 Hz, coefficient 1.0), which keeps the filter
    // stable for the 4000 and 5000 Hz requests used below.
    double f = 2.0 * std::sin(kPi * std::min(hz, kRate / 6.0) / kRate);
    // The low-pass output is updated from the previous band value before the high-pass is formed;
    // this order is part of the filter's recurrence.
    low += f * band;
    double high = in - low - damping * band;
    band += f * high;
    return band;
  }
};

// Accumulates a sound in two double channels; every voice method adds into them at a start time,
// and Finish turns the sum into 16-bit frames once all voices are drawn.
class Sound {
 public:
  // Both channels start at silence with a fixed length; nothing drawn past that length is kept.
  Sound(double seconds, uint32_t seed)
      : n_(size_t(seconds * kRate)), l_(n_, 0.0), r_(n_, 0.0), rng_(seed) {}

  // Used by the building blocks to turn the length back into seconds, for example to keep random
  // events inside the sound.
  size_t Frames() const { return n_; }
  // Gives the building blocks the same generator the voices use, so their random choices share the
  // sound's single seeded stream.
  Noise& Rng() { return rng_; }

  // Silently drops frames at or past the end, so voices that run past the sound's length are cut
  // instead of overflowing.
  void Add(size_t i, double v, double pan) {
    if (i >= n_) return;
    // Equal-power panning: pan 0 is fully left, 1 fully right, and 0.5 puts cos(pi/4), about
    // 0.707, into each side.
    l_[i] += v * std::cos(pan * kPi / 2);
    r_[i] += v * std::sin(pan * kPi / 2);
  }

  // Filtered noise over the whole sound; the centre frequency and the level follow curves of
  // the time in seconds.
  void NoiseBed(double pan, double damping, const std::function<double(double)>& hz,
                const std::function<double(double)>& level) {
    // A new filter for each bed, so beds drawn one after another do not share state.
    Filter f;
    for (size_t i = 0; i < n_; ++i) {
      double t = double(i) / kRate;
      // The centre frequency and the level are evaluated at every frame, so curves may change
      // smoothly and continuously.
      Add(i, f.Run(rng_.Next(), hz(t), damping) * level(t), pan);
    }
  }

  // A burst of filtered noise with a sharp attack and an exponential decay.
  void Burst(double at, double seconds, double hz, double damping, double amp, double pan,
             double lowHz = 0) {
    // f shapes the noise into a band; lp is a second pass used only when lowHz is given, to take
    // off the top of that band.
    Filter f, lp;
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    for (size_t k = 0; k < len; ++k) {
      double t = double(k) / kRate;
      // A 3 ms linear rise, then a decay that reaches e^-5, under 1 % of the peak, at the end of
      // the burst.
      double env = std::min(1.0, t / 0.003) * std::exp(-5.0 * t / seconds);
      double v = f.Run(rng_.Next(), hz, damping);
      // The second pass opens at four times lowHz and settles towards lowHz, so the burst starts
      // bright and turns dull.
      if (lowHz > 0) v = lp.Run(v, lowHz * (1.0 + 3.0 * std::exp(-8.0 * t / seconds)), 1.2);
      Add(start + k, v * env * amp, pan);
    }
  }

  // A tone from `hz0` gliding to `hz1`, with vibrato, an attack and a release; `bright` mixes
  // in odd harmonics (0: a sine), `breath` a little noise.
  void Tone(double at, double seconds, double hz0, double hz1, double amp, double pan,
            double bright = 0.0, double vibrato = 0.0, double breath = 0.0,
            double attack = 0.02, double release = 0.08) {
    // A tone starting before the sound ends but running past it is cut by Add.
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    double phase = 0;
    Filter air;
    for (size_t k = 0; k < len; ++k) {
      double t = double(k) / kRate;
      double u = t / seconds;
      // Smoothstep on u = t / seconds: the glide leaves hz0 and reaches hz1 with zero slope at
      // both ends.
      double hz = hz0 + (hz1 - hz0) * (u * u * (3 - 2 * u));
      hz *= 1.0 + vibrato * std::sin(2 * kPi * 5.5 * t);
      // The phase is accumulated frame by frame instead of computed from hz * t, so gliding and
      // vibrato change the pitch without jumps in the wave.
      phase += hz / kRate;
      double s = std::sin(2 * kPi * phase);
      // The third and fifth harmonics at 1/3 and 1/5 of the fundamental move the sine towards a
      // square wave as bright grows.
      s += bright * (std::sin(6 * kPi * phase) / 3 + std::sin(10 * kPi * phase) / 5);
      if (breath > 0) s += breath * air.Run(rng_.Next(), hz * 2, 0.5);
      // Linear rise over attack and linear fall over the last release seconds; the product is at
      // most 1, and a tone shorter than attack plus release never reaches full level.
      double env = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / release);
      Add(start + k, s * env * amp, pan);
    }
  }

  // A voiced sound (a buzz through two formant filters): calls, moos, groans, chants.
  void Voice(double at, double seconds, double hz0, double hz1, double f1, double f2,
             double amp, double pan) {
    // Unlike Tone, the pitch glides linearly and there is no vibrato.
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    double phase = 0;
    Filter a, b;
    for (size_t k = 0; k < len; ++k) {
      double t = double(k) / kRate;
      double hz = hz0 + (hz1 - hz0) * t / seconds;
      phase += hz / kRate;
      // A sawtooth from the fractional phase, running from -1 to 1 once per period.
      double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
      // Both formant filters run with damping 0.3, narrow bands that give the vowel colour; the
      // second is mixed at 0.6.
      double s = a.Run(saw, f1, 0.3) + 0.6 * b.Run(saw, f2, 0.3);
      // A 40 ms rise and a 150 ms fall; a shorter voice never reaches full level: for 0.09 seconds
      // the fall factor starts at 0.09 / 0.15 = 0.6.
      double env = std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.15);
      Add(start + k, s * env * amp, pan);
    }
  }

  // A plucked string (a noise-filled delay line that smooths itself).
  void Pluck(double at, double hz, double seconds, double amp, double pan) {
    // The period is truncated to whole frames, so the pitch is rounded: 440 Hz gives 50 frames,
    // which sounds at 441 Hz; at least 2 frames are kept so the neighbour lookup works.
    size_t period = std::max<size_t>(2, size_t(kRate / hz));
    std::vector<double> line(period);
    // The line starts as white noise; the averaging below keeps smoothing it, so the pluck starts
    // bright and mellows.
    for (double& v : line) v = rng_.Next();
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    for (size_t k = 0; k < len; ++k) {
      size_t i = k % period;
      double v = line[i];
      // Averaging with the next slot, times 0.497 instead of 0.5, filters the loop and makes it
      // lose a little energy on every pass, so the string dies away.
      line[i] = 0.497 * (v + line[(i + 1) % period]);
      // Only a 50 ms fade at the end; the attack is the noise burst itself.
      double env = std::min(1.0, (seconds - double(k) / kRate) / 0.05);
      Add(start + k, v * amp * env, pan);
    }
  }

  // A drum: a sine whose pitch drops, with a short noise click.
  void Drum(double at, double hz, double seconds, double amp, double pan) {
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    double phase = 0;
    for (size_t k = 0; k < len; ++k) {
      double t = double(k) / kRate;
      // The pitch starts at 2.5 times hz and falls towards hz with a time constant of 1/30 second,
      // giving the drum's downward thump.
      phase += hz * (1.0 + 1.5 * std::exp(-t * 30)) / kRate;
      // Falls to e^-4.5, about 1 % of the start, at the end of the drum.
      double env = std::exp(-4.5 * t / seconds);
      // The click is noise that fades linearly to nothing over its first 10 ms.
      double click = t < 0.01 ? rng_.Next() * (1 - t / 0.01) * 0.5 : 0.0;
      Add(start + k, (std::sin(2 * kPi * phase) * env + click) * amp, pan);
    }
  }

  // A bell: inharmonic partials, each dying away.
  void Bell(double at, double hz, double seconds, double amp, double pan) {
    // Each row is a frequency ratio to hz and an amplitude; the 0.5 row adds a partial an octave
    // below.
    static const double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.6}, {2.76, 0.4}, {5.4, 0.25},
                                          {0.5, 0.5}};
    size_t start = size_t(at * kRate), len = size_t(seconds * kRate);
    for (size_t k = 0; k < len; ++k) {
      double t = double(k) / kRate;
      double s = 0;
      for (const auto& p : kPartials)
        s += p[1] * std::sin(2 * kPi * hz * p[0] * t) * std::exp(-t * (2.5 + p[0]) / seconds);
      // The partials are computed from t directly, as their pitches are fixed; only a 2 ms rise
      // softens the strike.
      Add(start + k, s * amp * std::min(1.0, t / 0.002), pan);
    }
  }

  // A deep boom: a falling sine and rumbling noise (cannons, explosions).
  void Boom(double at, double seconds, double amp, double pan, double crack) {
    // A short bright crack lasting 15 % of the boom, scaled by crack; crack 0 leaves only the low
    // parts.
    Burst(at, seconds * 0.15, 2500, 1.0, crack * amp, pan);
    // The main rumble, a wide band at 180 Hz with the low-pass pass from 120 Hz taking off its
    // top.
    Burst(at, seconds, 180, 1.4, amp * 1.6, pan, 120);
    // A 48 Hz falling sine under the noise for the body of the blast.
    Drum(at, 48, seconds * 0.8, amp, pan);
  }

  // A soft echo (for flutes and bells in a large space).
  void Echo(double delaySeconds, double feedback) {
    // Each side receives the other side delayed; as the loop writes forward in place, frames
    // already echoed are read again later, so the echo repeats, ping-ponging and fading by
    // feedback each time.
    size_t d = size_t(delaySeconds * kRate);
    for (size_t i = d; i < n_; ++i) {
      l_[i] += feedback * r_[i - d];
      r_[i] += feedback * l_[i - d];
    }
  }

  // Scales to the peak level, fades the edges and converts to 16-bit frames (interleaved
  // when stereo, the mix of both sides when mono).
  std::vector<int16_t> Finish(double peak, bool stereo) const {
    // Starting above zero keeps the scale finite for a sound with no signal.
    double top = 1e-9;
    for (size_t i = 0; i < n_; ++i) top = std::max({top, std::fabs(l_[i]), std::fabs(r_[i])});
    // Normalises to the peak: the loudest value of either channel becomes peak * 32767, so each
    // recipe's peak sets its loudness whatever its voices add up to.
    double scale = peak * 32767.0 / top;
    size_t fade = size_t(kEdgeFadeSeconds * kRate);
    std::vector<int16_t> out;
    for (size_t i = 0; i < n_; ++i) {
      // Linear ramps over the first and last 176 frames; the final frame gets factor 0, so every
      // sound ends on a zero sample.
      double edge = std::min({1.0, double(i) / double(fade), double(n_ - 1 - i) / double(fade)});
      auto q = [&](double v) {
        // Clamping to -32767 keeps both signs symmetric; -32768 is never produced.
        return int16_t(std::lround(std::clamp(v * scale * edge, -32767.0, 32767.0)));
      };
      if (stereo) {
        out.push_back(q(l_[i]));
        out.push_back(q(r_[i]));
      } else {
        // Mono is the average of the two sides, so pan has no effect on a mono sound's level
        // beyond the equal-power split.
        out.push_back(q((l_[i] + r_[i]) * 0.5));
      }
    }
    return out;
  }

 private:
  size_t n_;
  std::vector<double> l_, r_;
  Noise rng_;
};

// Hashes the name one byte at a time, xor then multiply, so each name gives its own seed and the
// same name always the same one.
uint32_t Seed(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char ch : name) h = (h ^ uint8_t(ch)) * 16777619u;
  return h;
}

// ---- building blocks of the recipes ----

void Wind(Sound& s, double lowHz, double highHz, double damping, double level, double gusts) {
  // Two beds hard to the sides, the second offset in phase, so left and right drift independently.
  for (int side = 0; side < 2; ++side) {
    double off = side * 0.7;
    s.NoiseBed(side ? 0.9 : 0.1, damping,
               [=](double t) {
                 // w is 0.5 plus half the product of two slow sines, so it stays in [0, 1] and the
                 // centre frequency wanders between lowHz and highHz.
                 double w = 0.5 + 0.5 * std::sin(2 * kPi * (0.23 * t + off)) *
                                      std::sin(2 * kPi * (0.11 * t + off * 0.5));
                 return lowHz + (highHz - lowHz) * w;
               },
               [=](double t) {
                 // The level swings between level * (1 - gusts) and level with a period of 2.5
                 // seconds; with gusts 0.8 it moves from 0.2 to 1.0 times level.
                 return level * (1.0 - gusts + gusts * std::pow(std::sin(kPi * (t / 2.5 + off * 0.1)), 2));
               });
  }
}

void Water(Sound& s, double level, double bubbleRate) {
  // Two fixed beds on either side of the centre for the steady rush of the water.
  s.NoiseBed(0.3, 1.2, [](double) { return 900.0; }, [=](double) { return level * 0.4; });
  s.NoiseBed(0.7, 1.2, [](double) { return 1300.0; }, [=](double) { return level * 0.4; });
  Noise& r = s.Rng();
  double len = double(s.Frames()) / kRate;
  // Bubbles start from 0.02 seconds and stop 0.1 seconds before the end; each gap is 1 /
  // bubbleRate times a random 0.5 to 1.5, so bubbleRate 30 gives about 30 a second.
  for (double t = 0.02; t < len - 0.1; t += 1.0 / bubbleRate * r.Uniform(0.5, 1.5)) {
    double hz = r.Uniform(500, 1400);
    // Each bubble is a 50 ms chirp rising to 1.6 times its start pitch, with a 4 ms rise, at a
    // random place across the field.
    s.Tone(t, 0.05, hz, hz * 1.6, level * 0.35, r.Uniform(0.1, 0.9), 0, 0, 0, 0.004, 0.03);
  }
}

void Murmur(Sound& s, double level) {
  for (int who = 0; who < 4; ++who) {
    // Four speakers at pans 0.15, 0.38, 0.61 and 0.84, each at its own syllable rate from 3.0 to
    // 5.1 Hz, so their syllables do not line up.
    double pan = 0.15 + 0.23 * who, rate = 3.0 + who * 0.7, ph = who * 0.37;
    s.NoiseBed(pan, 0.5, [=](double t) { return 450 + 250 * std::sin(2 * kPi * (rate * 0.5 * t + ph)); },
               [=](double t) {
                 double syl = std::sin(2 * kPi * (rate * t + ph));
                 // The squared sine makes the level pulse between 0.3 and 1.0 times level, twice
                 // per cycle of rate.
                 return level * (0.3 + 0.7 * syl * syl);
               });
  }
}

void Birds(Sound& s, int count, double lowHz, double highHz, double amp) {
  Noise& r = s.Rng();
  double len = double(s.Frames()) / kRate;
  for (int i = 0; i < count; ++i) {
    // Calls start no later than 0.4 seconds before the end, so a call of up to four notes, 0.34
    // seconds, still fits.
    double at = r.Uniform(0.05, len - 0.4), pan = r.Uniform(0.1, 0.9), hz = r.Uniform(lowHz, highHz);
    // Two to four notes per call, as Uniform(0, 3) truncates to 0, 1 or 2.
    int notes = 2 + int(r.Uniform(0, 3));
    for (int k = 0; k < notes; ++k)
      s.Tone(at + k * 0.09, 0.07, hz, hz * r.Uniform(1.1, 1.4), amp, pan, 0, 0, 0, 0.005, 0.03);
  }
}

void Melody(Sound& s, const std::vector<int>& notes, double step, double at, double amp,
            double pan, double bright, double vibrato, double breath) {
  // A note of 0 is a rest: its step is skipped, but the following notes keep their places in time.
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes[i] > 0)
      s.Tone(at + double(i) * step, step * 0.95, NoteHz(notes[i]), NoteHz(notes[i]), amp, pan,
             bright, vibrato, breath, 0.03, step * 0.4);
}

// Each pluck rings for 2.5 steps, so successive notes overlap like a plucked string left to sound.
void Plucks(Sound& s, const std::vector<int>& notes, double step, double at, double amp,
            double pan) {
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes[i] > 0) s.Pluck(at + double(i) * step, NoteHz(notes[i]), step * 2.5, amp, pan);
}

// Every fourth hit, counting from the first, is the accent at the base pitch and full level; the
// others are 1.5 times higher and at 0.6 of the level.
void Drums(Sound& s, const std::vector<double>& hits, double hz, double amp, double pan) {
  for (size_t i = 0; i < hits.size(); ++i)
    s.Drum(hits[i], i % 4 == 0 ? hz : hz * 1.5, 0.35, i % 4 == 0 ? amp : amp * 0.6, pan);
}

// Beat(0.0, 0.25, 8) gives 0, 0.25, and so on to 1.75: eight evenly spaced times.
std::vector<double> Beat(double start, double step, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(start + step * i);
  return v;
}

// Each clink is a 0.35 second bell pitched 0.9 to 1.2 times hz, starting between 0.1 seconds and
// half a second before the end.
void Clinks(Sound& s, int count, double hz, double amp) {
  Noise& r = s.Rng();
  double len = double(s.Frames()) / kRate;
  for (int i = 0; i < count; ++i)
    s.Bell(r.Uniform(0.1, len - 0.5), hz * r.Uniform(0.9, 1.2), 0.35, amp, r.Uniform(0.2, 0.8));
}

// All shots start within the first spread seconds after 0.02; each is a bright crack and a duller
// low thump at the same moment.
void Volley(Sound& s, int shots, double spread, double amp) {
  Noise& r = s.Rng();
  for (int i = 0; i < shots; ++i) {
    double at = 0.02 + r.Uniform(0, spread);
    s.Burst(at, 0.12, r.Uniform(1500, 2600), 0.9, amp, r.Uniform(0.3, 0.7));
    s.Burst(at, 0.35, 300, 1.3, amp * 0.6, 0.5, 200);
  }
}

// ---- the sounds ----

struct Recipe {
  // Becomes the library entry name, with ".SCP" added when stereo and ".MCP" otherwise.
  const char* name;
  bool stereo;
  // The fixed length of the Sound; voices running past it are cut.
  double seconds;
  // The fraction of full scale that Finish gives the loudest value.
  double peak;
  // Draws all voices into the Sound; a captureless lambda converts to this plain function pointer,
  // which lets the table stay a constant array.
  void (*draw)(Sound&);
};

// Each entry is rendered, normalised and encoded in turn by GenerateSounds; names must be unique,
// as they become the entry names in the library.
const Recipe kRecipes[] = {
    {"windgust", true, 2.5, 0.55, [](Sound& s) { Wind(s, 250, 1000, 0.7, 1.0, 0.8); }},
    {"windws", true, 2.5, 0.5, [](Sound& s) {
       Wind(s, 250, 600, 0.9, 0.7, 0.4);
       // A swell that rises and falls once over the 2.5 seconds, on top of the wind.
       s.NoiseBed(0.5, 1.4, [](double t) { return 400 + 300 * std::sin(kPi * t / 2.5); },
                  [](double t) { return 0.9 * std::pow(std::sin(kPi * t / 2.5), 2); });
     }},
    {"country", true, 3.0, 0.45, [](Sound& s) {
       Wind(s, 250, 450, 0.9, 0.35, 0.3);
       Birds(s, 5, 2400, 3800, 0.35);
     }},
    {"windmt", true, 2.5, 0.5, [](Sound& s) { Wind(s, 700, 1300, 0.15, 0.5, 0.6); }},
    {"windj", true, 2.5, 0.45, [](Sound& s) {
       Wind(s, 300, 700, 0.8, 0.4, 0.3);
       // A narrow high band pulsing 18 times a second over the wind.
       s.NoiseBed(0.8, 0.2, [](double) { return 4200.0; },
                  [](double t) { return 0.25 * (0.5 + 0.5 * std::sin(2 * kPi * 18 * t)); });
       Birds(s, 2, 1200, 1800, 0.4);
     }},
    {"windonly", true, 2.5, 0.5, [](Sound& s) { Wind(s, 300, 550, 0.8, 0.8, 0.3); }},
    {"battle", true, 3.0, 0.7, [](Sound& s) {
       s.NoiseBed(0.5, 1.4, [](double) { return 120.0; }, [](double) { return 0.6; });
       s.Boom(0.2, 1.0, 0.8, 0.3, 0.4);
       s.Boom(1.4, 1.0, 0.6, 0.75, 0.4);
       Volley(s, 6, 2.4, 0.25);
     }},
    {"bagpipe", true, 3.0, 0.5, [](Sound& s) {
       // Two drones an octave apart, 110 and 220 Hz, running the whole sound under the melody.
       s.Tone(0.0, 3.0, NoteHz(45), NoteHz(45), 0.25, 0.4, 0.9, 0.0, 0.0, 0.1, 0.1);
       s.Tone(0.0, 3.0, NoteHz(57), NoteHz(57), 0.2, 0.6, 0.9, 0.0, 0.0, 0.1, 0.1);
       Melody(s, {69, 71, 73, 74, 76, 74, 73, 71, 69, 69, 73, 76}, 0.25, 0.0, 0.3, 0.5, 0.8, 0.004, 0.02);
     }},
    {"indian", true, 2.0, 0.6, [](Sound& s) {
       Drums(s, Beat(0.0, 0.25, 8), 70, 0.9, 0.45);
       s.Burst(0.5, 0.1, 3000, 0.8, 0.15, 0.7);
       s.Burst(1.5, 0.1, 3000, 0.8, 0.15, 0.7);
     }},
    {"menu", true, 3.0, 0.55, [](Sound& s) {
       Plucks(s, {62, 66, 69, 74, 69, 66, 62, 66, 69, 74, 78, 74}, 0.2, 0.0, 0.5, 0.35);
       // Zeros are rests, so the bass line plucks only on some of the steps of the melody above.
       Plucks(s, {38, 0, 0, 0, 45, 0, 0, 0, 43, 0, 45, 0}, 0.2, 0.0, 0.6, 0.65);
     }},
    {"end", true, 3.0, 0.55, [](Sound& s) {
       Melody(s, {72, 71, 69, 67, 65, 64, 62, 60}, 0.3, 0.0, 0.3, 0.5, 0.3, 0.003, 0.0);
       s.Tone(2.4, 0.6, NoteHz(48), NoteHz(48), 0.3, 0.4, 0.3, 0, 0, 0.02, 0.3);
       s.Bell(2.4, NoteHz(72), 0.6, 0.2, 0.6);
     }},
    {"rivermed", true, 2.5, 0.45, [](Sound& s) { Water(s, 1.0, 30); }},
    {"city", true, 3.0, 0.45, [](Sound& s) {
       Murmur(s, 0.6);
       // Bursts at 0.1, 0.45 and so on every 0.35 seconds up to 2.55: eight in all.
       for (double t = 0.1; t < 2.8; t += 0.35) s.Burst(t, 0.05, 1200, 0.6, 0.3, 0.8);
       s.Bell(1.0, 2200, 0.3, 0.2, 0.25);
     }},
    {"victory", true, 3.0, 0.6, [](Sound& s) {
       Melody(s, {60, 64, 67, 72, 0, 67, 72, 72}, 0.18, 0.0, 0.35, 0.5, 1.0, 0.004, 0.0);
       s.Tone(1.5, 1.4, NoteHz(72), NoteHz(72), 0.3, 0.4, 1.0, 0.004, 0, 0.02, 0.4);
       s.Tone(1.5, 1.4, NoteHz(64), NoteHz(64), 0.25, 0.6, 1.0, 0.004, 0, 0.02, 0.4);
       s.Tone(1.5, 1.4, NoteHz(55), NoteHz(55), 0.25, 0.5, 1.0, 0.004, 0, 0.02, 0.4);
     }},
    {"catwren", true, 2.0, 0.5, [](Sound& s) {
       for (int i = 0; i < 12; ++i) {
         double hz = 5200 - i * 180;
         // Twelve chirps 75 ms apart, each starting 180 Hz lower than the one before, from 5200 Hz
         // down to 3220 Hz.
         s.Tone(0.2 + i * 0.075, 0.05, hz, hz * 0.8, 0.5, 0.35, 0, 0, 0, 0.004, 0.02);
       }
       Wind(s, 300, 500, 0.9, 0.1, 0.2);
     }},
    {"frog1", true, 2.0, 0.55, [](Sound& s) {
       for (double at : {0.2, 0.5, 1.2}) {
         // Three croaks, each a run of seven narrow bursts 30 ms apart.
         for (int p = 0; p < 7; ++p) s.Burst(at + p * 0.03, 0.04, 320, 0.15, 0.5, 0.4);
       }
       Wind(s, 300, 500, 0.9, 0.08, 0.2);
     }},
    {"bear", true, 2.0, 0.6, [](Sound& s) {
       s.NoiseBed(0.5, 0.5, [](double t) { return 180 + 120 * std::sin(kPi * t / 2.0); },
                  [](double t) {
                    double swell = std::pow(std::sin(kPi * std::min(1.0, t / 1.6)), 2);
                    // The swell rises over the first 0.8 seconds and falls by 1.6, and a 27 Hz
                    // ripple gives the growl its roughness.
                    return swell * (0.6 + 0.4 * std::sin(2 * kPi * 27 * t));
                  });
       s.Voice(0.3, 1.2, 90, 70, 300, 600, 0.4, 0.5);
     }},
    {"hawk1", true, 2.0, 0.5, [](Sound& s) {
       s.Tone(0.2, 0.9, 3200, 2100, 0.5, 0.6, 0.3, 0.01, 0.1, 0.03, 0.3);
       Wind(s, 500, 900, 0.5, 0.15, 0.3);
     }},
    {"wolfhwl1", true, 3.0, 0.5, [](Sound& s) {
       s.Tone(0.1, 2.6, 380, 600, 0.4, 0.4, 0.25, 0.008, 0.05, 0.3, 0.8);
       s.Tone(1.4, 1.3, 600, 420, 0.3, 0.4, 0.25, 0.008, 0.05, 0.05, 0.8);
       Wind(s, 300, 500, 0.9, 0.1, 0.2);
     }},
    {"owl1", true, 2.5, 0.45, [](Sound& s) {
       for (double at : {0.2, 1.0, 1.3}) s.Tone(at, 0.25, 390, 370, 0.5, 0.35, 0, 0.0, 0.15, 0.05, 0.12);
       Wind(s, 300, 500, 0.9, 0.05, 0.2);
     }},
    {"dock", true, 3.0, 0.5, [](Sound& s) {
       Water(s, 0.6, 10);
       s.Voice(0.8, 0.6, 55, 65, 400, 900, 0.3, 0.3);
       s.Bell(2.0, 880, 0.9, 0.3, 0.7);
     }},
    {"farm", true, 3.0, 0.55, [](Sound& s) {
       s.Voice(0.3, 1.2, 120, 100, 500, 900, 0.6, 0.35);
       // Four short voices under 0.15 seconds, so, as in Voice, they never reach full level.
       for (double at : {1.7, 1.85, 2.0, 2.4}) s.Voice(at, 0.09, 450, 380, 1100, 2200, 0.35, 0.75);
       Wind(s, 250, 450, 0.9, 0.1, 0.2);
     }},
    {"mine", true, 2.0, 0.55, [](Sound& s) {
       for (double at : {0.15, 0.65, 1.15}) {
         s.Bell(at, 2600, 0.25, 0.5, 0.4);
         s.Burst(at, 0.08, 800, 0.7, 0.4, 0.4);
       }
       s.NoiseBed(0.6, 1.3, [](double) { return 150.0; }, [](double) { return 0.15; });
     }},
    {"sawmill", true, 2.5, 0.5, [](Sound& s) {
       for (double at : {0.05, 0.65, 1.25, 1.85}) {
         s.Voice(at, 0.5, 95, 110, 1500, 3200, 0.5, 0.45);
         s.Burst(at + 0.1, 0.4, 4000, 0.8, 0.15, 0.55);
       }
     }},
    {"commerce", true, 2.5, 0.5, [](Sound& s) {
       Murmur(s, 0.5);
       Clinks(s, 5, 3400, 0.25);
     }},
    {"fort", true, 2.0, 0.55, [](Sound& s) {
       // Eight strikes in two groups with the same rhythm one second apart.
       for (double at : {0.0, 0.25, 0.375, 0.5, 1.0, 1.25, 1.375, 1.5})
         s.Burst(at, 0.12, 1900, 0.9, 0.6, 0.5);
       Drums(s, {0.0, 1.0}, 60, 0.7, 0.5);
     }},
    {"tavern", true, 3.0, 0.5, [](Sound& s) {
       Murmur(s, 0.45);
       Melody(s, {74, 76, 78, 76, 74, 73, 71, 73, 74, 0, 69, 0}, 0.2, 0.2, 0.25, 0.7, 0.9, 0.006, 0.0);
       s.Bell(1.1, 1800, 0.3, 0.2, 0.3);
     }},
    {"church", true, 3.0, 0.55, [](Sound& s) {
       s.Bell(0.0, NoteHz(55), 1.45, 0.6, 0.5);
       s.Bell(1.5, NoteHz(52), 1.45, 0.6, 0.5);
       s.Echo(0.11, 0.25);
     }},
    {"euroacad", true, 3.0, 0.5, [](Sound& s) {
       Plucks(s, {67, 71, 74, 79, 74, 71, 69, 72, 76, 81, 76, 72, 67, 71, 74}, 0.18, 0.0, 0.4, 0.45);
     }},
    {"ind_ctr", true, 2.0, 0.55, [](Sound& s) {
       Drums(s, Beat(0.0, 0.25, 8), 75, 0.6, 0.4);
       // Voices alternate between 220 and 196 Hz every half second.
       for (int i = 0; i < 4; ++i) s.Voice(i * 0.5, 0.4, i % 2 ? 196 : 220, i % 2 ? 196 : 220, 700, 1150, 0.35, 0.6);
     }},
    {"inddock", true, 2.5, 0.5, [](Sound& s) {
       Water(s, 0.5, 8);
       for (double at : {0.3, 1.5}) s.Burst(at, 0.35, 1800, 1.0, 0.6, 0.6);
     }},
    {"indfarm", true, 2.0, 0.5, [](Sound& s) {
       // Beat gives exactly 0.0 and 1.0 for the first and fifth times, as 0.25 * 4 is exact in
       // binary, so those two strikes are the louder ones.
       for (double at : Beat(0.0, 0.25, 8)) s.Burst(at, 0.1, 5000, 0.7, at == 0.0 || at == 1.0 ? 0.5 : 0.3, 0.4);
       Wind(s, 250, 450, 0.9, 0.15, 0.2);
     }},
    {"indmine", true, 2.0, 0.5, [](Sound& s) {
       for (double at : {0.1, 0.55, 1.0, 1.45}) s.Burst(at, 0.07, 1400, 0.4, 0.6, 0.45);
       Wind(s, 250, 450, 0.9, 0.1, 0.2);
     }},
    {"indmill", true, 2.5, 0.5, [](Sound& s) {
       // A rumble whose centre frequency and level move together at 0.8 Hz.
       s.NoiseBed(0.5, 1.0, [](double t) { return 220 + 80 * std::sin(2 * kPi * 0.8 * t); },
                  [](double t) { return 0.5 + 0.5 * std::pow(std::sin(2 * kPi * 0.8 * t), 2); });
     }},
    {"indcomm", true, 2.5, 0.5, [](Sound& s) {
       Melody(s, {69, 72, 74, 76, 74, 72, 69, 67, 69, 0}, 0.25, 0.0, 0.35, 0.45, 0.05, 0.006, 0.08);
     }},
    {"indfort", true, 2.0, 0.6, [](Sound& s) {
       Drums(s, Beat(0.0, 0.125, 16), 58, 0.9, 0.5);
     }},
    {"ind_tav2", true, 2.5, 0.5, [](Sound& s) {
       for (double at : Beat(0.0, 0.3125, 8)) s.Burst(at, 0.09, 5000, 0.7, 0.35, 0.7);
       for (int i = 0; i < 3; ++i) s.Voice(0.2 + i * 0.75, 0.55, 247, 220, 650, 1100, 0.35, 0.35);
     }},
    {"ind_chur", true, 3.0, 0.45, [](Sound& s) {
       Melody(s, {64, 67, 69, 67, 64, 62, 64, 0}, 0.35, 0.0, 0.35, 0.5, 0.05, 0.006, 0.08);
       s.Echo(0.18, 0.3);
     }},
    {"ind_acad", true, 2.5, 0.5, [](Sound& s) {
       Drums(s, Beat(0.0, 0.625, 4), 80, 0.5, 0.35);
       Melody(s, {72, 0, 69, 72, 74, 0, 72, 69}, 0.3, 0.0, 0.3, 0.6, 0.05, 0.006, 0.08);
     }},
    {"explos1", true, 1.5, 0.85, [](Sound& s) { s.Boom(0.0, 1.4, 1.0, 0.5, 0.6); }},
    {"explos2", true, 1.8, 0.85, [](Sound& s) {
       s.Boom(0.0, 1.6, 1.0, 0.4, 0.8);
       s.Burst(0.05, 0.8, 600, 1.2, 0.4, 0.7);
     }},
    {"explos3", true, 1.2, 0.8, [](Sound& s) { s.Boom(0.0, 1.1, 0.9, 0.6, 1.0); }},
    {"explos4", true, 2.0, 0.85, [](Sound& s) {
       s.Boom(0.0, 1.2, 1.0, 0.5, 0.5);
       s.Boom(0.35, 1.5, 0.7, 0.55, 0.3);
     }},
    {"snort1", true, 0.8, 0.6, [](Sound& s) {
       s.NoiseBed(0.5, 0.6, [](double) { return 550.0; },
                  [](double t) {
                    // The breath swells and dies within the first half second; the rest of the 0.8
                    // seconds stays silent.
                    double env = t < 0.5 ? std::sin(kPi * t / 0.5) : 0.0;
                    return env * (0.6 + 0.4 * std::sin(2 * kPi * 32 * t));
                  });
     }},
    {"horse1", true, 2.0, 0.55, [](Sound& s) {
       // Four bars of three hoof strikes each.
       for (double bar : {0.0, 0.5, 1.0, 1.5})
         for (double at : {0.0, 0.12, 0.22}) s.Burst(bar + at, 0.06, 900, 0.5, 0.6, 0.5);
     }},
    {"horse2", true, 1.5, 0.55, [](Sound& s) {
       s.Tone(0.05, 1.2, 650, 900, 0.5, 0.5, 0.6, 0.06, 0.1, 0.05, 0.5);
     }},
    {"marching", false, 2.0, 0.6, [](Sound& s) {
       for (double at : Beat(0.0, 0.5, 4)) {
         // A low tread and a softer step a quarter second later, each with a crisp scuff on the
         // first; the sound is mono.
         s.Burst(at, 0.12, 250, 1.2, 0.8, 0.5, 200);
         s.Burst(at + 0.25, 0.1, 280, 1.2, 0.6, 0.5, 200);
         s.Burst(at, 0.1, 1900, 0.9, 0.3, 0.5);
       }
     }},
    {"canon1", false, 1.5, 0.85, [](Sound& s) { s.Boom(0.0, 1.3, 1.0, 0.5, 1.0); }},
    {"canon2", false, 1.8, 0.85, [](Sound& s) { s.Boom(0.0, 1.6, 1.0, 0.5, 0.7); }},
    {"grpfire1", false, 1.2, 0.8, [](Sound& s) { Volley(s, 6, 0.3, 0.6); }},
    {"grpfire2", false, 1.2, 0.8, [](Sound& s) { Volley(s, 8, 0.45, 0.55); }},
    {"grpfire3", false, 1.0, 0.8, [](Sound& s) { Volley(s, 4, 0.2, 0.7); }},
    {"gethit1a", false, 0.6, 0.7, [](Sound& s) {
       s.Drum(0.0, 70, 0.2, 0.8, 0.5);
       s.Voice(0.05, 0.25, 160, 130, 600, 1100, 0.5, 0.5);
     }},
    {"gethit2a", false, 0.6, 0.7, [](Sound& s) {
       s.Burst(0.0, 0.1, 400, 1.0, 0.7, 0.5, 300);
       s.Voice(0.04, 0.3, 190, 140, 700, 1200, 0.5, 0.5);
     }},
    {"gethit3a", false, 0.7, 0.7, [](Sound& s) {
       s.Drum(0.0, 60, 0.25, 0.8, 0.5);
       s.Voice(0.06, 0.35, 140, 110, 550, 950, 0.5, 0.5);
     }},
    {"die1a", false, 1.2, 0.65, [](Sound& s) { s.Voice(0.0, 1.1, 180, 85, 650, 1050, 0.6, 0.5); }},
    {"die2a", false, 1.3, 0.65, [](Sound& s) {
       s.Voice(0.0, 0.4, 220, 200, 700, 1200, 0.5, 0.5);
       s.Voice(0.35, 0.9, 170, 80, 550, 900, 0.5, 0.5);
     }},
    {"birdfly", false, 1.0, 0.6, [](Sound& s) {
       for (int i = 0; i < 7; ++i) s.Burst(i * 0.09, 0.07, 700, 1.0, 0.6 * (1.0 - i * 0.1), 0.5);
       s.Tone(0.7, 0.08, 3000, 3600, 0.3, 0.5, 0, 0, 0, 0.005, 0.03);
     }},
};

// Appends silent frames until both running values of the encoded sound are back at 0.
bool PadToZero(std::vector<int16_t>* samples, bool stereo) {
  // The delta codes are per channel, so the padding is added in whole frames of one or two values.
  int channels = stereo ? 2 : 1;
  // Each attempt encodes and decodes the whole sound again, so every check is on the exact codes
  // that would be stored.
  for (int pad = 0; pad <= kMaxPadFrames; ++pad) {
    std::vector<int16_t> last;
    // The encoding follows the recipe's channel count, the same as GenerateSounds stores it.
    DeltaDecode(stereo ? DeltaEncodeStereo(*samples) : DeltaEncodeMono(*samples), channels, &last);
    // Succeeds as soon as every value DeltaDecode reports in last is 0; an unpadded sound that
    // already meets this gets no silence.
    if (std::all_of(last.begin(), last.end(), [](int16_t v) { return v == 0; })) return true;
    // Adds four silent frames per attempt; the pad += 3 with the loop's ++pad counts those four
    // frames.
    samples->insert(samples->end(), size_t(channels) * 4, int16_t(0));
    pad += 3;
  }
  return false;
}

// The string's characters as bytes, without a terminating zero.
std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }
}  // namespace

// HMIDRV.386 gets the driver text; any other name gets the card-detection text.
std::vector<uint8_t> DriverMarkerFile(const std::string& name) {
  if (name == "HMIDRV.386")
    return TextBytes("Tarvelon sound driver file: the sound layer looks for this file to "
                     "start its driver.\n");
  return TextBytes("Tarvelon card detection file: the setup program looks for this file "
                   "to detect sound cards.\n");
}

// Renders every recipe, stores each as a delta-coded library entry and writes the two marker
// files; one failing sound records an error without stopping the rest.
bool GenerateSounds(GenContext& ctx) {
  WadWriter& lib = ctx.Library(kLibrary);
  for (const Recipe& r : kRecipes) {
    // A fresh Sound per recipe, seeded from its name, so a recipe's random choices do not depend
    // on the recipes before it.
    Sound s(r.seconds, Seed(r.name));
    r.draw(s);
    // Normalising happens before padding, so the appended silence does not change the scale.
    std::vector<int16_t> samples = s.Finish(r.peak, r.stereo);
    // Sounds whose codes cannot be brought back to 0 within the padding limit are left out of the
    // library, and the run is marked as failed.
    if (!PadToZero(&samples, r.stereo)) {
      ctx.Error(std::string("sound ") + r.name + " does not end at silence");
      continue;
    }
    // The padded samples are encoded once more for storage; PadToZero kept only its check results.
    std::vector<uint8_t> codes = r.stereo ? DeltaEncodeStereo(samples) : DeltaEncodeMono(samples);
    // The return value of Add is not checked here; only errors recorded in ctx decide the result.
    lib.Add(std::string(r.name) + (r.stereo ? ".SCP" : ".MCP"), codes);
  }
  // The two marker files go into the game directory as loose files, not into the library.
  for (const char* name : {"HMIDRV.386", "HMIDET.386"}) ctx.Loose(name, DriverMarkerFile(name));
  return !ctx.Failed();
}
