// Sounds and music, synthesised here: oscillators, envelopes, a plucked
// string, a music box, a flute, string pads, soft percussion, filters and a
// small reverb. Effects are written as 16-bit WAV or Ogg Vorbis, music as Ogg.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gen.h"

namespace gen {

namespace {
// Builds each sound as a mono float buffer: small voice functions make single notes, knocks or
// noise bursts, addAt layers them, and reverb adds the room. Voices shared by effects and music
// take the sample rate as a parameter, while the effect-only ones are tied to SR. addSounds and
// addMusic render nothing themselves; they hand tasks to addTask. An effect task runs its recipe,
// then normalise, then saves at SR. A music task composes from the track's seed, mixes into left,
// right and a reverb send at MSR, folds the tail into a loop, levels it and calls saveOGG. Noise
// and melodies come from fixed seeds.
const int SR = 22050;   // effects
const int MSR = 44100;  // music
using Buf = std::vector<float>;

// MIDI note number to frequency, with note 69 at 440 Hz and 12 notes to a doubling: 81 gives 880
// Hz, 60 about 261.6 Hz. Fractions work too, since the argument is a double.
double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Noise {
    // The state wraps modulo 2^32 and is reread as a signed number, so next() spans -1 to 1. One
    // seed gives one sequence: changing a seed, or how many samples are drawn, changes the sound.
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    float next() { s = s * 1664525u + 1013904223u; return float(int32_t(s)) / 2147483648.0f; }
};

// One-pole filters.
struct LowPass {
    // The share of the remaining distance that y covers per sample; 300 Hz at 22050 gives about
    // 0.082. y carries over between calls, so each signal needs an instance of its own.
    double a, y = 0;
    LowPass(double hz, int rate) : a(1 - std::exp(-2 * M_PI * hz / rate)) {}
    float run(float x) { y += a * (x - y); return float(y); }
};
struct HighPass {
    LowPass lp;
    HighPass(double hz, int rate) : lp(hz, rate) {}
    // Subtracts the low-passed signal, so whatever lp follows slowly, such as a constant offset,
    // drains out of the result.
    float run(float x) { return x - lp.run(x); }
};

// State-variable filter (trapezoidal): resonant low/band/high pass whose
// cutoff may move every sample without zipper noise.
struct SVF {
    // ic1 and ic2 are the filter's memory from sample to sample. lp, bp and hp are just the
    // outputs of the latest run(), so read them before the next call.
    double ic1 = 0, ic2 = 0, lp = 0, bp = 0, hp = 0;
    void run(double x, double hz, double q, int rate) {
        // The cutoff is held below 0.45 of the rate because tan() shoots to infinity at half of
        // it. k is the damping: a higher q rings longer, and it raises the band-pass gain at the
        // centre, which equals q.
        double g = std::tan(M_PI * std::min(hz, 0.45 * rate) / rate), k = 1 / q;
        double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Band-limited steps (polyBLEP) keep saw and square waves free of aliasing.
double blep(double p, double dt) {
    // p is the phase in 0..1 and dt the phase step per sample. Only the sample just after a wrap
    // and the one just before it are corrected. At p = 0 this gives -1, which puts saw() at 0,
    // halfway through its jump.
    if (p < dt) { p /= dt; return p + p - p * p - 1; }
    if (p > 1 - dt) { p = (p - 1) / dt; return p * p + p + p + 1; }
    return 0;
}
double saw(double p, double dt) { return 2 * p - 1 - blep(p, dt); }
double square(double p, double dt) {
    // q is the phase moved half a cycle, so the falling edge at p = 0.5 becomes a wrap of q. Its
    // correction is subtracted because that edge goes down while the one at p = 0 goes up.
    double q = p + 0.5 - std::floor(p + 0.5);
    return (p < 0.5 ? 1 : -1) + blep(p, dt) - blep(q, dt);
}

// Raised-cosine ramps at both ends: no voice starts or stops on a jump.
void fadeEnds(Buf& b, double attack, double release, int rate) {
    // Each ramp is held to half the buffer, so the two can't overlap in a very short sound. An
    // empty buffer or a zero-length ramp skips the loops, and with them the division by a or r.
    size_t a = std::min(b.size() / 2, size_t(attack * rate)), r = std::min(b.size() / 2, size_t(release * rate));
    for (size_t i = 0; i < a; i++) b[i] *= float(0.5 - 0.5 * std::cos(M_PI * double(i) / double(a)));
    for (size_t i = 0; i < r; i++) b[b.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(M_PI * double(i) / double(r)));
}

// Adds a voice into buf at time t (seconds).
void addAt(Buf& buf, double t, const Buf& v, float gain, int rate) {
    // The start is cut to a whole sample: 0.04 s at 22050 is sample 882. The buffer grows with
    // silence when the voice runs past its end, so recipes may start from an empty Buf. t must not
    // be negative.
    size_t o = size_t(t * rate);
    if (buf.size() < o + v.size()) buf.resize(o + v.size(), 0);
    for (size_t i = 0; i < v.size(); i++) buf[o + i] += v[i] * gain;
}

// Decaying sine partials {ratio, level, decay per second}; partials past the
// Nyquist limit are left out rather than folded back.
Buf partials(double hz, double dur, int rate, std::initializer_list<std::array<double, 3>> parts, double attack = 0.002) {
    Buf b(size_t(dur * rate), 0);
    for (auto& p : parts) {
        double f = hz * p[0];
        // The limit is 9261 Hz at SR. A bell on note 84 (1046.5 Hz) loses its 8.93 partial, which
        // would lie near 9345 Hz.
        if (f >= 0.42 * rate) continue;
        // s and c are a sine and cosine pair turned by the angle w per sample, which saves a sin()
        // call each time. Starting at s = 0 makes every partial begin on a zero crossing.
        double w = 2 * M_PI * f / rate, cw = std::cos(w), sw = std::sin(w), s = 0, c = 1, env = p[1];
        double mul = std::exp(-p[2] / rate);
        for (float& x : b) {
            x += float(s * env);
            // The new sine has to wait in ns, because the cosine update on the next line still
            // needs the old s.
            double ns = s * cw + c * sw;
            c = c * cw - s * sw;
            s = ns;
            env *= mul;
        }
    }
    fadeEnds(b, attack, std::min(0.03, dur / 4), rate);
    return b;
}

Buf bell(double hz, double dur, int rate, double bright = 1.0) {
    // Decay is tied to the length: the fundamental falls to e^-3, about 5 %, by the end whatever
    // dur is. The upper partials fade 2.2 to 5 times faster, and bright scales only them.
    double d = 3.0 / dur;
    return partials(hz, dur, rate, {{1, 0.5, d}, {2.76, 0.25 * bright, 2.2 * d}, {5.4, 0.12 * bright, 3.5 * d}, {8.93, 0.06 * bright, 5 * d}});
}

// A music-box tine: a pure fundamental, a faint octave and the bright,
// quickly fading second bending mode of a clamped bar.
Buf musicBox(double hz, double dur, int rate) {
    // The decay rates are per second and ignore dur, unlike bell(), so a longer dur just lets the
    // tine ring on.
    return partials(hz, dur, rate, {{1, 0.5, 1.6}, {2, 0.08, 3.5}, {3, 0.03, 6}, {6.27, 0.12, 22}}, 0.001);
}

// A plucked string built from harmonics: the higher ones die sooner, as on a
// real string, and nothing reaches the top of the band.
Buf pluck(double hz, double dur, int rate, double bright = 1.0, double sustain = 1.0) {
    Buf b(size_t(dur * rate), 0);
    // bright sets how many harmonics sound. At 0.5 the ceiling is 4250 Hz, so note 79 (784 Hz)
    // gets five; low notes run into the limit of 24 instead.
    double top = std::min(0.42 * rate, 2500 + 3500 * bright);
    for (int k = 1; k <= 24 && k * hz < top; k++) {
        // The sine term acts like a string plucked at 22 % of its length: harmonics with a node
        // near that point come out weak, and k = 9 nearly vanishes.
        double amp = std::fabs(std::sin(M_PI * k * 0.22)) / std::pow(k, 1.25);
        // Loss grows with the square of k: at 220 Hz with bright and sustain at 1, the fundamental
        // decays at 2.4 per second and the fourth harmonic at 15.9. Higher strings die sooner, and
        // sustain divides the whole rate.
        double dec = (1.5 + 0.9 * k * k / bright) * std::sqrt(hz / 220) / sustain;
        // Harmonics are stretched slightly sharp, by up to 11.5 % at k = 24. The loop tests the
        // unstretched k * hz, but even 0.42 * 1.115 of the rate stays under half of it.
        double w = 2 * M_PI * hz * k * (1 + 0.0002 * k * k) / rate, cw = std::cos(w), sw = std::sin(w);
        double s = 0, c = 1, env = amp, mul = std::exp(-dec / rate);
        for (float& x : b) {
            x += float(s * env * 0.5);
            double ns = s * cw + c * sw;
            c = c * cw - s * sw;
            s = ns;
            env *= mul;
        }
    }
    fadeEnds(b, 0.0015, std::min(0.05, dur / 4), rate);
    return b;
}

Buf flute(double hz, double dur, int rate, uint32_t seed) {
    Buf b(size_t(dur * rate));
    Noise nz(seed);
    SVF breath;
    double ph = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        // Rises over 50 ms while the second factor sinks from 1 to 0.85, so a note speaks a little
        // louder than it holds.
        double env = std::min(1.0, t / 0.05) * (0.85 + 0.15 * std::exp(-t * 6));
        double vib = 1 + 0.005 * std::sin(2 * M_PI * 5.2 * t) * std::min(1.0, t / 0.35);
        // The phase is summed from the momentary frequency. Computing it as frequency times t
        // would make the vibrato's pitch swings grow as the note goes on.
        ph += hz * vib / rate;
        double p = 2 * M_PI * ph;
        double v = std::sin(p) + 0.18 * std::sin(2 * p) + 0.05 * std::sin(3 * p);
        breath.run(nz.next(), hz * 2, 2, rate);
        // Breath noise starts at 0.30 of the band-pass and drops to about 0.05 within a tenth of a
        // second, which gives the note its puffed onset.
        double chiff = std::exp(-t * 40);
        b[i] = float((v * 0.4 + breath.bp * (0.05 + 0.25 * chiff)) * env);
    }
    fadeEnds(b, 0.01, std::min(0.09, dur / 3), rate);
    return b;
}

// Strings: pairs of detuned band-limited saws under a soft low-pass, slow
// swell in and out.
Buf strings(const std::vector<double>& notes, double dur, int rate, double cutoff) {
    Buf b(size_t(dur * rate));
    std::vector<double> ph(notes.size() * 2, 0);
    // Spreads the starting phases (0, 0.37, 0.74, 0.11 and so on). If all saws began at 0 their
    // jumps would line up and add into one peak at the start.
    for (size_t n = 0; n < ph.size(); n++) ph[n] = 0.37 * double(n) - std::floor(0.37 * double(n));
    SVF f1, f2;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate, v = 0;
        double vib = 1 + 0.0025 * std::sin(2 * M_PI * 4.7 * t);
        for (size_t n = 0; n < notes.size(); n++)
            for (int d = 0; d < 2; d++) {
                double& p = ph[n * 2 + size_t(d)];
                // notes holds MIDI numbers, not hertz. The two saws sit 0.3 % either side of the
                // pitch, so a 220 Hz note beats about 1.3 times a second. The vibrato is common to
                // all voices.
                double dt = noteHz(notes[n]) * vib * (d ? 1.003 : 0.997) / rate;
                p += dt;
                p -= std::floor(p);
                v += saw(p, dt);
            }
        // Two filters in series give a steeper slope than one. The 0.06 keeps a chord in range:
        // three notes of two saws sum to at most about 0.36.
        f1.run(v * 0.06, cutoff, 0.6, rate);
        f2.run(f1.lp, cutoff * 1.5, 0.6, rate);
        b[i] = float(f2.lp);
    }
    fadeEnds(b, std::min(0.45, dur / 3), std::min(0.6, dur / 3), rate);
    return b;
}

Buf kick(int rate) {
    Buf b(size_t(0.25 * rate));
    double ph = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        // The pitch drops from 120 Hz towards 50 Hz; the fast fall is heard as the beater's hit.
        // Phase is accumulated for the same reason as in flute().
        ph += (50 + 70 * std::exp(-t * 35)) / rate;
        b[i] = float(std::sin(2 * M_PI * ph) * std::exp(-t * 16) * 0.8);
    }
    fadeEnds(b, 0.001, 0.03, rate);
    return b;
}

// Band-passed noise burst: shaker (high centre) or rim tick (low centre).
Buf shaker(int rate, uint32_t seed, double len, double centre, double q) {
    Buf b(size_t(len * rate));
    Noise nz(seed);
    SVF f;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        f.run(nz.next(), centre, q, rate);
        // Dividing by len fits the decay to the burst: it is down to e^-5, under 1 %, at the end
        // for any length.
        b[i] = float(f.bp * std::exp(-t * 5 / len) * 0.5);
    }
    fadeEnds(b, 0.003, len / 4, rate);
    return b;
}

