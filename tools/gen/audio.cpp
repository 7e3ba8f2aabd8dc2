// Sounds and music, synthesised here: oscillators, envelopes, a plucked
// string, a music box, a flute, string pads, soft percussion, filters and a
// small reverb. Effects are written as 16-bit WAV or Ogg Vorbis, music as Ogg.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gen.h"

namespace gen {

namespace {
const int SR = 22050;   // effects
const int MSR = 44100;  // music
using Buf = std::vector<float>;

double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    float next() { s = s * 1664525u + 1013904223u; return float(int32_t(s)) / 2147483648.0f; }
};

// One-pole filters.
struct LowPass {
    double a, y = 0;
    LowPass(double hz, int rate) : a(1 - std::exp(-2 * M_PI * hz / rate)) {}
    float run(float x) { y += a * (x - y); return float(y); }
};
struct HighPass {
    LowPass lp;
    HighPass(double hz, int rate) : lp(hz, rate) {}
    float run(float x) { return x - lp.run(x); }
};

// Adds a voice into buf at time t (seconds).
void addAt(Buf& buf, double t, const Buf& v, float gain, int rate) {
    size_t o = size_t(t * rate);
    if (buf.size() < o + v.size()) buf.resize(o + v.size(), 0);
    for (size_t i = 0; i < v.size(); i++) buf[o + i] += v[i] * gain;
}

Buf bell(double hz, double dur, int rate, double bright = 1.0) {
    Buf b(size_t(dur * rate));
    const double parts[4][3] = {{1, 1, 1.0}, {2.76, 0.5 * bright, 2.2}, {5.4, 0.25 * bright, 3.5}, {8.93, 0.12 * bright, 5}};
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate, v = 0;
        for (auto& p : parts) v += p[1] * std::sin(2 * M_PI * hz * p[0] * t) * std::exp(-t * p[2] * 3.0 / dur);
        b[i] = float(v * std::min(1.0, t * 400) * 0.5);
    }
    return b;
}

Buf pluck(double hz, double dur, int rate, uint32_t seed, double damp = 0.996) {
    Buf b(size_t(dur * rate));
    int n = std::max(2, int(rate / hz));
    std::vector<float> ring(static_cast<size_t>(n));
    Noise nz(seed);
    for (auto& r : ring) r = nz.next();
    LowPass warm(hz * 6, rate);
    for (size_t i = 0; i < b.size(); i++) {
        size_t k = i % size_t(n);
        float v = ring[k];
        ring[k] = float(damp * 0.5 * (ring[k] + ring[(k + 1) % size_t(n)]));
        b[i] = warm.run(v) * 0.6f;
    }
    return b;
}

Buf flute(double hz, double dur, int rate, uint32_t seed) {
    Buf b(size_t(dur * rate));
    Noise nz(seed);
    LowPass breath(2500, rate);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        double env = std::min(1.0, t / 0.06) * std::min(1.0, (dur - t) / 0.08);
        double vib = 1 + 0.006 * std::sin(2 * M_PI * 5.2 * t) * std::min(1.0, t / 0.3);
        double ph = 2 * M_PI * hz * vib * t;
        double v = std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.06 * std::sin(3 * ph);
        b[i] = float((v * 0.4 + breath.run(nz.next()) * 0.05) * env);
    }
    return b;
}

Buf pad(const std::vector<double>& notes, double dur, int rate) {
    Buf b(size_t(dur * rate));
    LowPass lp(1400, rate);
    std::vector<double> ph(notes.size() * 2, 0);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        double env = std::min(1.0, t / 0.5) * std::min(1.0, (dur - t) / 0.6);
        double v = 0;
        for (size_t n = 0; n < notes.size(); n++)
            for (int d = 0; d < 2; d++) {
                double& p = ph[n * 2 + size_t(d)];
                p += noteHz(notes[n]) * (d ? 1.004 : 0.996) / rate;
                v += (2 * (p - std::floor(p)) - 1);
            }
        b[i] = float(lp.run(float(v * 0.08)) * env);
    }
    return b;
}

Buf kick(int rate) {
    Buf b(size_t(0.25 * rate));
    double ph = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        ph += (45 + 90 * std::exp(-t * 30)) / rate;
        b[i] = float(std::sin(2 * M_PI * ph) * std::exp(-t * 14) * 0.8);
    }
    return b;
}

