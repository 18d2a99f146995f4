// WAVE decoding: the formats we read, every way a file can be malformed or cut short, and
// clips loaded by resource path through the game's content.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Wav.h"
#include "engine/math/Rng.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

// Game code keeps lists of clips (footsteps per surface); they load from lists of paths.
class FootstepSet : public Component {
 public:
  // A null entry is allowed and keeps its place in the list, so code that walks the steps must be
  // ready for it.
  std::vector<AudioClipRef> steps;
};
TOVAK_REGISTER(FootstepSet, Component) { t.Field("steps", &FootstepSet::steps); }

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// WAVE numbers are little-endian, so the low byte goes first: 0xFFFE is stored as FE, FF. The
// casts drop everything above 16 bits.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first as well, so 22050 (0x5622) becomes 22 56 00 00.
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Byte by byte: GCC 12 misreads a range insert into a small vector as an overflow.
void Tag(Bytes& b, const char* t) {
  // Exactly four characters are read, so a shorter tag needs its padding spelled out, as in "fmt "
  // with its trailing space.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}
void Append(Bytes& b, const Bytes& more) {
  for (std::uint8_t v : more) b.push_back(v);
}

// The defaults describe 16-bit mono PCM at 22050 Hz, so a case names only what it changes.
// Designated initializers must follow the order of these fields; reordering them stops the cases
// from compiling.
struct Fmt {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right one
  bool extensible = false;
  std::uint16_t subTag = 1;
};

// Writes the chunk body by hand rather than through the engine's encoder, so that a case can hold
// values no valid file would have.
Bytes FmtChunk(const Fmt& f) {
  Bytes b;
  Tag(b, "fmt ");
  // The long form adds 2 + 2 + 4 + 2 + 14 = 24 bytes to the basic 16, which gives 40. Any change
  // to the fields below must keep this sum right.
  Put32(b, f.extensible ? 40 : 16);
  Put16(b, f.extensible ? 0xFFFE : f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // Stereo 16-bit gives 2 * 16 / 8 = 4. The division rounds down, so 12-bit mono would give 1 and
  // 4-bit mono 0; those cases pass their own block size.
  std::uint16_t align = f.blockAlign >= 0 ? static_cast<std::uint16_t>(f.blockAlign) : static_cast<std::uint16_t>(f.channels * f.bits / 8);
  // The byte rate follows whichever block size was chosen, so a false blockAlign falsifies this
  // field too.
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  if (f.extensible) {
    // Counts the bytes after this field: 2 + 4 + 2 + 14 = 22.
    Put16(b, 22);
    Put16(b, f.bits);
    Put32(b, f.channels == 2 ? 3 : 4);
    Put16(b, f.subTag);
    static const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (std::uint8_t v : guidTail) b.push_back(v);
  }
  return b;
}

// A declared size of zero or more is written in place of the real one, which lets a case claim
// more data than it holds. The parameter has 64 bits so that 0xFFFFFFF0 stays positive and is not
// taken for the -1 default.
Bytes Chunk(const char* tag, const Bytes& body, std::int64_t declared = -1) {
  Bytes b;
  Tag(b, tag);
  Put32(b, declared >= 0 ? static_cast<std::uint32_t>(declared) : static_cast<std::uint32_t>(body.size()));
  Append(b, body);
  // RIFF chunks start on even offsets, and the pad byte is not counted in the size: a body of 3
  // bytes declares 3 but takes up 4. Without it the next chunk header would be read one byte off.
  if (body.size() % 2 && declared < 0) b.push_back(0);
  return b;
}

// The body is built first because the RIFF size covers the "WAVE" tag and the chunks, but not its
// own 8-byte header. A 24-byte fmt chunk and a 12-byte data chunk give 4 + 24 + 12 = 40 in a file
// of 48 bytes.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  Tag(body, "WAVE");
  for (const Bytes& c : chunks) Append(body, c);
  Bytes b;
  Tag(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(body.size()));
  Append(b, body);
  return b;
}

// The cast keeps the two's complement bits, so -32768 becomes 0x8000 and is stored as 00 80.
Bytes Pcm16(std::initializer_list<std::int16_t> s) {
  Bytes b;
  for (auto v : s) Put16(b, static_cast<std::uint16_t>(v));
  return b;
}

// Copies the bit pattern of each float; a numeric conversion would turn 0.25 into 0 and could not
// carry NaN.
Bytes Float32(std::initializer_list<float> s) {
  Bytes b;
  for (float f : s) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, u);
  }
  return b;
}