// Schroeder reverb with damped combs (darker, less metallic tail).
Buf reverb(const Buf& in, int rate, double mix, double spread = 0) {
    const double combs[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    // The result is exactly as long as the input, so a tail past the end is lost. Callers that
    // want to hear it append silence first.
    Buf out(in.size(), 0);
    for (double c : combs) {
        // Each comb is a ring buffer: slot i % d holds what was written d samples ago and is read
        // before being overwritten. spread lengthens the delays, so a second call with another
        // spread gives a different echo pattern from the same input.
        size_t d = size_t((c + spread) * rate);
        std::vector<float> line(d, 0);
        double damp = 0;
        for (size_t i = 0; i < in.size(); i++) {
            float y = line[i % d];
            // The low-pass sits inside the feedback, so each pass round the loop loses more
            // treble. The feedback factor of 0.8 must stay below 1 or the tail would grow instead
            // of dying.
            damp += 0.45 * (y - damp);
            line[i % d] = in[i] + float(damp) * 0.8f;
            out[i] += y * 0.25f;
        }
    }
    // Two much shorter feedback stages run one after the other over the summed combs and multiply
    // the echoes, blurring separate repeats into a smooth tail.
    for (double a : {0.005, 0.0017}) {
        size_t d = size_t((a + spread * 0.1) * rate);
        std::vector<float> line(d, 0);
        for (size_t i = 0; i < out.size(); i++) {
            float buf = line[i % d];
            float y = -out[i] * 0.7f + buf;
            line[i % d] = out[i] + buf * 0.7f;
            out[i] = y;
        }
    }
    Buf r(in.size());
    for (size_t i = 0; i < in.size(); i++) r[i] = float(in[i] * (1 - mix) + out[i] * mix);
    return r;
}

// Effects are levelled by their loudest 30 ms (how loud they feel), measured
// with the lows discounted as the ear does, capped by the peak; level scales
// that (the scripts' volumes do the rest).
void normalise(Buf& b, float level, double cap) {
    // The tiny floors here and on loud keep the gain finite when the buffer is silent.
    float m = 1e-6f;
    for (float v : b) m = std::max(m, std::fabs(v));
    size_t w = size_t(0.03 * SR);
    double loud = 1e-6, sum = 0;
    HighPass ear(300, SR);
    Buf e(b.size());
    for (size_t i = 0; i < b.size(); i++) e[i] = ear.run(b[i]);
    // sum is a running total of squares over the last w samples (661 at SR). Until the window is
    // full it is divided by the samples seen so far, so sounds shorter than 30 ms are measured
    // too. Rounding can leave sum slightly below zero, hence the clamp before the root.
    for (size_t i = 0; i < b.size(); i++) {
        sum += double(e[i]) * e[i];
        if (i >= w) sum -= double(e[i - w]) * e[i - w];
        loud = std::max(loud, std::sqrt(std::max(0.0, sum) / double(std::min(i + 1, w))));
    }
    // The smaller gain wins. At level 0.85 the target is 0.255: a loudness of 0.1 asks for 2.55,
    // but with a peak of 0.5 and a cap of 0.9 only 1.8 is applied.
    double g = std::min(cap / m, level * 0.3 / loud);
    for (float& v : b) v = float(v * g);
    // Takes out any constant offset. The filter can leave the last samples away from zero, so the
    // ends are faded again after it.
    HighPass dc(20, SR);
    for (float& v : b) v = dc.run(v);
    fadeEnds(b, 0.001, std::min(0.01, double(b.size()) / SR / 4), SR);
}

// Noise through a resonant band-pass sweeping from f0 to f1.
Buf sweepNoise(double dur, double f0, double f1, uint32_t seed, double attack = 0.3, double q = 1.2) {
    Buf b(size_t(dur * SR));
    Noise nz(seed);
    SVF f;
    for (size_t i = 0; i < b.size(); i++) {
        double k = double(i) / double(b.size());
        // The centre moves by equal ratios, which the ear hears as an even glide: from 600 to 2800
        // Hz it is at about 1296 Hz halfway, not 1700.
        f.run(nz.next(), f0 * std::pow(f1 / f0, k), q, SR);
        // attack is a fraction of the duration, not seconds: 0.45 of a 0.2 s sweep is 90 ms. The
        // envelope starts at zero and falls towards it at the end, so no fadeEnds is needed here.
        double env = std::sin(M_PI * 0.5 * std::min(1.0, k / attack)) * std::pow(1 - k, 1.5);
        b[i] = float(f.bp * env);
    }
    return b;
}

// A gliding oscillator: 0 sine, 1 saw, 2 square (saw and square band-limited).
Buf tone(double dur, double f0, double f1, double decay, int shape) {
    Buf b(size_t(dur * SR));
    double ph = 0;
    for (size_t i = 0; i < b.size(); i++) {
        // dt is the phase step for the current frequency and also the width of the edge
        // correction, so saw() and square() must get this same value as the pitch glides.
        double t = double(i) / SR, dt = (f0 + (f1 - f0) * t / dur) / SR;
        ph += dt;
        ph -= std::floor(ph);
        double v = shape == 0 ? std::sin(2 * M_PI * ph) : shape == 1 ? saw(ph, dt) : square(ph, dt);
        b[i] = float(v * std::exp(-t * decay));
    }
    fadeEnds(b, 0.002, std::min(0.02, dur / 4), SR);
    return b;
}

// A short resonant knock: a struck mode ringing at hz.
Buf knock(double hz, double dur, double q, uint32_t seed) {
    Buf b(size_t(dur * SR));
    Noise nz(seed);
    SVF f;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / SR;
        // Noise feeds the filter only for the first 2 ms, fading out; everything after is the
        // filter's own ringing. It decays with a time constant of q / (pi * hz), about 2.2 ms for
        // 1700 Hz at q 12, so q sets how long the knock sounds.
        double exc = t < 0.002 ? nz.next() * (1 - t / 0.002) : 0;
        f.run(exc, hz, q, SR);
        b[i] = float(f.bp);
    }
    fadeEnds(b, 0.0005, std::min(0.02, dur / 4), SR);
    return b;
}