Buf shaker(int rate, uint32_t seed, double len = 0.06) {
    Buf b(size_t(len * rate));
    Noise nz(seed);
    HighPass hp(5000, rate);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / rate;
        b[i] = hp.run(nz.next()) * float(std::exp(-t * 60) * 0.35);
    }
    return b;
}

// Schroeder reverb on a mono send, mixed back.
Buf reverb(const Buf& in, int rate, double mix) {
    const double combs[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    Buf out(in.size(), 0);
    for (double c : combs) {
        size_t d = size_t(c * rate);
        std::vector<float> line(d, 0);
        for (size_t i = 0; i < in.size(); i++) {
            float y = line[i % d];
            line[i % d] = in[i] + y * 0.78f;
            out[i] += y * 0.25f;
        }
    }
    for (double a : {0.005, 0.0017}) {
        size_t d = size_t(a * rate);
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

void normalise(Buf& b, float peak) {
    float m = 1e-6f;
    for (float v : b) m = std::max(m, std::fabs(v));
    for (float& v : b) v *= peak / m;
    // Short fades so no effect starts or ends with a click.
    size_t f = std::min<size_t>(64, b.size() / 4);
    for (size_t i = 0; i < f; i++) {
        b[i] *= float(i) / f;
        b[b.size() - 1 - i] *= float(i) / f;
    }
}

Buf sweepNoise(double dur, double f0, double f1, uint32_t seed, double attack = 0.3) {
    Buf b(size_t(dur * SR));
    Noise nz(seed);
    double lo = 0, band = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / SR, k = t / dur;
        double f = f0 * std::pow(f1 / f0, k);
        double a = 1 - std::exp(-2 * M_PI * f / SR);
        lo += a * (nz.next() - lo);
        band += a * (lo - band);
        double env = std::min(1.0, k / attack) * std::pow(1 - k, 1.5);
        b[i] = float((lo - band) * env * 3);
    }
    return b;
}

Buf tone(double dur, double f0, double f1, double decay, int shape) {
    Buf b(size_t(dur * SR));
    double ph = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / SR;
        ph += (f0 + (f1 - f0) * t / dur) / SR;
        double p = ph - std::floor(ph);
        double v = shape == 0 ? std::sin(2 * M_PI * p) : shape == 1 ? 2 * p - 1 : (p < 0.5 ? 1 : -1);
        b[i] = float(v * std::exp(-t * decay) * std::min(1.0, t * 300));
    }
    return b;
}

void effect(const std::string& name, bool ogg, std::function<Buf()> fn, float peak = 0.85f) {
    addTask("sound " + name, [=] {
        Buf b = fn();
        normalise(b, peak);
        if (ogg) saveOGG("data/sound/" + name + ".ogg", b, b, SR, 0.5f, 0x51000000u + uint32_t(name.size()));
        else saveWAV("data/sound/" + name + ".wav", b, SR);
    });
}

Buf arpeggio(const std::vector<int>& notes, double step, double len, double bright, bool reverbOn) {
    Buf b;
    for (size_t i = 0; i < notes.size(); i++) addAt(b, i * step, bell(noteHz(notes[i]), len, SR, bright), 0.5f, SR);
    return reverbOn ? reverb(b, SR, 0.3) : b;
}

Buf fanfare(int root) {
    Buf b;
    const int seq[5] = {0, 4, 7, 12, 16};
    for (int i = 0; i < 5; i++) {
        Buf v = tone(i == 4 ? 0.7 : 0.16, noteHz(root + seq[i]), noteHz(root + seq[i]), i == 4 ? 3 : 8, 1);
        LowPass lp(2600, SR);
        for (float& x : v) x = lp.run(x);
        addAt(b, i * 0.11, v, 0.5f, SR);
        addAt(b, i * 0.11, bell(noteHz(root + seq[i] + 12), 0.5, SR), 0.3f, SR);
    }
    return reverb(b, SR, 0.3);
}
}  // namespace