TEST(WavDecode, ReadsEachSupportedFormat) {
  struct Case {
    const char* what;
    Bytes file;
    int channels, rate, frames;
    std::vector<float> samples;
  };
  // Integer samples are divided by half their range: 16384 / 32768 = 0.5, and the unsigned byte
  // 255 gives (255 - 128) / 128. Full negative scale is thus exactly -1, while 32767 stays just
  // below 1. In the partial frame case, 6 bytes hold one 4-byte stereo frame, and the 2 left over
  // are dropped.
  const std::vector<Case> cases = {
      {"16-bit mono", Riff({FmtChunk({}), Chunk("data", Pcm16({0, 16384, -32768, 32767}))}), 1, 22050, 4,
       {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
      {"8-bit stereo, unsigned", Riff({FmtChunk({.channels = 2, .rate = 8000, .bits = 8}), Chunk("data", Bytes{128, 255, 0, 192})}),
       2, 8000, 2, {0.0f, 127 / 128.0f, -1.0f, 0.5f}},
      {"float32 stereo, out-of-range and NaN tamed",
       Riff({FmtChunk({.tag = 3, .channels = 2, .rate = 44100, .bits = 32}), Chunk("data", Float32({0.25f, -0.75f, 3.0f, NAN}))}),
       2, 44100, 2, {0.25f, -0.75f, 1.0f, 0.0f}},
      {"24-bit mono", Riff({FmtChunk({.bits = 24}), Chunk("data", Bytes{0x00, 0x00, 0x40, 0x00, 0x00, 0xC0})}), 1, 22050, 2,
       {0.5f, -0.5f}},
      {"extensible PCM", Riff({FmtChunk({.extensible = true}), Chunk("data", Pcm16({8192}))}), 1, 22050, 1, {0.25f}},
      {"data before fmt, odd-sized extra chunk padded", Riff({Chunk("LIST", Bytes{1, 2, 3}), Chunk("data", Pcm16({-16384})), FmtChunk({})}),
       1, 22050, 1, {-0.5f}},
      {"trailing partial frame dropped", Riff({FmtChunk({.channels = 2}), Chunk("data", Bytes{0, 0x40, 0, 0x40, 0, 0x40})}), 2, 22050,
       1, {0.5f, 0.5f}},
      {"empty data", Riff({FmtChunk({}), Chunk("data", Bytes{})}), 1, 22050, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto wav = DecodeWav(c.file, "case.wav", &error);
    ASSERT_TRUE(wav.has_value()) << error;
    EXPECT_EQ(wav->channels, c.channels);
    EXPECT_EQ(wav->frequency, c.rate);
    EXPECT_EQ(wav->frames(), static_cast<std::size_t>(c.frames));
    // The sizes must match before the loop below indexes both lists by the same counter.
    ASSERT_EQ(wav->samples.size(), c.samples.size());
    // One 16-bit step is about 3e-5, so this tolerance still catches a sample that is a single
    // step off. A NaN fails the comparison too.
    for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(wav->samples[i], c.samples[i], 1e-6f) << i;
  }
}

// Each case must be refused for its own reason, so a decoder that rejects the file on some other
// ground still fails the test.
TEST(WavDecode, RejectsMalformedFilesNamingThem) {
  const Bytes good16 = Pcm16({1, 2});
  Bytes wrongMagic = Riff({FmtChunk({}), Chunk("data", good16)});
  std::memcpy(wrongMagic.data(), "RIFX", 4);
  // Fourteen zero bytes would also mean a bad format tag and no channels, so the length has to be
  // checked before the values.
  Bytes shortFmt = Riff({Chunk("fmt ", Bytes(14, 0)), Chunk("data", good16)});
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  // Some cases pass a block size so that rounding to 0 does not add a second fault. In the 4 GiB
  // case the LIST body starts at byte 44; adding 0xFFFFFFF0 to that in 32 bits would wrap round to
  // 28 and look as if it fits.
  const std::vector<Case> cases = {
      {"empty", {}, "not a WAVE file"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAVE file"},
      {"big-endian RIFX", wrongMagic, "not a WAVE file"},
      {"no fmt", Riff({Chunk("data", good16)}), "no fmt chunk"},
      {"no data", Riff({FmtChunk({})}), "no data chunk"},
      {"fmt too short", shortFmt, "fmt chunk too short"},
      {"two fmt", Riff({FmtChunk({}), FmtChunk({}), Chunk("data", good16)}), "two fmt"},
      {"data cut short", Riff({FmtChunk({}), Chunk("data", good16, 4000)}), "truncated"},
      {"chunk size near 4 GiB", Riff({FmtChunk({}), Chunk("LIST", Bytes{}, 0xFFFFFFF0u), Chunk("data", good16)}), "truncated"},
      {"ADPCM", Riff({FmtChunk({.tag = 2, .bits = 4, .blockAlign = 1}), Chunk("data", good16)}), "unsupported sample format 2"},
      {"extensible ADPCM", Riff({FmtChunk({.extensible = true, .subTag = 2}), Chunk("data", good16)}), "unsupported sample format"},
      {"no channels", Riff({FmtChunk({.channels = 0, .blockAlign = 2}), Chunk("data", good16)}), "channel count 0"},
      {"six channels", Riff({FmtChunk({.channels = 6}), Chunk("data", good16)}), "channel count 6"},
      {"rate 0", Riff({FmtChunk({.rate = 0}), Chunk("data", good16)}), "sample rate 0"},
      {"12-bit", Riff({FmtChunk({.bits = 12, .blockAlign = 2}), Chunk("data", good16)}), "12 bits"},
      {"16-bit float", Riff({FmtChunk({.tag = 3, .bits = 16}), Chunk("data", good16)}), "16 bits for float"},
      {"block size lies", Riff({FmtChunk({.blockAlign = 0}), Chunk("data", good16)}), "block size 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(DecodeWav(c.file, "Sounds/Bad.wav", &error).has_value());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("Sounds/Bad.wav: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Untrusted bytes: every prefix of a valid file and seeded byte damage must decode or be
// refused, never read out of bounds (the sanitizer build checks the reads).
TEST(WavDecode, SurvivesEveryTruncationAndDamage) {
  std::vector<float> tone(300);
  // A sawtooth from -0.5 to 0.48 that repeats every 50 values; as stereo the 300 samples make 150
  // frames.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(i % 50) / 50.0f - 0.5f;
  const Bytes file = [&] {
    Bytes b = EncodeWav16(tone, 2, 22050);
    return b;
  }();
  int refused = 0;
  // Starts with the empty input and stops one byte short of the whole file.
  for (std::size_t n = 0; n < file.size(); ++n) {
    std::string error;
    auto wav = DecodeWav(std::span(file.data(), n), "cut.wav", &error);
    if (!wav) {
      ++refused;
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_GT(refused, 40);  // at least every cut inside the headers is refused
  // The fixed seed makes the same damage on every run, so a failure can be repeated.
  Rng rng(7);
  for (int round = 0; round < 2000; ++round) {
    // Starts again from the intact file, so damage never builds up from round to round.
    Bytes damaged = file;
    for (int k = 0; k < 4; ++k)
      damaged[static_cast<std::size_t>(rng.Range(0, 60))] = static_cast<std::uint8_t>(rng.Range(0, 256));
    std::string error;
    auto wav = DecodeWav(damaged, "damaged.wav", &error);
    // Damage may leave a readable file, so decoding is allowed here. The sample count is then
    // checked against the bytes really present, which a damaged size field must not inflate.
    if (wav) {
      EXPECT_TRUE(wav->channels == 1 || wav->channels == 2);
      EXPECT_LE(wav->samples.size() * 2, damaged.size());
    }
  }
}

class ClipLoadTest : public AudioGameTest {
 protected:
  // Called from the base SetUp while it builds the game, so the folder exists before the game
  // does. The tests add their files afterwards.
  GameConfig Config() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("tovak-audio-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "resources" / "Sounds");
    GameConfig c;
    c.contentRoot = root;
    return c;
  }
  void TearDown() override {
    // The game goes first, then the cached clips, then the files. Both tests load "Sounds/Beep"
    // with different contents, so a clip left in the cache would give the second one the wrong
    // samples.
    AudioGameTest::TearDown();
    AudioClip::ClearCache();
    fs::remove_all(root);
  }
  void Write(const std::string& rel, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete when a
    // test goes on to load it.
    std::ofstream(root / "resources" / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path root;
};

TEST_F(ClipLoadTest, LoadsByResourcePathOnceAndReportsBadFiles) {
  // 2205 samples at 22050 Hz last 0.1 seconds, the length expected below.
  std::vector<float> samples(2205, 0.5f);
  Write("Sounds/Beep.wav", EncodeWav16(samples, 1, 22050));
  Write("Sounds/Broken.wav", Bytes{'R', 'I', 'F', 'F', 0, 0});

  AudioClipRef beep = AudioClip::Load("Sounds/Beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name(), "Beep");
  EXPECT_EQ(beep->samples(), 2205);
  EXPECT_EQ(beep->channels(), 1);
  EXPECT_EQ(beep->frequency(), 22050);
  EXPECT_FLOAT_EQ(beep->length(), 0.1f);
  EXPECT_EQ(AudioClip::Load("Sounds/Beep"), beep);  // cached

  LogCapture log;
  EXPECT_EQ(AudioClip::Load("Sounds/Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Broken.wav"));
  EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
  EXPECT_TRUE(log.Contains("Sounds/Missing"));
  EXPECT_EQ(AudioClip::Load("../../etc/passwd"), nullptr);
}

// Clip fields are resource paths in content; a copy of a source keeps its clip, also one
// made in code; a bad path is a field error that leaves the old value.
TEST_F(ClipLoadTest, ClipFieldsReadAndWritePaths) {
  Write("Sounds/Beep.wav", EncodeWav16(std::vector<float>(100, 0.1f), 1, 22050));
  AudioSource* s = MakeSource("Speaker");
  const FieldInfo* field = s->type().FindField("clip");
  ASSERT_NE(field, nullptr);
  ResolveContext ctx;
  // A setter returns an empty string on success and the error text otherwise.
  EXPECT_EQ(field->set(*s, Value("Sounds/Beep"), ctx), "");
  ASSERT_NE(s->clip, nullptr);
  EXPECT_EQ(s->clip->name(), "Beep");
  EXPECT_EQ(field->get(*s), Value("Sounds/Beep"));

  std::string err = field->set(*s, Value("Sounds/Nope"), ctx);
  EXPECT_NE(err.find("Sounds/Nope"), std::string::npos);
  EXPECT_EQ(s->clip->name(), "Beep");
  EXPECT_NE(field->set(*s, Value(3), ctx), "");
  // A null value is not an error: it clears the clip, unlike the number above, which is refused.
  EXPECT_EQ(field->set(*s, Value(), ctx), "");
  EXPECT_EQ(s->clip, nullptr);

  auto* set = s->gameObject()->AddComponent<FootstepSet>();
  const FieldInfo* steps = set->type().FindField("steps");
  EXPECT_EQ(steps->set(*set, Value(Value::List{"Sounds/Beep", Value()}), ctx), "");
  ASSERT_EQ(set->steps.size(), 2u);
  EXPECT_EQ(set->steps[0], AudioClip::Load("Sounds/Beep"));
  EXPECT_EQ(set->steps[1], nullptr);
  // Elements are counted from 0, so the second path is element 1.
  EXPECT_NE(steps->set(*set, Value(Value::List{"Sounds/Beep", "Sounds/Gone"}), ctx).find("element 1"), std::string::npos);

  // This clip has no file behind it, so a copy that went through a resource path would lose it.
  s->clip = DcClip(0.25f, 10);
  GameObject* copy = game->Instantiate(*s->gameObject());
  EXPECT_EQ(copy->GetComponent<AudioSource>()->clip, s->clip);
  EXPECT_EQ(copy->GetComponent<AudioSource>()->playOnAwake, false);
}

TEST(ShippedSounds, EveryFileLoadsAsShortMonoPcm) {
  const fs::path dir = fs::path(TOVAK_SOURCE_DIR) / "content" / "resources" / "Sounds";
  if (!fs::exists(dir)) GTEST_SKIP() << "no sounds made yet";
  std::uintmax_t total = 0;
  int count = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".wav") continue;
    SCOPED_TRACE(e.path().filename().string());
    std::string error;
    auto wav = ReadWavFile(e.path(), &error);
    ASSERT_TRUE(wav.has_value()) << error;
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_TRUE(wav->frequency == 22050 || wav->frequency == 44100);
    EXPECT_GT(wav->frames(), 0u);
    float peak = 0;
    for (float s : wav->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f);  // not silent
    total += e.file_size();
    ++count;
  }
  // A folder without a single .wav file must fail, as the loop would then have checked nothing.
  EXPECT_GT(count, 0);
  // The limit of 3 MiB holds for all the files together, not for each one.
  EXPECT_LT(total, 3u * 1024 * 1024);
}

}  // namespace
}  // namespace engine::test