void effect(const std::string& name, bool ogg, std::function<Buf()> fn, float level = 0.85f) {
    // The closure copies name, fn and the settings, so the task holds nothing of this call's
    // locals. Recipes passed as fn need to capture by value for the same reason.
    addTask("sound " + name, [=] {
        Buf b = fn();
        // Vorbis overshoots the peak a little: its effects keep more headroom.
        normalise(b, level, ogg ? 0.8 : 0.9);
        // The mono buffer goes to both channels. The stream serial is computed from the name's
        // length, so it is the same on each run.
        if (ogg) saveOGG("data/sound/" + name + ".ogg", b, b, SR, 0.5f, 0x51000000u + uint32_t(name.size()));
        else saveWAV("data/sound/" + name + ".wav", b, SR);
    });
}

Buf arpeggio(const std::vector<int>& notes, double step, double len, double bright, bool reverbOn) {
    Buf b;
    for (size_t i = 0; i < notes.size(); i++) addAt(b, i * step, bell(noteHz(notes[i]), len, SR, bright), 0.5f, SR);
    // Room for the reverb tail. Five notes 0.07 s apart and 0.6 s long end at 0.88 s, and this
    // extends the buffer to 1.18 s.
    if (reverbOn) b.resize(b.size() + size_t(0.3 * SR), 0);
    return reverbOn ? reverb(b, SR, 0.3) : b;
}

