/*
 * Synthesises the game's sound effects, voices, jingles and menu music from arithmetic alone. A
 * sound is a function without parameters that mixes layers (shaped noise, gliding sines, ringing
 * partials, notes or a synthetic voice) into a Track at chosen times and gains. Nearly every one
 * ends in Finish, which trims the ends and sets the peak, so the gains inside a sound mainly
 * balance its layers against each other. Noise seeds are written into the code, and no state is
 * shared between sounds, so they can be rendered in any order. AllSounds is the way in: it pairs
 * each function with its name and description.
 */
#include "Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Dsp.h"

namespace synth {
namespace {

// ---------------------------------------------------------------- building blocks

double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// Rises over `attack` then decays.
double Ad(double t, double attack, double tau) {
  // Zero before the start lets a caller delay an envelope by passing a shifted time, as PlayerJump
  // does. With attack 0.01 and tau 0.12 the level is 0.5 at 5 ms, 1 at 10 ms and about 0.37 at 130
  // ms. An attack of 0 skips the division and starts at 1.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}
// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz and 81 gives 880 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The generator is local, so equal seeds give equal noise. Layers that should not move in step
// need different seeds.
Track NoiseTrack(double seconds, std::uint64_t seed) {
  Track t(seconds, kRate);
  Rng rng(seed);
  for (double& s : t.samples()) s = rng.Bipolar();
  return t;
}

// A sine whose frequency glides exponentially from f0 to f1 with time constant `glide`.
Track Sweep(double seconds, double f0, double f1, double glide, double tau) {
  Track t(seconds, kRate);
  double phase = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double time = static_cast<double>(i) / kRate;
    double f = f1 + (f0 - f1) * std::exp(-time / glide);
    // The phase is summed sample by sample because the frequency changes; multiplying the current
    // frequency by the time would bend the pitch wrongly. Going from 180 to 70 Hz with a glide of
    // 0.03, the tone is near 110 Hz after 30 ms.
    phase += 2 * kPi * f / kRate;
    t.samples()[i] = std::sin(phase) * Decay(time, tau);
  }
  return t;
}

// Inharmonic partials (frequency, level, decay): bells, metal, glass.
Track Partials(double seconds, const std::vector<std::array<double, 3>>& partials) {
  Track t(seconds, kRate);
  t.Generate([&](double time) {
    double s = 0;
    // Each frequency is fixed, so the phase can come straight from the time. Every partial fades
    // at its own rate, which lets high ones die before low ones.
    for (const auto& p : partials) s += p[1] * std::sin(2 * kPi * p[0] * time) * Decay(time, p[2]);
    return s;
  });
  return t;
}

// Band-limited-enough oscillators for notes at this rate.
double Saw(double phase) {
  // The phase here and in the next two oscillators counts cycles, not radians as in Sweep. Taking
  // off the floor leaves the part within the cycle, so the wave climbs from -1 at 0 through 0 at
  // 0.5 towards 1.
  double x = phase - std::floor(phase);
  return 2 * x - 1;
}
double Square(double phase) { return (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0; }
double Triangle(double phase) {
  // Starts at 1, reaches -1 at half a cycle and returns to 1.
  double x = phase - std::floor(phase);
  return 4 * std::abs(x - 0.5) - 1;
}

// A noise burst through a band-pass with a decay: the body of most impacts and shots.
Track Burst(double seconds, std::uint64_t seed, double cutoff, double q, double tau, double attack = 0.0005) {
  Track t = NoiseTrack(seconds, seed);
  // Filtering before shaping keeps the envelope exact. The other way round, the filter's ringing
  // would smear the attack and lengthen the decay.
  t.BandPass(cutoff, q);
  t.Shape([=](double time) { return Ad(time, attack, tau); });
  return t;
}

Track Finish(Track t, double peak, double fade = 0.02) {
  // The offset goes first, since fading a shifted signal would itself leave a slow bump. The peak
  // is set last so that it is measured on what the fades have left. The track is taken by value,
  // so the caller's copy is untouched.
  t.RemoveDc();
  t.FadeIn(0.0008);  // no step out of silence
  t.FadeOut(fade);
  t.Normalize(peak);
  return t;
}

// A gunshot: a crack of high noise, a body of band noise, a low thump and a tail.
struct Shot {
  // The recipes fill these by position, and all are doubles, so a field added or moved in the
  // middle shifts the later numbers without a compile error. Cuts and thump pitches are in Hz,
  // taus and length in seconds. The pistol's 180, 70, 0.06 is a thump falling from 180 to 70 Hz
  // with a 60 ms decay.
  double length, crackCut, crackTau, bodyCut, bodyQ, bodyTau, thumpFrom, thumpTo, thumpTau, tailCut, tailTau, tailGain, drive;
};

Track MakeShot(const Shot& s, std::uint64_t seed) {
  Track out(s.length, kRate);
  // The seed and the two after it feed the three noise layers, so seed 101 uses 101, 102 and 103
  // and the layers stay independent.
  Track crack = NoiseTrack(s.length, seed);
  crack.HighPass(s.crackCut);
  crack.Shape([&](double t) { return Decay(t, s.crackTau); });
  out.Add(crack, 0, 0.8);
  out.Add(Burst(s.length, seed + 1, s.bodyCut, s.bodyQ, s.bodyTau), 0, 1.6);
  out.Add(Sweep(s.length, s.thumpFrom, s.thumpTo, 0.03, s.thumpTau), 0, 0.9);
  Track tail = NoiseTrack(s.length, seed + 2);
  tail.LowPass(s.tailCut);
  // The tail takes 10 ms to rise, so it comes in behind the crack, which starts at full level.
  tail.Shape([&](double t) { return Ad(t, 0.01, s.tailTau); });
  out.Add(tail, 0, s.tailGain);
  // Drive works on the finished mix, so crack, body, thump and tail are treated as one sound and
  // not one by one.
  out.Drive(s.drive);
  return out;
}

// A short mechanical click with a metallic ring.
Track Click(double seconds, std::uint64_t seed, double cut, double ring) {
  Track t(seconds, kRate);
  t.Add(Burst(seconds, seed, cut, 2.0, 0.004), 0, 1.0);
  // The ratios 1.53 and 2.31 are not whole numbers, so the ear hears metal and not a note. A ring
  // of 1900 gives about 1900, 2907 and 4389 Hz.
  t.Add(Partials(seconds, {{ring, 0.35, 0.02}, {ring * 1.53, 0.25, 0.015}, {ring * 2.31, 0.15, 0.01}}));
  return t;
}

// ---------------------------------------------------------------- weapons

Track ShotPistol() {
  return Finish(MakeShot({0.45, 3000, 0.012, 1800, 1.2, 0.045, 180, 70, 0.06, 900, 0.12, 0.35, 2.0}, 101), 0.9, 0.05);
}
Track ShotShotgun() {
  return Finish(MakeShot({0.9, 2000, 0.02, 1100, 0.8, 0.11, 110, 45, 0.14, 500, 0.28, 0.6, 2.6}, 102), 0.95, 0.1);
}
Track ShotSmg() {
  // The length has to leave the tail room to die: with a tau of 0.06 it is down to about 2% at
  // 0.25 s.
  return Finish(MakeShot({0.25, 3500, 0.008, 2400, 1.4, 0.028, 220, 110, 0.035, 1200, 0.06, 0.25, 2.0}, 103), 0.85, 0.03);
}
Track ShotRifle() {
  return Finish(MakeShot({0.6, 4000, 0.015, 1400, 1.0, 0.06, 140, 55, 0.09, 700, 0.18, 0.45, 2.4}, 104), 0.92, 0.08);
}
Track ShotSniper() {
  Track t = MakeShot({1.4, 4500, 0.02, 1200, 0.9, 0.08, 120, 40, 0.12, 600, 0.3, 0.5, 3.0}, 105);
  // The echoes repeat a shot that MakeShot has already driven. The 1.4 s length leaves room for
  // the last one, 0.66 s in.
  t.Echo({{0.19, 0.35}, {0.41, 0.18}, {0.66, 0.08}});
  return Finish(t, 0.95, 0.2);
}
Track ShotRocket() {
  Track t(1.1, kRate);
  Track whoosh = NoiseTrack(1.1, 106);
  // The centre climbs from 300 to 1700 Hz in half a second; the min then holds it there for the
  // rest of the track.
  whoosh.SweptBandPass([](double time) { return 300 + 1400 * std::min(1.0, time / 0.5); }, 1.5);
  whoosh.Shape([](double time) { return Ad(time, 0.06, 0.35); });
  t.Add(whoosh, 0, 1.4);
  t.Add(Sweep(1.1, 90, 35, 0.2, 0.3), 0, 0.8);
  // The pop peaks within a millisecond while the whoosh takes 60 ms to rise, so the launch has a
  // sharp front.
  Track pop = Burst(1.1, 107, 800, 0.9, 0.03);
  t.Add(pop, 0, 1.2);
  t.Drive(1.8);
  return Finish(t, 0.9, 0.15);
}

Track Reload() {
  Track t(0.75, kRate);
  t.Add(Click(0.2, 201, 2600, 1900), 0.03, 0.9);  // magazine out
  Track slide = NoiseTrack(0.25, 202);
  slide.BandPass(1500, 1.0);
  // Half a sine: silent at 0, loudest at 0.11 s, silent again at 0.22 s. Without the min the sine
  // would run on below zero for the last 30 ms of the track.
  slide.Shape([](double time) { return std::sin(kPi * std::min(1.0, time / 0.22)) * 0.5; });
  t.Add(slide, 0.2, 0.6);
  t.Add(Click(0.2, 203, 3000, 2300), 0.48, 1.0);  // magazine in
  // This click ends exactly with the track, 0.6 + 0.15 = 0.75 s. Moving it later needs a longer
  // track.
  t.Add(Click(0.15, 204, 3800, 2900), 0.6, 0.7);  // slide forward
  return Finish(t, 0.8);
}

Track EmptyClick() {
  Track t = Click(0.12, 301, 4200, 3100);
  return Finish(t, 0.6, 0.03);
}

Track MeleeSwing() {
  Track t = NoiseTrack(0.38, 401);
  // The centre rises from 500 to 1800 Hz at 0.17 s and falls back, while the squared sine below
  // peaks at 0.18 s, so the swing is brightest about when it is loudest.
  t.SweptBandPass([](double time) { return 500 + 1300 * std::sin(kPi * std::min(1.0, time / 0.34)); }, 2.0);
  t.Shape([](double time) { return std::pow(std::sin(kPi * std::min(1.0, time / 0.36)), 2.0); });
  return Finish(t, 0.7, 0.03);
}

// ---------------------------------------------------------------- footsteps

Track FootstepWood() {
  Track t(0.22, kRate);
  t.Add(Burst(0.22, 501, 500, 0.9, 0.02), 0, 1.0);
  t.Add(Sweep(0.22, 190, 150, 0.05, 0.045), 0, 0.7);
  t.Add(Partials(0.22, {{820, 0.2, 0.02}, {1310, 0.1, 0.015}}));
  return Finish(t, 0.6);
}
Track FootstepStone() {
  Track t(0.2, kRate);
  t.Add(Burst(0.2, 502, 2200, 1.2, 0.012), 0, 1.0);
  t.Add(Burst(0.2, 503, 3400, 2.0, 0.006), 0.018, 0.5);  // heel, then toe
  t.Add(Sweep(0.2, 120, 90, 0.03, 0.02), 0, 0.5);
  return Finish(t, 0.6);
}
Track FootstepMetal() {
  Track t(0.45, kRate);
  t.Add(Sweep(0.45, 140, 100, 0.03, 0.03), 0, 0.6);
  t.Add(Burst(0.45, 504, 2600, 1.5, 0.008), 0, 0.6);
  // The slowest partial, with a tau of 0.14, is what makes this step need about twice the length
  // of the stone one.
  t.Add(Partials(0.45, {{610, 0.3, 0.14}, {1460, 0.22, 0.1}, {2390, 0.15, 0.07}, {3710, 0.08, 0.05}}));
  return Finish(t, 0.6, 0.05);
}
Track FootstepDirt() {
  Track t(0.25, kRate);
  Track thud = NoiseTrack(0.25, 505);
  thud.LowPass(380, 0.8);
  thud.Shape([](double time) { return Ad(time, 0.004, 0.04); });
  t.Add(thud, 0, 1.6);
  Rng rng(506);
  // Each grain has its own seed, 600 to 613, or all 14 would be the same noise. They start within
  // 90 ms and last 30 ms, so the last is over by 0.12 s.
  for (int i = 0; i < 14; ++i) {  // grit
    double at = rng.Range(0.0, 0.09);
    t.Add(Burst(0.03, 600 + static_cast<std::uint64_t>(i), rng.Range(1500, 4000), 2.0, 0.003), at, rng.Range(0.1, 0.3));
  }
  return Finish(t, 0.55);
}
Track FootstepWater() {
  Track t(0.4, kRate);
  Track splash = NoiseTrack(0.4, 507);
  // The splash darkens from 2400 to 1000 Hz over its first 0.2 s.
  splash.SweptBandPass([](double time) { return 2400 - 1400 * std::min(1.0, time / 0.2); }, 1.0);
  splash.Shape([](double time) { return Ad(time, 0.01, 0.08); });
  t.Add(splash, 0, 1.0);
  Rng rng(508);
  for (int i = 0; i < 6; ++i) {  // bubbles: short rising chirps
    double f = rng.Range(500, 1100);
    double at = rng.Range(0.02, 0.2);
    // The chirp lasts three glide constants, so it gets about 95% of the way up: from 500 Hz it
    // ends near 1070 of its 1100.
    t.Add(Sweep(0.06, f, f * 2.2, 0.02, 0.015), at, rng.Range(0.15, 0.35));
  }
  return Finish(t, 0.55, 0.05);
}

// ---------------------------------------------------------------- impacts

Track ImpactFlesh() {
  Track t(0.3, kRate);
  Track thud = NoiseTrack(0.3, 701);
  thud.LowPass(320, 1.0);
  thud.Shape([](double time) { return Ad(time, 0.003, 0.035); });
  // The low-pass takes away most of the noise's energy, hence a gain well above that of the other
  // layers.
  t.Add(thud, 0, 2.0);
  t.Add(Burst(0.3, 702, 750, 3.0, 0.06, 0.01), 0.01, 0.8);  // wet squelch
  t.Add(Sweep(0.3, 110, 60, 0.04, 0.05), 0, 0.6);
  return Finish(t, 0.75);
}
Track ImpactWood() {
  Track t(0.3, kRate);
  t.Add(Burst(0.3, 703, 1200, 1.0, 0.01), 0, 0.8);
  // The partials fade within a few hundredths of a second, which makes a dull knock; ImpactMetal
  // uses the same method with decays up to 0.35 s and rings.
  t.Add(Partials(0.3, {{310, 0.6, 0.05}, {742, 0.4, 0.035}, {1330, 0.2, 0.02}}));
  return Finish(t, 0.75);
}
Track ImpactMetal() {
  Track t(0.8, kRate);
  t.Add(Burst(0.8, 704, 3000, 1.2, 0.006), 0, 0.8);
  t.Add(Partials(0.8, {{523, 0.5, 0.35}, {1234, 0.4, 0.25}, {2011, 0.3, 0.18}, {3170, 0.2, 0.12}, {4410, 0.12, 0.08}}));
  return Finish(t, 0.75, 0.1);
}
Track ImpactGlass() {
  Track t(0.6, kRate);
  t.Add(Burst(0.6, 705, 4500, 0.8, 0.02), 0, 0.7);
  Rng rng(706);
  for (int i = 0; i < 26; ++i) {  // shards landing
    double f = rng.Range(2200, 7500);
    // The power crowds the shards towards the start: a draw of 0.5 lands at about 0.115 s, not 0.2
    // s. The latest start is 0.4 s, so a 0.12 s shard still ends inside the track.
    double at = std::pow(rng.Unit(), 1.8) * 0.4;
    double tau = rng.Range(0.015, 0.06);
    // Later shards are also quieter, down to 0.6 of their drawn level at 0.4 s.
    t.Add(Partials(0.12, {{f, 1.0, tau}, {f * 1.47, 0.4, tau * 0.6}}), at, rng.Range(0.1, 0.35) * (1.0 - at));
  }
  return Finish(t, 0.7, 0.05);
}
Track ImpactStone() {
  Track t(0.35, kRate);
  t.Add(Burst(0.35, 707, 1600, 1.0, 0.02), 0, 1.0);
  t.Add(Sweep(0.35, 130, 80, 0.03, 0.04), 0, 0.6);
  Rng rng(708);
  // The chips start 30 ms or more after the hit and are over by 0.24 s, before the closing fade
  // begins.
  for (int i = 0; i < 8; ++i)  // debris
    t.Add(Burst(0.04, 720 + static_cast<std::uint64_t>(i), rng.Range(1800, 3500), 2.0, 0.004), rng.Range(0.03, 0.2),
          rng.Range(0.1, 0.3));
  return Finish(t, 0.75);
}

Track Explosion() {
  Track t(2.2, kRate);
  Track crack = NoiseTrack(2.2, 801);
  crack.HighPass(1500);
  crack.Shape([](double time) { return Decay(time, 0.03); });
  t.Add(crack, 0, 0.7);
  Track body = NoiseTrack(2.2, 802);
  body.LowPass(220, 0.9);
  body.Shape([](double time) { return Ad(time, 0.015, 0.45); });
  // Little of the noise is left below 220 Hz, so the body needs this large gain to carry the
  // blast.
  t.Add(body, 0, 3.5);
  t.Add(Sweep(2.2, 70, 28, 0.25, 0.6), 0, 0.9);
  Track debris = NoiseTrack(2.2, 803);
  debris.BandPass(900, 0.7);
  debris.Shape([](double time) { return Ad(time, 0.05, 0.5) * 0.4; });
  // The late start and the 50 ms attack add up, so the debris peaks about 0.1 s after the crack.
  t.Add(debris, 0.05, 0.8);
  t.Drive(2.2);
  return Finish(t, 0.95, 0.4);
}

// ---------------------------------------------------------------- voice

// A glottal saw through two formants: a wordless grunt.
Track Voice(double seconds, double f0, double f1, double formantA, double formantB, double attack, double tau,
            std::uint64_t seed) {
  Track src(seconds, kRate);
  Rng rng(seed);
  double phase = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    double time = static_cast<double>(i) / kRate;
    // The pitch moves in a straight line over the whole length: from 210 to 160 Hz it passes 185
    // halfway, and the shake below moves that by up to 3.7 Hz either way.
    double f = f0 + (f1 - f0) * std::min(1.0, time / seconds);
    f *= 1.0 + 0.02 * std::sin(2 * kPi * 6.0 * time);  // a shake in the voice
    phase += f / kRate;
    src.samples()[i] = Saw(phase) + 0.15 * rng.Bipolar();  // breath
  }
  // The filters work in place, so each formant needs its own copy of the source. They run side by
  // side; one after the other they would pass only what both let through.
  Track a = src, b = src;
  a.BandPass(formantA, 4.0);
  b.BandPass(formantB, 5.0);
  Track out(seconds, kRate);
  out.Add(a, 0, 1.0);
  out.Add(b, 0, 0.6);
  // Shaping after the mix gives both formants the same envelope, with the filters' ringing under
  // it as well.
  out.Shape([=](double time) { return Ad(time, attack, tau); });
  return out;
}

Track Pain() { return Finish(Voice(0.45, 210, 160, 720, 1150, 0.02, 0.14, 901), 0.8, 0.05); }
Track Death() {
  Track t = Voice(1.1, 170, 75, 620, 1000, 0.04, 0.4, 902);
  // One soft repeat 90 ms later, within the 1.1 s the voice was given.
  t.Echo({{0.09, 0.2}});
  return Finish(t, 0.8, 0.2);
}

// The player's own voice: higher and shorter than the enemies', so a hit taken is told
// apart from a hit given.
Track PlayerPainLittle() { return Finish(Voice(0.28, 240, 200, 760, 1250, 0.01, 0.08, 911), 0.7, 0.04); }
Track PlayerPainBig() {
  Track t = Voice(0.6, 260, 150, 700, 1100, 0.015, 0.2, 912);
  t.Add(Burst(0.6, 913, 900, 0.7, 0.05), 0, 0.25);  // a breath pushed out with it
  return Finish(t, 0.85, 0.08);
}
// A cry cut off by water: the voice through a closing low-pass, with bubbles.
Track PlayerPainDrown() {
  Track t = Voice(0.55, 220, 170, 640, 1000, 0.02, 0.18, 914);
  // The voice is muffled before the bubbles are added, so they stay bright on top of it.
  t.LowPass(900, 0.9);
  Rng rng(915);
  for (int i = 0; i < 8; ++i) {
    double f = rng.Range(350, 900);
    t.Add(Sweep(0.07, f, f * 2.0, 0.025, 0.02), rng.Range(0.05, 0.4), rng.Range(0.2, 0.4));
  }
  return Finish(t, 0.75, 0.06);
}
// A sharp in-breath after holding it: noise through a rising formant.
Track PlayerGasp() {
  Track t = NoiseTrack(0.5, 916);
  // Rises from 900 to 2500 Hz in a quarter of a second and stays there while the breath dies away.
  t.SweptBandPass([](double time) { return 900 + 1600 * std::min(1.0, time / 0.25); }, 2.5);
  t.Shape([](double time) { return Ad(time, 0.06, 0.12); });
  return Finish(t, 0.6, 0.08);
}
// Push-off: a scuff of the sole and a short exhale.
Track PlayerJump() {
  Track t(0.3, kRate);
  t.Add(Burst(0.3, 917, 1800, 1.0, 0.015), 0, 0.8);
  t.Add(Sweep(0.3, 150, 110, 0.03, 0.025), 0, 0.5);
  Track breath = NoiseTrack(0.3, 918);
  breath.BandPass(1300, 1.5);
  // The shifted time keeps the breath silent for 20 ms, since Ad returns 0 below zero. It peaks at
  // 50 ms, after the scuff.
  breath.Shape([](double time) { return Ad(time - 0.02, 0.03, 0.06); });
  t.Add(breath, 0, 0.35);
  return Finish(t, 0.55, 0.04);
}
// Coming down: both feet at once, a heavier thud than a step, and the knees giving.
Track PlayerLand() {
  Track t(0.35, kRate);
  Track thud = NoiseTrack(0.35, 919);
  thud.LowPass(320, 0.9);
  thud.Shape([](double time) { return Ad(time, 0.003, 0.05); });
  t.Add(thud, 0, 1.8);
  t.Add(Sweep(0.35, 110, 60, 0.04, 0.06), 0, 0.9);
  t.Add(Burst(0.35, 920, 2000, 1.2, 0.01), 0, 0.5);
  t.Add(Burst(0.35, 921, 2400, 1.4, 0.008), 0.025, 0.35);  // the second foot
  return Finish(t, 0.7, 0.05);
}

// ---------------------------------------------------------------- props

// A wooden lid knocked open: a latch click, a creak of the hinge, the lid falling back.
Track BoxOpen() {
  Track t(0.8, kRate);
  t.Add(Click(0.08, 1101, 3000, 1900), 0, 0.7);
  Track creak(0.35, kRate);
  Rng rng(1102);
  double phase = 0;
  for (std::size_t i = 0; i < creak.size(); ++i) {
    double time = static_cast<double>(i) / kRate;
    // A slow swing of 40 Hz around 95 plus a jitter of up to 6 Hz on every sample. Summing the
    // phase keeps the wave in one piece although the frequency jumps.
    double f = 95 + 40 * std::sin(2 * kPi * 2.5 * time) + 6 * rng.Bipolar();
    phase += f / kRate;
    creak.samples()[i] = Saw(phase);
  }
  creak.BandPass(1400, 3.0);
  creak.Shape([](double time) { return Ad(time, 0.05, 0.12); });
  t.Add(creak, 0.05, 0.6);
  Track lid(0.4, kRate);
  lid.Add(Burst(0.4, 1103, 450, 0.9, 0.03), 0, 1.0);
  lid.Add(Sweep(0.4, 170, 120, 0.04, 0.05), 0, 0.7);
  lid.Add(Partials(0.4, {{760, 0.2, 0.03}, {1240, 0.1, 0.02}}));
  // The lid lands just before the creak ends at 0.40 s and is over at 0.78 s, inside the 0.8 s
  // track.
  t.Add(lid, 0.38, 0.9);
  return Finish(t, 0.75, 0.05);
}

// ---------------------------------------------------------------- interface and music

Track UiClick() {
  Track t(0.06, kRate);
  // The second partial is exactly an octave above the first, so this click has a clear pitch,
  // unlike the mechanical Click.
  t.Add(Partials(0.06, {{1760, 0.7, 0.01}, {3520, 0.2, 0.005}}));
  t.Add(Burst(0.06, 1001, 5000, 1.5, 0.002), 0, 0.4);
  // At 60 ms in all, the default 20 ms fade would take a third of the sound.
  return Finish(t, 0.5, 0.01);
}

// A plucked note: square and triangle mixed, decaying.
Track Note(double note, double seconds, double tau, double squareMix = 0.3) {
  Track t(seconds, kRate);
  const double f = Midi(note);
  t.Generate([=](double time) {
    double p = f * time;
    // The square goes in at half level: the default mix of 0.3 is 0.7 triangle and 0.15 square,
    // and a mix of 0 is a plain triangle. The 4 ms attack keeps the note from starting with a
    // click.
    return ((1 - squareMix) * Triangle(p) + squareMix * Square(p) * 0.5) * Ad(time, 0.004, tau);
  });
  return t;
}

Track JingleWin() {
  Track t(1.9, kRate);
  const double notes[] = {72, 76, 79, 84};  // C E G C, rising
  for (int i = 0; i < 4; ++i) t.Add(Note(notes[i], 0.6, 0.15), 0.11 * i, 0.8);
  // Four notes sound together here, so each gets little more than half the gain of the single
  // ones. The chord ends at 1.88 s, just inside the track.
  for (double n : {72.0, 76.0, 79.0, 84.0}) t.Add(Note(n, 1.4, 0.45, 0.2), 0.48, 0.45);  // held chord
  t.LowPass(5000);
  return Finish(t, 0.8, 0.3);
}

Track JingleLose() {
  Track t(1.9, kRate);
  const double notes[] = {67, 66, 65};  // G F# F, falling
  for (int i = 0; i < 3; ++i) t.Add(Note(notes[i], 0.5, 0.18, 0.1), 0.22 * i, 0.8);
  Track last = Note(64, 1.2, 0.5, 0.1);
  // This varies the loudness by 15% five times a second; the pitch stays put.
  last.Shape([](double time) { return 1.0 + 0.15 * std::sin(2 * kPi * 5.0 * time); });  // wobble
  t.Add(last, 0.66, 0.9);
  // An octave below the last note, which itself goes one semitone further down than the run before
  // it.
  t.Add(Note(52, 1.2, 0.5, 0.0), 0.66, 0.6);
  t.LowPass(2500);
  return Finish(t, 0.75, 0.3);
}

Track JingleWaveStart() {
  Track t(1.6, kRate);
  const double notes[] = {57, 57, 64};  // A A E: a call to arms
  for (int i = 0; i < 3; ++i) t.Add(Note(notes[i], 0.35, 0.12, 0.15), 0.16 * i, 0.8);
  // An octave above the opening A, with the next line two octaves below this one, so the call ends
  // wide. Both finish at 1.5 s.
  t.Add(Note(69, 1.0, 0.4, 0.2), 0.5, 0.8);
  t.Add(Note(45, 1.0, 0.4, 0.0), 0.5, 0.6);
  t.LowPass(3500);
  return Finish(t, 0.8, 0.3);
}

Track JingleWaveEnd() {
  Track t(2.2, kRate);
  const double notes[] = {69, 72, 76, 81};  // A C E A, rising
  for (int i = 0; i < 4; ++i) t.Add(Note(notes[i], 0.5, 0.15), 0.12 * i, 0.8);
  // The run used 72, the minor third; the chord has 73 in its place, which turns the ending major.
  for (double n : {69.0, 73.0, 76.0, 81.0}) t.Add(Note(n, 1.6, 0.5, 0.2), 0.52, 0.45);  // major chord
  t.LowPass(5000);
  return Finish(t, 0.8, 0.3);
}

// Four bars at 120 beats a minute, Am F C G; every tail wraps so the loop is seamless.
Track MusicMenu() {
  // A beat is 0.5 s and a bar 2 s, so the four bars make a loop of exactly 8 s.
  const double beat = 0.5, bar = 4 * beat;
  Track t(4 * bar, kRate);
  const std::array<std::array<double, 3>, 4> chords = {{{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
  // Each root is an octave below the first note of its chord, so changing a chord means changing
  // its root too.
  const double roots[] = {45, 41, 36, 43};
  for (int b = 0; b < 4; ++b) {
    const double start = b * bar;
    // Pad: detuned saws, low-passed, swelling over the bar.
    Track pad(bar + 0.5, kRate);
    for (double n : chords[static_cast<std::size_t>(b)]) {
      const double f = Midi(n);
      // The second saw is 0.4% sharp: at 220 Hz the two beat a little under once a second. The 0.3
      // offset keeps them from starting in step.
      pad.Generate([=](double time) { return 0.5 * (Saw(f * time) + Saw(f * 1.004 * time + 0.3)); });
    }
    pad.LowPass(1100, 0.8);
    pad.Shape([=](double time) { return Ad(time, 0.25, 1.2) * 0.35; });
    // The pad is half a second longer than its bar and overlaps the next. In the last bar it runs
    // from 6 to 8.5 s, so the wrap puts its end over the first half second.
    t.Add(pad, start, 1.0, true);
    // Bass on each beat.
    for (int k = 0; k < 4; ++k) t.Add(Note(roots[b], 0.45, 0.18, 0.0), start + k * beat, 0.6, true);
    // Arpeggio in eighths.
    const auto& c = chords[static_cast<std::size_t>(b)];
    // Chord notes raised by one octave, with the first raised by two in the middle. For the
    // opening chord this gives 69, 72, 76, 72, 81, 76, 72, 76.
    const double pattern[] = {c[0] + 12, c[1] + 12, c[2] + 12, c[1] + 12, c[0] + 24, c[2] + 12, c[1] + 12, c[2] + 12};
    // Half a beat is 0.25 s and a note lasts 0.4 s, so neighbours overlap.
    for (int k = 0; k < 8; ++k) t.Add(Note(pattern[k], 0.4, 0.09, 0.4), start + k * beat / 2, 0.22, true);
    // Soft kick on 1 and 3, hat on the off-beats.
    for (int k : {0, 2}) t.Add(Sweep(0.25, 120, 45, 0.02, 0.07), start + k * beat, 0.7, true);
    // The seed is different for each of the 16 hats, from 1100 to 1115, so no two are the same
    // noise.
    for (int k = 0; k < 4; ++k)
      t.Add(Burst(0.06, 1100 + static_cast<std::uint64_t>(b * 4 + k), 7000, 1.0, 0.012), start + k * beat + beat / 2, 0.12, true);
  }
  // The two steps of Finish that leave the ends alone. The wrapped tails must already be in the
  // mix, as they count towards both the offset and the peak.
  t.RemoveDc();
  t.Normalize(0.7);
  return t;  // no fade: it loops
}

// ---------------------------------------------------------------- enemies

Track ZombieGroan() {
  Track t = Voice(1.4, 92, 78, 480, 860, 0.2, 0.6, 1201);
  // A second, lower voice comes in at 0.35 s and ends at 1.35 s, so the groan swells twice within
  // its 1.4 s.
  t.Add(Voice(1.0, 88, 70, 420, 760, 0.1, 0.4, 1202), 0.35, 0.6);
  t.Drive(1.6);
  return Finish(t, 0.75, 0.2);
}
Track ZombieAlert() {
  // A 30 ms attack in place of the groan's 200 ms, and a higher pitch, make this one start
  // abruptly.
  Track t = Voice(0.9, 150, 105, 680, 1150, 0.03, 0.32, 1203);
  t.Drive(2.2);
  return Finish(t, 0.8, 0.1);
}
Track ZombieDie() {
  Track t = Voice(1.5, 125, 50, 540, 820, 0.04, 0.5, 1204);
  // The impact comes already finished with a peak of 0.75, so 0.4 brings it to about 0.3 under the
  // voice.
  t.Add(ImpactFlesh(), 0.05, 0.4);
  t.Drive(1.5);
  return Finish(t, 0.8, 0.25);
}
Track RobotShot() {
  Track t = MakeShot({0.35, 3800, 0.01, 2600, 1.6, 0.03, 260, 140, 0.04, 1400, 0.08, 0.25, 1.8}, 1205);
  // Added after MakeShot has applied its drive, so the ring keeps its separate partials.
  t.Add(Partials(0.35, {{1870, 0.25, 0.05}, {2950, 0.18, 0.035}, {4420, 0.1, 0.02}}));  // a metallic ring
  return Finish(t, 0.85, 0.04);
}
Track RobotAlert() {
  Track t(0.5, kRate);
  t.Add(Note(88, 0.14, 0.06, 0.8), 0, 0.7);
  // Two mostly square beeps, about 1319 and then 1760 Hz, with a 20 ms gap between them.
  t.Add(Note(93, 0.2, 0.08, 0.8), 0.16, 0.7);
  return Finish(t, 0.6, 0.03);
}
Track RobotDie() {
  Track t(2.0, kRate);
  // A motor winding down, then sparks and a clatter.
  Track motor(1.4, kRate);
  double phase = 0;
  for (std::size_t i = 0; i < motor.size(); ++i) {
    double time = static_cast<double>(i) / kRate;
    // The motor slows from 220 Hz towards 40 and is near 106 Hz after 0.45 s.
    double f = 40 + 180 * std::exp(-time / 0.45);
    phase += f / kRate;
    motor.samples()[i] = Square(phase) * 0.4 * Decay(time, 0.7);
  }
  motor.LowPass(1800);
  t.Add(motor, 0, 1.0);
  Rng rng(1206);
  // The sparks start within the first 0.8 s, while the motor still runs; the clatter waits until
  // 1.0 s and ends at 1.8 s.
  for (int i = 0; i < 10; ++i)
    t.Add(Burst(0.05, 1210 + static_cast<std::uint64_t>(i), rng.Range(3000, 6000), 2.0, 0.006), rng.Range(0.05, 0.8),
          rng.Range(0.2, 0.5));
  t.Add(ImpactMetal(), 1.0, 0.7);
  return Finish(t, 0.85, 0.3);
}
Track MorvekBlow() {
  Track t(0.6, kRate);
  t.Add(Sweep(0.6, 95, 32, 0.05, 0.16), 0, 1.2);
  Track body = NoiseTrack(0.6, 1220);
  body.LowPass(260, 0.9);
  body.Shape([](double time) { return Ad(time, 0.004, 0.07); });
  t.Add(body, 0, 2.0);
  // A finished swing laid quietly over the thump, starting at the same moment and ending before
  // it.
  t.Add(MeleeSwing(), 0, 0.3);
  t.Drive(1.8);
  return Finish(t, 0.9, 0.08);
}
Track MorvekRoar() {
  Track t = Voice(1.3, 70, 58, 380, 700, 0.08, 0.55, 1221);
  // The second voice starts half as high again as the first, 105 against 70 Hz, and 50 ms later,
  // which thickens the roar.
  t.Add(Voice(1.1, 105, 85, 520, 980, 0.1, 0.45, 1222), 0.05, 0.5);
  t.Drive(2.6);
  return Finish(t, 0.85, 0.2);
}
Track BrianScream() {
  // The pitch climbs here, where the other creature voices fall. A second voice about 8% higher
  // joins 40 ms later and rubs against it.
  Track t = Voice(1.2, 520, 760, 1100, 2400, 0.03, 0.5, 1223);
  t.Add(Voice(1.0, 560, 820, 1250, 2700, 0.05, 0.4, 1224), 0.04, 0.5);
  return Finish(t, 0.8, 0.2);
}

// A wordless line of speech: voiced syllables with their own pitch steps.
Track Babble(const std::vector<std::array<double, 3>>& syllables, double formantA, double formantB, std::uint64_t seed) {
  // The length is added up before mixing because the track is sized once. Syllables of 0.16 and
  // 0.3 s give 0.57, plus 0.1 for the end; they start at 0.02 and 0.21 s and finish at 0.51.
  double total = 0.05;
  for (const auto& s : syllables) total += s[0] + 0.03;
  Track t(total + 0.1, kRate);
  double at = 0.02;
  std::uint64_t k = 0;
  for (const auto& s : syllables) {  // length, start pitch, end pitch
    // The decay follows the syllable's length, so short ones do not sound cut off. The seed moves
    // on by one each time; callers leave gaps of ten between lines so their breath noise does not
    // repeat.
    t.Add(Voice(s[0], s[1], s[2], formantA, formantB, 0.015, s[0] * 0.45, seed + k++), at, 1.0);
    at += s[0] + 0.03;
  }
  return Finish(t, 0.75, 0.04);
}
// The pitch steps carry the meaning: both stay lines end on a fall, and both follow lines end on a
// rise.
Track FriendStay1() { return Babble({{0.16, 180, 170}, {0.3, 190, 140}}, 700, 1200, 1230); }
Track FriendStay2() { return Babble({{0.12, 170, 175}, {0.12, 185, 180}, {0.28, 175, 130}}, 650, 1300, 1240); }
Track FriendFollow1() { return Babble({{0.14, 160, 175}, {0.26, 175, 220}}, 720, 1250, 1250); }
Track FriendFollow2() { return Babble({{0.2, 170, 190}, {0.14, 190, 200}, {0.22, 200, 235}}, 680, 1150, 1260); }
Track FriendMoveTo1() { return Babble({{0.22, 200, 180}, {0.22, 185, 180}}, 750, 1300, 1270); }
Track FriendMoveTo2() { return Babble({{0.12, 190, 200}, {0.3, 210, 170}}, 700, 1350, 1280); }
Track FriendJoke() {
  // A set-up and a laugh: a run of short rising syllables.
  Track t = Babble({{0.18, 170, 180}, {0.2, 180, 160}, {0.14, 170, 200}}, 700, 1200, 1290);
  Track laugh = Babble({{0.08, 260, 240}, {0.08, 250, 230}, {0.08, 240, 220}, {0.08, 230, 210}, {0.16, 220, 180}}, 800,
                       1400, 1300);
  // Both halves have already been through Finish, so they meet at faded ends without a click. The
  // laugh's place comes from the first half's real length, so the set-up can change freely.
  Track out(t.seconds() + laugh.seconds(), kRate);
  out.Add(t, 0, 1.0);
  out.Add(laugh, t.seconds(), 0.9);
  return Finish(out, 0.75, 0.05);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. It stores the functions without running them, and sound is made only when one is called.
// The builders are local to this source, so a new one can be reached from outside only through an
// entry here.
const std::vector<SoundRecipe>& AllSounds() {
  static const std::vector<SoundRecipe> sounds = {
      {"Shot_Pistol", "pistol shot", ShotPistol},
      {"Shot_Shotgun", "shotgun blast", ShotShotgun},
      {"Shot_Smg", "submachine gun shot (one round)", ShotSmg},
      {"Shot_Rifle", "assault rifle shot", ShotRifle},
      {"Shot_Sniper", "sniper rifle shot with echo", ShotSniper},
      {"Shot_Rocket", "rocket launch", ShotRocket},
      {"Reload", "magazine out, in, slide", Reload},
      {"Empty_Click", "dry fire", EmptyClick},
      {"Melee_Swing", "melee whoosh", MeleeSwing},
      {"Footstep_Wood", "footstep on wood", FootstepWood},
      {"Footstep_Stone", "footstep on stone", FootstepStone},
      {"Footstep_Metal", "footstep on metal", FootstepMetal},
      {"Footstep_Dirt", "footstep on dirt", FootstepDirt},
      {"Footstep_Water", "footstep in water", FootstepWater},
      {"Impact_Flesh", "bullet into flesh", ImpactFlesh},
      {"Impact_Wood", "bullet into wood", ImpactWood},
      {"Impact_Metal", "bullet on metal", ImpactMetal},
      {"Impact_Glass", "glass breaking", ImpactGlass},
      {"Impact_Stone", "bullet on stone", ImpactStone},
      {"Explosion", "explosion", Explosion},
      {"Pain", "pain grunt", Pain},
      {"Death", "death groan", Death},
      {"Player_PainLittle", "player hurt a little", PlayerPainLittle},
      {"Player_PainBig", "player hurt badly", PlayerPainBig},
      {"Player_PainDrown", "player hurt under water", PlayerPainDrown},
      {"Player_Gasp", "player gasps for air", PlayerGasp},
      {"Player_Jump", "player jumps", PlayerJump},
      {"Player_Land", "player lands", PlayerLand},
      {"boxopen", "prize box opening", BoxOpen},
      {"Zombie_Groan", "zombie groan (taunt)", ZombieGroan},
      {"Zombie_Alert", "zombie alert snarl", ZombieAlert},
      {"Zombie_Die", "zombie death", ZombieDie},
      {"Robot_Shot", "robot gun shot", RobotShot},
      {"Robot_Alert", "robot alert beeps", RobotAlert},
      {"Robot_Die", "robot shutting down", RobotDie},
      {"Morvek_Blow", "Morvek heavy blow", MorvekBlow},
      {"Morvek_Roar", "Morvek roar", MorvekRoar},
      {"Brian_Scream", "scream", BrianScream},
      {"Friend_Stay1", "friend: stay (1)", FriendStay1},
      {"Friend_Stay2", "friend: stay (2)", FriendStay2},
      {"Friend_Follow1", "friend: follow (1)", FriendFollow1},
      {"Friend_Follow2", "friend: follow (2)", FriendFollow2},
      {"Friend_MoveTo1", "friend: moving there (1)", FriendMoveTo1},
      {"Friend_MoveTo2", "friend: moving there (2)", FriendMoveTo2},
      {"Friend_Joke", "friend: a joke and a laugh", FriendJoke},
      {"UI_Click", "interface click", UiClick},
      {"Jingle_Win", "level won", JingleWin},
      {"Jingle_Lose", "level lost", JingleLose},
      {"Jingle_WaveStart", "survival wave released", JingleWaveStart},
      {"Jingle_WaveEnd", "survival wave won", JingleWaveEnd},
      {"Music_Menu", "menu music, 8 s seamless loop", MusicMenu},
  };
  return sounds;
}

}  // namespace synth