void addSounds() {
    const int chime[4] = {76, 79, 81, 84};
    for (int i = 0; i < 4; i++)
        effect(std::string("item_destroy_") + char('a' + i), false, [i, chime] {
            Buf b = bell(noteHz(chime[i]), 0.6, SR);
            addAt(b, 0.05, bell(noteHz(chime[i] + 7), 0.5, SR, 0.6), 0.5f, SR);
            return reverb(b, SR, 0.25);
        });
    for (int i = 0; i < 3; i++)
        effect(std::string("billet_destroy_") + char('a' + i), false, [i] {
            Buf b = sweepNoise(0.18, 6000, 2500, 10 + i, 0.02);
            addAt(b, 0.0, bell(noteHz(93 + i * 2), 0.3, SR, 1.5), 0.6f, SR);
            addAt(b, 0.03, bell(noteHz(98 + i), 0.2, SR, 1.5), 0.4f, SR);
            return b;
        }, 0.7f);
    effect("item_click", false, [] {
        Buf b = tone(0.05, 1400, 1100, 90, 0);
        addAt(b, 0, sweepNoise(0.02, 4000, 3000, 3, 0.05), 0.3f, SR);
        return b;
    }, 0.6f);
    effect("item_move", false, [] { return sweepNoise(0.2, 500, 3000, 4); }, 0.6f);
    effect("move_wrong", false, [] {
        Buf b = tone(0.22, 160, 90, 14, 0);
        addAt(b, 0.09, tone(0.16, 130, 80, 18, 0), 0.8f, SR);
        return b;
    });
    effect("item_fall", false, [] { return tone(0.04, 700, 500, 80, 0); }, 0.4f);
    effect("bonus_x2", true, [] { return arpeggio({72, 76, 79, 84, 88}, 0.07, 0.6, 1.0, true); });
    effect("bonus_double_kill", true, [] {
        Buf b = sweepNoise(1.2, 60, 200, 21, 0.1);
        addAt(b, 0, tone(1.0, 50, 35, 3, 0), 0.8f, SR);
        return b;
    });
    effect("bonus_power_of_one", true, [] {
        Buf b = tone(0.7, 220, 880, 3, 1);
        LowPass lp(3000, SR);
        for (float& x : b) x = lp.run(x);
        addAt(b, 0.5, bell(noteHz(88), 0.8, SR), 0.7f, SR);
        return reverb(b, SR, 0.3);
    });
    effect("bonus_lightning", false, [] {
        Buf b = sweepNoise(0.5, 8000, 800, 31, 0.02);
        Buf z = tone(0.4, 1800, 200, 6, 2);
        LowPass lp(4000, SR);
        for (float& x : z) x = lp.run(x);
        addAt(b, 0, z, 0.3f, SR);
        return b;
    });
    effect("bonus_ice", false, [] { return arpeggio({96, 91, 100, 94, 103, 98}, 0.045, 0.5, 1.8, true); });
    effect("bonus_blackhole", true, [] {
        Buf b(size_t(1.0 * SR));
        double ph = 0;
        for (size_t i = 0; i < b.size(); i++) {
            double t = double(i) / SR;
            ph += (600 * std::exp(-t * 2.5) * (1 + 0.1 * std::sin(2 * M_PI * 9 * t))) / SR;
            b[i] = float(std::sin(2 * M_PI * ph) * std::min(1.0, t * 20) * (1 - t));
        }
        addAt(b, 0, sweepNoise(1.0, 3000, 200, 41), 0.5f, SR);
        return reverb(b, SR, 0.35);
    });
    effect("bonus_random", false, [] { return arpeggio({84, 91, 86, 93, 88}, 0.05, 0.3, 1.2, false); });
    effect("bonus_helmet", false, [] {
        Buf b = sweepNoise(0.8, 300, 2500, 51, 0.3);
        addAt(b, 0.2, arpeggio({67, 71, 74, 79}, 0.1, 0.4, 0.8, false), 0.5f, SR);
        return b;
    });
    effect("bonus_hand", false, [] {
        Buf b = sweepNoise(0.18, 600, 3500, 52);
        addAt(b, 0.2, sweepNoise(0.18, 3500, 600, 53), 1.0f, SR);
        return b;
    });
    effect("bonus_sword", false, [] {
        Buf b = sweepNoise(0.25, 2000, 9000, 54, 0.6);
        addAt(b, 0.2, bell(noteHz(100), 0.5, SR, 2), 0.5f, SR);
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
    for (int i = 0; i < 3; i++) effect(picks[i], false, [i] { return arpeggio({79 + i * 2, 86 + i * 2}, 0.08, 0.5, 1.0, true); });
    effect("obstacle_snow", true, [] {
        Buf b = sweepNoise(2.0, 400, 1500, 61, 0.4);
        Buf c = sweepNoise(2.0, 1200, 500, 62, 0.6);
        for (size_t i = 0; i < b.size(); i++) b[i] += c[i] * 0.7f;
        return reverb(b, SR, 0.4);
    });
    effect("obstacle_frozen_item", false, [] {
        Buf b;
        Rng r(71);
        for (int i = 0; i < 14; i++) addAt(b, r.range(0, 0.35), tone(0.03, r.range(2500, 6000), 1500, 120, 2), r.range(0.2f, 0.6f), SR);
        addAt(b, 0, bell(noteHz(98), 0.4, SR, 2), 0.3f, SR);
        return b;
    }, 0.7f);
    effect("menu_hover_a", false, [] { return pluck(noteHz(79), 0.2, SR, 81); }, 0.5f);
    effect("menu_hover_b", false, [] { return pluck(noteHz(84), 0.2, SR, 82); }, 0.5f);
    effect("menu_click", false, [] {
        Buf b = tone(0.03, 1800, 1200, 120, 0);
        addAt(b, 0.01, pluck(noteHz(72), 0.35, SR, 83), 1.0f, SR);
        return b;
    }, 0.7f);
    effect("menu_page", false, [] { return sweepNoise(0.35, 800, 5000, 84, 0.5); }, 0.6f);
}

// --- music ---
namespace {
struct Track {
    const char* file;
    int bpm, root, bars;
    bool menu;
    uint32_t seed;
};

void renderTrack(const Track& tr) {
    const double beat = 60.0 / tr.bpm, bar = beat * 4;
    const double len = tr.bars * bar;
    Buf L, R;
    L.assign(size_t((len + 4) * MSR), 0);
    R = L;
    Rng rng(tr.seed);
    static const int prog[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};  // I vi IV V (close voicings)
    static const int scale[5] = {0, 2, 4, 7, 9};
    auto mixIn = [&](double t, const Buf& v, float g, float pan) {
        size_t o = size_t(t * MSR);
        for (size_t i = 0; i < v.size() && o + i < L.size(); i++) {
            L[o + i] += v[i] * g * (1 - pan);
            R[o + i] += v[i] * g * (1 + pan);
        }
    };
    // A melody of two-bar phrases in the form A A' B A.
    std::vector<std::vector<std::pair<int, int>>> phrases;  // (scale step or -1 rest, eighths)
    for (int p = 0; p < 2; p++) {
        std::vector<std::pair<int, int>> ph;
        int step = 5 + rng.below(3), total = 0;
        while (total < 16) {
            int d = rng.below(4) == 0 ? 2 : 1 + (rng.below(3) == 0);
            d = std::min(d, 16 - total);
            int note = rng.below(7) == 0 ? -1 : step;
            ph.push_back({note, d});
            step = std::clamp(step + rng.below(5) - 2, 2, 10);
            total += d;
        }
        phrases.push_back(ph);
    }
    Buf verbSend(L.size(), 0);
    for (int b = 0; b < tr.bars; b++) {
        double t0 = b * bar;
        const int* ch = prog[b % 4];
        int section = (b / 8) % 4;  // A A' B A over eight-bar blocks
        // Pad or strings on the chord.
        std::vector<double> notes;
        for (int k = 0; k < 3; k++) notes.push_back(tr.root + ch[k] + 12 * (tr.menu ? 0 : -1));
        mixIn(t0, pad(notes, bar + 0.3, MSR), tr.menu ? 0.35f : 0.22f, 0);
        // Bass on beats 1 and 3.
        for (int q = 0; q < 2; q++)
            mixIn(t0 + q * 2 * beat, pluck(noteHz(tr.root + ch[0] - 24 + (q ? 7 : 0)), 1.2, MSR, uint32_t(b * 7 + q), 0.998),
                  0.5f, 0);
        // Accompaniment: plucked arpeggio (game) or music box (menu).
        for (int e = 0; e < 8; e++) {
            int n = tr.root + ch[(e * (e % 2 ? 2 : 1)) % 3] + (e >= 4 ? 12 : 0);
            double t = t0 + e * beat / 2;
            if (tr.menu) {
                if (e % 2 == 0) {
                    Buf v = bell(noteHz(n + 12), 1.2, MSR, 0.7);
                    mixIn(t, v, 0.18f, e % 4 ? 0.3f : -0.3f);
                    addAt(verbSend, t, v, 0.2f, MSR);
                }
            } else {
                Buf v = pluck(noteHz(n), 0.6, MSR, uint32_t(b * 31 + e));
                mixIn(t, v, 0.22f, (e % 2) ? 0.35f : -0.35f);
                addAt(verbSend, t, v, 0.1f, MSR);
            }
        }
        // Light percussion in the game tracks.
        if (!tr.menu && b >= 2) {
            for (int q = 0; q < 4; q++) {
                if (q == 0 || (q == 2 && section != 2)) mixIn(t0 + q * beat, kick(MSR), 0.45f, 0);
                mixIn(t0 + q * beat + beat / 2, shaker(MSR, uint32_t(b * 4 + q)), 0.5f, 0.2f);
                mixIn(t0 + q * beat, shaker(MSR, uint32_t(b * 4 + q + 999), 0.03), 0.25f, -0.2f);
            }
        }
        // Melody from bar 4 on: the phrase of this pair of bars.
        if (b >= 4 && (section != 3 || b % 8 < 6)) {
            const auto& ph = phrases[section == 2 ? 1 : 0];
            double t = t0 - (b % 2) * bar;
            for (auto& nd : ph) {
                double start = t, dur = nd.second * beat / 2;
                t += dur;
                if (start < t0 - 1e-9 || start >= t0 + bar - 1e-9 || nd.first < 0) continue;
                int st = nd.first + (section == 1 ? 1 : 0);
                int midi = tr.root + 12 + scale[st % 5] + 12 * (st / 5) - 12;
                Buf v = tr.menu ? bell(noteHz(midi + 12), dur + 0.8, MSR, 0.5) : flute(noteHz(midi + 12), dur * 0.95, MSR, uint32_t(midi));
                mixIn(start, v, tr.menu ? 0.35f : 0.3f, 0.05f);
                addAt(verbSend, start, v, 0.35f, MSR);
            }
        }
    }
    Buf wet = reverb(verbSend, MSR, 1.0);
    for (size_t i = 0; i < L.size(); i++) { L[i] += wet[i] * 0.5f; R[i] += wet[i] * 0.45f; }
    // Fold the tail after the loop point back onto the start: the loop is seamless.
    size_t n = size_t(len * MSR);
    for (size_t i = n; i < L.size(); i++) { L[i - n] += L[i]; R[i - n] += R[i]; }
    L.resize(n); R.resize(n);
    // Even loudness: every track to the same RMS, then a soft limit.
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += L[i] * L[i] + R[i] * R[i];
    double rms = std::sqrt(sum / (2.0 * n)) + 1e-9, g = 0.14 / rms;
    for (size_t i = 0; i < n; i++) {
        L[i] = float(std::tanh(L[i] * g * 1.2) / 1.2);
        R[i] = float(std::tanh(R[i] * g * 1.2) / 1.2);
    }
    saveOGG(tr.file, L, R, MSR, 0.25f, tr.seed);
}
}  // namespace

void addMusic() {
    static const Track tracks[] = {{"data/music/menu.ogg", 84, 65, 24, true, 0x5100AA01u},
                                   {"data/music/game1.ogg", 112, 67, 32, false, 0x5100AA02u},
                                   {"data/music/game2.ogg", 104, 62, 28, false, 0x5100AA03u},
                                   {"data/music/game3.ogg", 120, 64, 32, false, 0x5100AA04u},
                                   {"data/music/game4.ogg", 96, 60, 28, false, 0x5100AA05u}};
    for (const Track& t : tracks) addTask(t.file, [&t] { renderTrack(t); });
}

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
    flush(true);
    const size_t chunk = 4096;
    size_t pos = 0;
    for (;;) {
        size_t n = std::min(chunk, left.size() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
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
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
            }
        }
        if (n == 0) break;
    }
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    writeFile(path, bytes);
}

}  // namespace gen