// Brass: two detuned band-limited saws whose low-pass opens on the attack.
Buf brass(double hz, double dur) {
    Buf b(size_t(dur * SR));
    double p1 = 0, p2 = 0.3;
    SVF f;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / SR, d1 = hz * 1.002 / SR, d2 = hz * 0.998 / SR;
        p1 += d1; p1 -= std::floor(p1);
        p2 += d2; p2 -= std::floor(p2);
        // The cutoff follows the pitch: it opens from 1.5 times hz to about 5.2 times in 40 ms,
        // then settles towards 3.9 times. High and low notes thus keep the same colour.
        double cut = hz * (1.5 + 4 * std::min(1.0, t / 0.04) * (0.6 + 0.4 * std::exp(-t * 5)));
        f.run(saw(p1, d1) + saw(p2, d2), cut, 0.8, SR);
        b[i] = float(f.lp * 0.4);
    }
    fadeEnds(b, 0.015, std::min(0.12, dur / 3), SR);
    return b;
}

// A heroic flourish: a quick rising call to a held major chord, a timpani
// roll underneath and a sparkle on top.
Buf fanfare(int root) {
    Buf b;
    // Semitones from the root: the fifth below, root, third and fifth. With root 60 the call is
    // 55, 60, 64, 67, and the chord enters at 0.36 s, one step after the last call note.
    const int seq[4] = {-5, 0, 4, 7};
    for (int i = 0; i < 4; i++) addAt(b, i * 0.09, brass(noteHz(root + seq[i]), 0.14), 0.5f, SR);
    for (int n : {0, 4, 7, 12}) addAt(b, 0.36, brass(noteHz(root + n), 0.75), 0.3f, SR);
    for (int i = 0; i < 4; i++) addAt(b, i * 0.09, partials(noteHz(root - 24), 0.3, SR, {{1, 0.5, 9}, {1.5, 0.2, 14}, {2, 0.15, 18}}), 0.3f, SR);
    addAt(b, 0.36, partials(noteHz(root - 17), 0.8, SR, {{1, 0.6, 4}, {1.5, 0.2, 7}, {2, 0.2, 9}}), 0.5f, SR);
    addAt(b, 0.38, bell(noteHz(root + 24), 0.6, SR, 0.6), 0.15f, SR);
    addAt(b, 0.45, bell(noteHz(root + 31), 0.5, SR, 0.6), 0.1f, SR);
    b.resize(b.size() + size_t(0.25 * SR), 0);
    return reverb(b, SR, 0.3);
}

// Glass: a crack of noise and a few high inharmonic modes ringing briefly.
Buf glass(uint32_t seed, double pitch) {
    Buf b = sweepNoise(0.05, 7000, 3000, seed, 0.02, 0.8);
    Rng r(seed);
    // The four modes lie near 1, 1.61, 2.22 and 2.83 times pitch, each shifted up a little at
    // random so they don't form a chord. Their high q makes them ring, while the splinters in the
    // next loop are short and dull.
    for (int i = 0; i < 4; i++) addAt(b, r.range(0, 0.01), knock(pitch * (1 + i * 0.61 + r.range(0, 0.1)), 0.3, 60 + 20 * i, seed + uint32_t(i)), 0.7f, SR);
    for (int i = 0; i < 3; i++) addAt(b, 0.02 + r.range(0, 0.06), knock(r.range(3000, 6000), 0.06, 15, seed * 7 + uint32_t(i)), 0.4f, SR);
    return b;
}
}  // namespace

// Queues one task per effect. The loop recipes copy i and the note tables into their closures,
// because both are gone once this function returns.
void addSounds() {
    // Destruction chimes: one pentatonic chord tone each, a fifth above.
    const int chime[4] = {76, 79, 81, 84};
    for (int i = 0; i < 4; i++)
        effect(std::string("item_destroy_") + char('a' + i), false, [i, chime] {
            Buf b = bell(noteHz(chime[i]), 0.55, SR, 0.7);
            addAt(b, 0.04, bell(noteHz(chime[i] + 7), 0.45, SR, 0.4), 0.5f, SR);
            addAt(b, 0.0, partials(noteHz(chime[i] + 24), 0.15, SR, {{1, 0.3, 30}}), 0.5f, SR);
            b.resize(b.size() + size_t(0.1 * SR), 0);
            return reverb(b, SR, 0.2);
        });
    for (int i = 0; i < 3; i++)
        effect(std::string("billet_destroy_") + char('a' + i), false, [i] { return glass(uint32_t(10 + i), 1800 + 260 * i); }, 0.7f);
    effect("item_click", false, [] {
        Buf b = knock(1700, 0.05, 12, 3);
        addAt(b, 0, knock(3900, 0.03, 8, 4), 0.4f, SR);
        return b;
    }, 0.6f);
    effect("item_move", false, [] {
        Buf b = sweepNoise(0.2, 600, 2800, 4, 0.45, 1.5);
        addAt(b, 0.0, sweepNoise(0.2, 1400, 5000, 5, 0.5, 2), 0.4f, SR);
        return b;
    }, 0.6f);
    effect("move_wrong", false, [] {
        Buf b = tone(0.16, 170, 110, 18, 0);
        addAt(b, 0.1, tone(0.16, 140, 90, 20, 0), 0.8f, SR);
        addAt(b, 0.0, knock(320, 0.08, 4, 6), 0.5f, SR);
        addAt(b, 0.1, knock(260, 0.08, 4, 7), 0.4f, SR);
        return b;
    }, 0.6f);
    effect("item_fall", false, [] {
        Buf b = knock(620, 0.06, 6, 8);
        addAt(b, 0, tone(0.05, 420, 300, 60, 0), 0.5f, SR);
        return b;
    }, 0.5f);
    effect("bonus_x2", true, [] { return arpeggio({72, 76, 79, 84, 88}, 0.07, 0.6, 0.8, true); });
    effect("bonus_double_kill", true, [] {
        Buf b = sweepNoise(1.0, 80, 300, 21, 0.05, 0.9);
        addAt(b, 0, tone(0.9, 60, 38, 3.5, 0), 0.9f, SR);
        // Asks for the arpeggio dry, since the reverb on the return line covers the whole mix;
        // otherwise the bells would be reverberated twice.
        addAt(b, 0.08, arpeggio({60, 67}, 0.12, 0.7, 0.5, false), 0.25f, SR);
        return reverb(b, SR, 0.2);
    });
    effect("bonus_power_of_one", true, [] {
        Buf b = tone(0.7, 220, 880, 2.5, 1);
        SVF f;
        // Filters the saw in place while the cutoff opens from 600 to 3100 Hz, so it brightens as
        // it climbs. The fade is repeated afterwards because the filter's lag shifts the already
        // faded ends.
        for (size_t i = 0; i < b.size(); i++) { f.run(b[i], 600 + 2500 * double(i) / double(b.size()), 0.9, SR); b[i] = float(f.lp); }
        fadeEnds(b, 0.05, 0.1, SR);
        addAt(b, 0.55, bell(noteHz(88), 0.8, SR, 0.7), 0.8f, SR);
        addAt(b, 0.62, bell(noteHz(95), 0.6, SR, 0.5), 0.4f, SR);
        return reverb(b, SR, 0.3);
    });
    effect("bonus_lightning", false, [] {
        Buf b = sweepNoise(0.5, 5000, 500, 31, 0.01, 0.9);
        Buf z = tone(0.35, 1600, 150, 7, 2);
        SVF f;
        for (float& x : z) { f.run(x, 3000, 0.7, SR); x = float(f.lp); }
        addAt(b, 0, z, 0.25f, SR);
        addAt(b, 0.02, tone(0.4, 70, 45, 7, 0), 0.6f, SR);
        return b;
    });
    effect("bonus_ice", false, [] { return arpeggio({91, 86, 95, 88, 98, 93}, 0.045, 0.5, 0.9, true); });
    effect("bonus_blackhole", true, [] {
        Buf b(size_t(1.0 * SR));
        double ph = 0;
        for (size_t i = 0; i < b.size(); i++) {
            double t = double(i) / SR;
            ph += (600 * std::exp(-t * 2.5) * (1 + 0.1 * std::sin(2 * M_PI * 9 * t))) / SR;
            // t doubles as progress only because this buffer lasts exactly one second. In a longer
            // one, 1 - t would pass zero and the sound would swell again, inverted.
            b[i] = float(std::sin(2 * M_PI * ph) * (1 - t));
        }
        fadeEnds(b, 0.05, 0.1, SR);
        addAt(b, 0, sweepNoise(1.0, 3000, 200, 41), 0.5f, SR);
        b.resize(b.size() + size_t(0.2 * SR), 0);
        return reverb(b, SR, 0.35);
    });
    // A roll of dice: quick plucks on random pentatonic notes, then a chime.
    effect("bonus_random", false, [] {
        Buf b;
        Rng r(91);
        const int penta[5] = {0, 2, 4, 7, 9};
        for (int i = 0; i < 7; i++) addAt(b, i * 0.045, pluck(noteHz(79 + penta[r.below(5)] + 12 * r.below(2)), 0.2, SR, 1.2, 0.5), 0.5f, SR);
        addAt(b, 0.33, bell(noteHz(91), 0.4, SR, 0.6), 0.4f, SR);
        return b;
    });
    effect("bonus_helmet", false, [] {
        Buf b = sweepNoise(0.8, 300, 2500, 51, 0.3);
        addAt(b, 0.2, arpeggio({67, 71, 74, 79}, 0.1, 0.4, 0.6, false), 0.5f, SR);
        return b;
    });
    effect("bonus_hand", false, [] {
        Buf b = sweepNoise(0.18, 600, 3500, 52);
        // The return sweep starts at 0.2 s, 20 ms after the first has ended, so the two are heard
        // as separate strokes.
        addAt(b, 0.2, sweepNoise(0.18, 3500, 600, 53), 1.0f, SR);
        return b;
    });
    effect("bonus_sword", false, [] {
        Buf b = sweepNoise(0.25, 2000, 8000, 54, 0.6, 2);
        addAt(b, 0.2, partials(noteHz(88), 0.5, SR, {{1, 0.5, 5}, {2.4, 0.3, 8}, {3.9, 0.2, 12}}), 0.6f, SR);
        return b;
    });
    effect("bonus_leg", false, [] {
        Buf b = tone(0.4, 90, 40, 8, 0);
        addAt(b, 0, sweepNoise(0.6, 100, 400, 55, 0.05), 0.6f, SR);
        return b;
    });
    const int roots[4] = {60, 62, 65, 67};
    const char* gets[4] = {"bonus_helmet_get", "bonus_hand_get", "bonus_sword_get", "bonus_leg_get"};
    for (int i = 0; i < 4; i++) effect(gets[i], true, [i, roots] { return fanfare(roots[i]); });
    const char* picks[3] = {"bonus_helmet_pickup", "bonus_hand_pickup", "bonus_sword_pickup"};
    for (int i = 0; i < 3; i++) effect(picks[i], false, [i] { return arpeggio({79 + i * 2, 86 + i * 2}, 0.08, 0.5, 0.8, true); });
    effect("obstacle_snow", true, [] {
        // A soft whoosh: the hiss stays under 3 kHz, snow is not steam.
        Buf b = sweepNoise(1.6, 400, 1500, 61, 0.4, 0.8);
        Buf c = sweepNoise(1.6, 2200, 900, 62, 0.6, 1.5);
        SVF f;
        // Mixes and filters in one pass, writing over b as it goes. b and c must have the same
        // length, which the equal durations ensure.
        for (size_t i = 0; i < b.size(); i++) { f.run(b[i] + c[i] * 0.5f, 3000, 0.7, SR); b[i] = float(f.lp); }
        b.resize(b.size() + size_t(0.3 * SR), 0);
        return reverb(b, SR, 0.4);
    });
    effect("obstacle_frozen_item", false, [] {
        Buf b(size_t(0.45 * SR), 0);
        Rng r(71);
        for (int i = 0; i < 18; i++) {
            // The power crowds the clicks towards the start: a draw of 0.5 lands at about 0.115 s,
            // not 0.175. With t at most 0.35, the factor 1 - t * 2 in the gain stays at 0.3 or
            // more.
            double t = 0.35 * std::pow(r.uni(), 1.6);
            addAt(b, t, knock(r.range(2500, 7000), 0.04, r.range(8, 25), uint32_t(100 + i)), float(r.range(0.3, 1.0) * (1 - t * 2)), SR);
        }
        addAt(b, 0, partials(noteHz(98), 0.4, SR, {{1, 0.3, 10}, {2.3, 0.15, 16}}), 0.3f, SR);
        return b;
    }, 0.7f);
    effect("menu_hover_a", false, [] { return pluck(noteHz(79), 0.2, SR, 0.5, 0.5); }, 0.5f);
    effect("menu_hover_b", false, [] { return pluck(noteHz(84), 0.2, SR, 0.5, 0.5); }, 0.5f);
    effect("menu_click", false, [] {
        Buf b = knock(1500, 0.03, 10, 9);
        addAt(b, 0.005, pluck(noteHz(72), 0.35, SR, 0.8, 0.6), 1.0f, SR);
        addAt(b, 0.005, pluck(noteHz(79), 0.3, SR, 0.6, 0.6), 0.5f, SR);
        return b;
    }, 0.7f);
    effect("menu_page", false, [] { return sweepNoise(0.35, 800, 4500, 84, 0.5, 1.0); }, 0.6f);
}

// --- music ---
namespace {
struct Track {
    // root is a MIDI note and bars should fill whole four-bar phrases. menu selects the calm
    // arrangement (harp, music box, no percussion). seed drives the melody, picks the arpeggio
    // pattern and serves as the stream serial.
    const char* file;
    int bpm, root, bars;
    bool menu;
    uint32_t seed;
    int prog[8];  // scale degree of each bar's chord, 0 = I
};

// degree() indexes this with the step wrapped into 0..6 and adds 12 per octave, rounding down for
// negatives: step 9 is 4 + 12 = 16, step -1 is 11 - 12 = -1.
const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
// Semitones of diatonic step s (any integer) above the root.
int degree(int s) { return MAJOR[((s % 7) + 7) % 7] + 12 * int(std::floor(s / 7.0)); }

struct Note {
    int step;  // diatonic step above the root, or -100 for a rest
    int pos, len;  // in eighths from the phrase start
};

// A four-bar phrase: a one-bar rhythm motif, another, the first again and a
// cadence; strong beats take chord tones, weak ones pass stepwise.
std::vector<Note> makePhrase(Rng& rng, const int* chords, bool calm, int lift, bool answer, const std::vector<Note>* echo) {
    // Each rhythm here and each cadence adds up to 8 eighths, one bar. New ones must too:
    // chords[n.pos / 8] and the bar lookup in renderTrack rely on notes not crossing a bar line.
    static const std::vector<std::vector<int>> lively = {{2, 1, 1, 2, 2}, {3, 1, 2, 2}, {1, 1, 2, 1, 1, 2}, {2, 2, 3, 1}, {2, 1, 1, 4}, {1, 1, 1, 1, 2, 2}};
    static const std::vector<std::vector<int>> gentle = {{4, 4}, {2, 2, 4}, {6, 2}, {3, 1, 4}, {2, 2, 2, 2}};
    const auto& lib = calm ? gentle : lively;
    // Both draws happen even when an echo replaces the rhythms, so they still advance rng and
    // affect everything drawn later.
    std::vector<int> r1 = lib[size_t(rng.below(int(lib.size())))], r2 = lib[size_t(rng.below(int(lib.size())))];
    if (echo) {
        // The answer opens with the question's two bars of rhythm.
        r1.clear();
        r2.clear();
        // Rests are kept in the phrase as notes with a length, so the copied rhythm still fills
        // both bars.
        for (const Note& n : *echo) {
            if (n.pos < 8) r1.push_back(n.len);
            else if (n.pos < 16) r2.push_back(n.len);
        }
    }
    std::vector<int> cad = calm ? std::vector<int>{2, 6} : std::vector<int>{2, 2, 4};
    std::vector<Note> ph;
    int pos = 0;
    for (const auto* r : {&r1, &r2, &r1, &cad})
        for (int d : *r) { ph.push_back({0, pos, d}); pos += d; }
    int prev = lift ? 6 : 2, dir = 1;
    for (size_t i = 0; i < ph.size(); i++) {
        Note& n = ph[i];
        // Index i fits both phrases because their first two bars have the same rhythm. prev skips
        // rests, so bar three carries on from the last pitch heard rather than from -100.
        if (echo && n.pos < 16) {
            n.step = (*echo)[i].step;
            if (n.step != -100) prev = n.step;
            continue;
        }
        int chord = chords[n.pos / 8];
        bool last = i + 1 == ph.size();
        if (last) {
            // An answer closes on the chord's root, a question on its third, which sounds open.
            // The loops shift the target by octaves until it lies within three steps of the
            // previous note: chord 0 after step 5 becomes 7.
            int target = answer ? chord : chord + 2;
            while (target < prev - 3) target += 7;
            while (target > prev + 3) target -= 7;
            n.step = target;
        } else if (n.pos % 2 == 0) {
            // Nearest chord tone in the direction of travel.
            int best = prev, bestD = 100;
            // rel is the height above the chord root within an octave, so 0, 2 and 4 are the
            // triad. From step 4 going up on chord 0, step 7 costs 3, repeating 4 costs 4 and
            // going back to 2 costs 12, so 7 is taken.
            for (int c = -14; c <= 21; c++) {
                int rel = ((c - chord) % 7 + 7) % 7;
                if (rel != 0 && rel != 2 && rel != 4) continue;
                int d = (c - prev) * dir;
                int cost = d <= 0 ? 10 - d : d;
                if (c == prev) cost = 4;
                if (cost < bestD) { bestD = cost; best = c; }
            }
            n.step = best;
        } else {
            n.step = prev + dir;
        }
        // Applies to the closing note too, so the range lift..lift + 7 takes precedence over the
        // pitch chosen above. Near either edge the direction is turned inward before the random
        // flip.
        n.step = std::clamp(n.step, lift, 7 + lift);
        if (n.step >= 6 + lift) dir = -1;
        if (n.step <= 1 + lift) dir = 1;
        if (rng.below(5) == 0) dir = -dir;
        prev = n.step;
        // Only single eighths can become rests, and the closing note can't. prev already holds the
        // dropped pitch, so the line moves on as if it had been played.
        if (!last && n.len == 1 && rng.below(8) == 0) n.step = -100;
    }
    return ph;
}

void renderTrack(const Track& tr) {
    const double beat = 60.0 / tr.bpm, bar = beat * 4, eighth = beat / 2;
    const double len = tr.bars * bar;
    Buf L, R, send;
    // Four extra seconds catch notes and reverb that ring past the last bar; they are folded back
    // at the end.
    L.assign(size_t((len + 4) * MSR), 0);
    R = L;
    send = L;
    Rng rng(tr.seed);
    // Unlike addAt, this leaves the buffers at their size and drops samples past the end. pan runs
    // from -1 (left) to 1: 0.3 gives gains of 0.7 and 1.3. wet sets the share sent to the common
    // reverb, which is mono.
    auto mixIn = [&](double t, const Buf& v, float g, float pan, float wet) {
        size_t o = size_t(t * MSR);
        for (size_t i = 0; i < v.size() && o + i < L.size(); i++) {
            L[o + i] += v[i] * g * (1 - pan);
            R[o + i] += v[i] * g * (1 + pan);
            send[o + i] += v[i] * g * wet;
        }
    };
    // Section B leaves the tonic for the subdominant side, for contrast.
    static const int progB[8] = {3, 4, 2, 5, 3, 4, 1, 4};
    // Bars 8 to 15 of each 32 take progB, the rest the track's own chords. b may equal tr.bars, as
    // the bass looks one bar ahead.
    auto chordAt = [&](int b) { return (b / 8) % 4 == 1 ? progB[b % 8] : tr.prog[b % 8]; };
    auto chordSteps = [&](int b) { int d = chordAt(b); return std::array<int, 3>{d, d + 2, d + 4}; };
    // Melody: sections of eight bars, A B A C; each section a question
    // phrase and its answer, the answer opening with the question's motif.
    int chordsA[8], chordsB[8];
    for (int i = 0; i < 8; i++) { chordsA[i] = tr.prog[i]; chordsB[i] = progB[i]; }
    // The four phrases share one rng, so their order matters: adding or moving a call changes the
    // later tunes. Answers get the second half of the progression, and the B pair lies two steps
    // higher.
    auto qa = makePhrase(rng, chordsA, tr.menu, 0, false, nullptr);
    auto aa = makePhrase(rng, chordsA + 4, tr.menu, 0, true, &qa);
    auto qb = makePhrase(rng, chordsB, tr.menu, 2, false, nullptr);
    auto ab = makePhrase(rng, chordsB + 4, tr.menu, 2, true, &qb);
    const int arpGame[4][8] = {{0, 1, 2, 1, 3, 1, 2, 1}, {0, 2, 1, 2, 3, 2, 1, 2}, {0, 1, 2, 3, 2, 1, 2, 1}, {0, 2, 3, 2, 1, 2, 3, 2}};
    const int* arp = arpGame[tr.seed % 4];
    // The tune sits in the flute's and the music box's sweet range, the
    // plucked accompaniment an octave under it.
    const int melodyRoot = tr.root + (tr.root >= 67 ? 0 : 12);
    for (int b = 0; b < tr.bars; b++) {
        double t0 = b * bar;
        auto ch = chordSteps(b);
        // Section 3 exists only in tracks over 24 bars, so the menu track has no breakdown. With
        // 28 bars it covers the whole section; with 32 the tune plays four more bars first.
        int section = b / 8;
        // The last four bars of a long track drop the kick and the melody.
        bool breakdown = section == 3 && b >= tr.bars - 4;
        // Strings on the chord, voiced around the melody's lower register.
        std::vector<double> notes;
        for (int s : ch) notes.push_back(tr.root + degree(s) - (tr.menu ? 0 : 12));
        // The extra 0.6 s equals the release in strings(), so a chord starts fading at the bar
        // line just as the next one swells in.
        mixIn(t0, strings(notes, bar + 0.6, MSR, tr.menu ? 1600 : 1200), tr.menu ? 0.55f : 0.3f, 0, 0.5f);
        // Bass: the root, the fifth and a step leading to the next chord.
        int bassRoot = tr.root - 24 + degree(ch[0]);
        if (bassRoot < tr.root - 26) bassRoot += 12;
        // In the last bar this looks past the end. Each track's prog[4] equals its prog[0], so
        // even a 28-bar track leads into its opening chord; keep that when editing the tables.
        int nextRoot = tr.root - 24 + degree(chordSteps(b + 1)[0]);
        if (nextRoot < tr.root - 26) nextRoot += 12;
        if (tr.menu) {
            mixIn(t0, pluck(noteHz(bassRoot), bar, MSR, 0.3, 3), 0.7f, 0, 0.2f);
            mixIn(t0 + 2 * beat, pluck(noteHz(bassRoot + 7), bar / 2, MSR, 0.3, 3), 0.45f, 0, 0.2f);
        } else {
            mixIn(t0, pluck(noteHz(bassRoot), beat * 1.5, MSR, 0.5, 2), 0.7f, 0, 0.1f);
            mixIn(t0 + 1.5 * beat, pluck(noteHz(bassRoot), beat * 0.5, MSR, 0.5, 2), 0.4f, 0, 0.1f);
            mixIn(t0 + 2 * beat, pluck(noteHz(bassRoot + 7), beat * 1.5, MSR, 0.5, 2), 0.6f, 0, 0.1f);
            // Approaches the next root from a semitone below when the bass rises, else from a
            // whole tone above: 50 going to 52 leads through 51.
            int lead = nextRoot > bassRoot ? nextRoot - 1 : nextRoot + 2;
            if (b % 2) mixIn(t0 + 3.5 * beat, pluck(noteHz(lead), beat * 0.5, MSR, 0.5, 2), 0.45f, 0, 0.1f);
        }
        // Accompaniment: harp quarters (menu) or plucked eighths (game).
        std::array<int, 4> tones{ch[0], ch[1], ch[2], ch[0] + 7};
        if (tr.menu) {
            const int pat[4] = {0, 2, 1, 3};
            for (int q = 0; q < 4; q++) {
                int midi = tr.root + degree(tones[size_t(pat[q])]);
                mixIn(t0 + q * beat, pluck(noteHz(midi), 1.6, MSR, 0.4, 2.5), 0.28f, q % 2 ? 0.3f : -0.3f, 0.5f);
            }
        } else {
            for (int e = 0; e < 8; e++) {
                // arp picks from four tones: root, third, fifth and the root an octave up. Eighths
                // on the beat are louder and alternate sides with the others.
                int midi = melodyRoot - 12 + degree(tones[size_t(arp[e])]);
                float g = (e % 2 ? 0.17f : 0.22f) * (breakdown ? 1.2f : 1.0f);
                mixIn(t0 + e * eighth, pluck(noteHz(midi), 0.7, MSR, 0.8, 1), g, e % 2 ? 0.35f : -0.35f, 0.25f);
            }
        }
        // Light percussion in the game tracks: soft kick, rim on two and
        // four, a quiet shaker on the off-beats; the breakdown keeps the shaker.
        if (!tr.menu) {
            for (int q = 0; q < 4; q++) {
                if (!breakdown && (q == 0 || q == 2)) mixIn(t0 + q * beat, kick(MSR), 0.5f, 0, 0);
                if (!breakdown && (q == 1 || q == 3)) mixIn(t0 + q * beat, shaker(MSR, uint32_t(b * 4 + q + 500), 0.05, 1800, 3), 0.5f, 0.1f, 0.3f);
                mixIn(t0 + q * beat + eighth, shaker(MSR, uint32_t(b * 4 + q), 0.05, 7500, 1.2), 0.22f, 0.25f, 0.1f);
                mixIn(t0 + q * beat, shaker(MSR, uint32_t(b * 4 + q + 999), 0.03, 9000, 1.2), 0.1f, -0.25f, 0.1f);
            }
        }
        // Melody: a flute (game) or music box (menu) on the phrase of this bar.
        const std::vector<Note>* ph = nullptr;
        int inSec = b % 8;
        if (section == 0 || section >= 2) ph = inSec < 4 ? &qa : &aa;
        else if (section == 1) ph = inSec < 4 ? &qb : &ab;
        if (breakdown) ph = nullptr;
        if (ph) {
            // The phrase spans four bars, so each bar plays only the notes starting in its own
            // window of 8 eighths: the third bar takes positions 16 to 23.
            int from = (inSec % 4) * 8;
            for (const Note& n : *ph) {
                if (n.pos < from || n.pos >= from + 8 || n.step == -100) continue;
                double start = t0 + (n.pos - from) * eighth, dur = n.len * eighth;
                int midi = melodyRoot + degree(n.step);
                if (tr.menu) {
                    mixIn(start, musicBox(noteHz(midi), std::max(1.5, dur + 1.0), MSR), 0.5f, 0.1f, 0.5f);
                } else {
                    // Sounding 92 % of the written length leaves a small gap, so repeated notes
                    // are heard apart. The music box does the opposite and rings at least 1.5 s.
                    mixIn(start, flute(noteHz(midi), dur * 0.92, MSR, uint32_t(midi + b)), 0.65f, 0.05f, 0.45f);
                }
            }
        } else if (tr.menu == false && breakdown) {
            // The breakdown: a sparse counter-line of long flute notes.
            if (b % 2 == 0) mixIn(t0, flute(noteHz(melodyRoot + degree(ch[1])), bar * 1.8, MSR, uint32_t(b)), 0.35f, -0.1f, 0.5f);
        }
    }
    // Both sides come from the same mono send, fully wet. The 2.3 ms spread lengthens the right
    // side's delays by about 101 samples, so its echoes differ and the room sounds wide.
    Buf wl = reverb(send, MSR, 1.0), wr = reverb(send, MSR, 1.0, 0.0023);
    for (size_t i = 0; i < L.size(); i++) { L[i] += wl[i] * 0.6f; R[i] += wr[i] * 0.6f; }
    // Fold the tail after the loop point back onto the start: the loop is seamless.
    size_t n = size_t(len * MSR);
    // Has to come after the reverb so that its tail wraps round as well. The loop must be longer
    // than the four spare seconds for the folded part to fit.
    for (size_t i = n; i < L.size(); i++) { L[i - n] += L[i]; R[i - n] += R[i]; }
    L.resize(n); R.resize(n);
    // Even loudness: every track to the same RMS, then a soft limit.
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += L[i] * L[i] + R[i] * R[i];
    // RMS is taken over both channels, hence 2n, and the small constant avoids dividing by zero on
    // silence. The target is 0.14.
    double rms = std::sqrt(sum / (2.0 * n)) + 1e-9, g = 0.14 / rms;
    for (size_t i = 0; i < n; i++) {
        // Nearly linear for quiet samples (0.14 becomes about 0.139), but peaks bend towards a
        // ceiling of 1 / 1.2, about 0.83, instead of clipping.
        L[i] = float(std::tanh(L[i] * g * 1.2) / 1.2);
        R[i] = float(std::tanh(R[i] * g * 1.2) / 1.2);
    }
    saveOGG(tr.file, L, R, MSR, 0.25f, tr.seed);
}
}  // namespace

void addMusic() {
    // Must stay static: the tasks capture each entry by reference and may run after this function
    // has returned.
    static const Track tracks[] = {{"data/music/menu.ogg", 76, 65, 24, true, 0x5100AA01u, {0, 5, 3, 4, 0, 5, 1, 4}},
                                   {"data/music/game1.ogg", 112, 67, 32, false, 0x5100AA02u, {0, 4, 5, 3, 0, 4, 3, 4}},
                                   {"data/music/game2.ogg", 104, 62, 28, false, 0x5100AA03u, {5, 3, 0, 4, 5, 3, 1, 4}},
                                   {"data/music/game3.ogg", 120, 64, 32, false, 0x5100AA04u, {0, 3, 5, 4, 0, 3, 1, 4}},
                                   {"data/music/game4.ogg", 96, 60, 28, false, 0x5100AA05u, {0, 2, 3, 4, 0, 2, 1, 4}}};
    for (const Track& t : tracks) addTask(t.file, [&t] { renderTrack(t); });
}

// Encodes two channels in memory and writes the file once at the end. right must be at least as
// long as left, whose size alone controls the loop.
void saveOGG(const std::string& path, const Buf& left, const Buf& right, int rate, float quality, uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 2, rate, quality);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Quor");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));
    std::vector<uint8_t> bytes;
    // Moves finished pages into bytes. Without force only full pages come out, which keeps page
    // overhead low; force also empties a partly filled one.
    auto flush = [&](bool force) {
        ogg_page og;
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            bytes.insert(bytes.end(), og.header, og.header + og.header_len);
            bytes.insert(bytes.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    // The three header packets must come first, and the forced flush makes the audio begin on a
    // fresh page, as the Vorbis format requires.
    flush(true);
    const size_t chunk = 4096;
    size_t pos = 0;
    for (;;) {
        size_t n = std::min(chunk, left.size() - pos);
        // Writing zero samples tells the encoder that the input is over. The blockout loop below
        // must still run once more to drain the last blocks, so the break comes only after it.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The encoder lends its own buffer for n samples per channel, and
            // vorbis_analysis_wrote then reports how many were filled.
            float** b = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(b[0], left.data() + pos, n * sizeof(float));
            std::memcpy(b[1], right.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            // Packets pass through the bitrate manager, so one block need not give exactly one
            // packet; each is queued in order and full pages are collected at once.
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
        if (n == 0) break;
    }
    flush(true);
    // Tear-down runs in reverse of set-up, with vorbis_info last because the encoder state refers
    // to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    writeFile(path, bytes);
}

}  // namespace gen
