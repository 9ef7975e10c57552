// Picture readers (good, truncated and hostile files), mip chains with the
// alpha-weighted rule, custom levels, the level reduction and ".seq" files.
// No GL: everything here is pixel work.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "gfx/image.h"

namespace {

// Reinterprets the string's own storage as bytes, so the result is valid only while the string
// lives unchanged.
const uint8_t* bytes(const std::string& s) { return (const uint8_t*)s.data(); }

// Predictive encoding written independently of the reader: residual =
// pixel - prediction, predictions from the original pixels.
std::string q_encode(const std::vector<uint8_t>& px, int w, int h, int ch) {
  // The header uses the same comment and size layout the readers are shown taking; "Q6" carries 3
  // channels and "Q7" carries 4.
  std::string out = std::string(ch == 3 ? "Q6" : "Q7") + "\n# made by a test\n" + std::to_string(w) + " " +
                    std::to_string(h) + "\n";
  auto at = [&](int x, int y, int c) { return (int)px[((size_t)y * w + x) * ch + c]; };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < ch; c++) {
        // Pixel (0,0) has no neighbours and predicts 0, so its residual is the raw value.
        int p = 0;
        // The top row predicts from the left and the left column from above; inner pixels use left
        // + up - upper-left clamped to 0..255. For example, left 10, up 20 and upper-left 5
        // predict 25, so a pixel of 30 stores 5.
        if (y == 0 && x > 0) p = at(x - 1, y, c);
        else if (x == 0 && y > 0) p = at(x, y - 1, c);
        else if (x > 0 && y > 0) p = std::min(255, std::max(0, at(x - 1, y, c) + at(x, y - 1, c) - at(x - 1, y - 1, c)));
        // The uint8_t cast wraps negative residuals modulo 256, which a matching decoder undoes by
        // adding the prediction back modulo 256.
        out += (char)(uint8_t)(at(x, y, c) - p);
      }
  return out;
}

std::string png_of(const std::vector<uint8_t>& px, int w, int h, int depth, const char* text = nullptr) {
  // This is a key/value pair; the count passed below is 1 only when a text is given, so the key
  // alone is never written.
  const char* texts[2] = {"Comment", text};
  uint8_t* data = nullptr;
  size_t size = 0;
  EXPECT_TRUE(png_encode(px.data(), w, h, depth, texts, text ? 1 : 0, &data, &size));
  // The encoder's buffer is copied into the string before being released with mem_free.
  std::string s((const char*)data, size);
  mem_free(data);
  return s;
}

std::vector<uint8_t> gradient(int w, int h, int ch) {
  std::vector<uint8_t> px((size_t)w * h * ch);
  // Values wrap modulo 256 and vary sample to sample; for example, i = 7 gives 259 + 1 = 260,
  // which stores 4.
  for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i * 37 + i / 7);
  return px;
}

struct ReaderCase {
  const char* what;
  std::string file;
  bool ok;
  int width, height;
};

enum Reader { PPM, PGM, Q_RGB, Q_RGBA, PNG };

// Only the PNG reader hands back an info string; it is released here so each table case leaks
// nothing.
const char* run_reader(Reader r, const std::string& f, Picture* p) {
  char* info = nullptr;
  const char* e = nullptr;
  switch (r) {
    case PPM: e = read_ppm(bytes(f), f.size(), p); break;
    case PGM: e = read_pgm(bytes(f), f.size(), p); break;
    case Q_RGB: e = read_q(bytes(f), f.size(), 3, p); break;
    case Q_RGBA: e = read_q(bytes(f), f.size(), 4, p); break;
    case PNG: e = read_png(bytes(f), f.size(), p, &info); break;
  }
  mem_free(info);
  return e;
}

void check_cases(Reader r, const std::vector<ReaderCase>& cases) {
  for (const ReaderCase& c : cases) {
    Picture p{};
    const char* error = run_reader(r, c.file, &p);
    EXPECT_EQ(error == nullptr, c.ok) << c.what << ": " << (error ? error : "accepted");
    // Width and height are checked only when the case expects success and the reader agreed; a
    // mismatch in acceptance is already reported above.
    if (c.ok && !error) {
      EXPECT_EQ(p.width, c.width) << c.what;
      EXPECT_EQ(p.height, c.height) << c.what;
    } else {
      // A rejected file must leave pixels null, so readers may not hand back half-filled buffers
      // on failure.
      EXPECT_EQ(p.pixels, nullptr) << c.what;
    }
    // This runs after both outcomes, so a reader that wrongly accepts a hostile file still has its
    // buffer released.
    picture_free(&p);
  }
}

TEST(PictureReaders, PpmTable) {
  std::string p6 = "P6\n# comment\n2 1\n255\n" + std::string("\x01\x02\x03\x04\x05\x06", 6);
  check_cases(PPM, {
                       {"binary", p6, true, 2, 1},
                       {"text with comments", "P3\n2 1 # size\n# max\n255\n1 2 3\n# c\n4 5 6", true, 2, 1},
                       {"truncated samples", p6.substr(0, p6.size() - 1), false, 0, 0},
                       {"no separator", "P6 2 1 255", false, 0, 0},
                       {"text truncated", "P3 2 1 255 1 2 3 4 5", false, 0, 0},
                       {"maxval 0", "P6 1 1 0\n\x01\x02\x03", false, 0, 0},
                       {"negative width", "P6 -2 1 255\n\x01\x02\x03", false, 0, 0},
                       {"huge size, tiny data", "P6 16384 16384 255\nabc", false, 0, 0},
                       {"beyond the side limit", "P6 99999 1 255\nabc", false, 0, 0},
                       {"number overflows", "P6 99999999999999999999 1 255\nabc", false, 0, 0},
                       {"wrong magic", "P5 1 1 255\n\x01", false, 0, 0},
                       {"empty", "", false, 0, 0},
                   });
}

TEST(PictureReaders, PpmSampleScaling) {
  // maxval 15: x * 255 / 15; maxval 1000: two bytes per sample.
  Picture p{};
  std::string text = "P3 1 1 15 15 0 7";
  // Samples are scaled to 0..255 as x * 255 / maxval: 15 gives 255, 0 gives 0, and 7 gives 1785 /
  // 15 = 119.
  ASSERT_EQ(read_ppm(bytes(text), text.size(), &p), nullptr);
  EXPECT_EQ(p.pixels[0], 255);
  EXPECT_EQ(p.pixels[1], 0);
  EXPECT_EQ(p.pixels[2], 119);
  picture_free(&p);
  // With maxval above 255, each of the three samples takes two bytes, most significant first.
  std::string wide = std::string("P6 1 1 1000\n") + std::string("\x03\xe8\x01\xf4\x00\x00", 6);
  ASSERT_EQ(read_ppm(bytes(wide), wide.size(), &p), nullptr);
  EXPECT_EQ(p.pixels[0], 255);
  EXPECT_EQ(p.pixels[1], 500 * 255 / 1000);
  EXPECT_EQ(p.pixels[2], 0);
  picture_free(&p);
  // The explicit size of 10 covers each 10-character header, with no pixel data after it.
  EXPECT_STREQ(read_ppm(bytes(std::string("XX 1 1 255")), 10, &p), "Can't parse PPM header");
  EXPECT_STREQ(read_ppm(bytes(std::string("P6 1 x 255")), 10, &p), "Can't get PPM dimensions");
}

TEST(PictureReaders, PgmTable) {
  check_cases(PGM, {
                       {"binary", "P5 3 1 255\nabc", true, 3, 1},
                       {"text", "P2 2 2 255 1 2 3 4", true, 2, 2},
                       {"truncated", "P5 3 1 255\nab", false, 0, 0},
                       {"maxval 0", "P5 1 1 0\na", false, 0, 0},
                       {"hostile size", "P5 16384 16384 255\nab", false, 0, 0},
                       {"colour magic", "P6 1 1 255\nabc", false, 0, 0},
                   });
  Picture p{};
  // A 65535 maxval means two bytes per grey sample, still stored as one byte per pixel after
  // scaling.
  std::string wide = "P5 1 1 65535\n\xff\xff";
  ASSERT_EQ(read_pgm(bytes(wide), wide.size(), &p), nullptr);
  EXPECT_EQ(p.depth, 1);
  EXPECT_EQ(p.pixels[0], 255);
  picture_free(&p);
}

TEST(PictureReaders, QTable) {
  std::vector<uint8_t> rgb = gradient(5, 3, 3), rgba = gradient(4, 4, 4);
  // The files come from q_encode above rather than from a writer in the library, so a shared
  // mistake cannot make both sides agree.
  std::string q6 = q_encode(rgb, 5, 3, 3), q7 = q_encode(rgba, 4, 4, 4);
  check_cases(Q_RGB, {
                         {"Q6", q6, true, 5, 3},
                         {"Q7 read as RGB", q7, true, 4, 4},
                         {"truncated", q6.substr(0, q6.size() - 1), false, 0, 0},
                         {"hostile size", "Q6 16384 16384\nabc", false, 0, 0},
                         {"zero width", "Q6 0 3\n", false, 0, 0},
                         {"no data at all", "Q6 1 1", false, 0, 0},
                     });
  // The requested channel count need not match the magic: either file is accepted at either depth.
  check_cases(Q_RGBA, {{"Q7", q7, true, 4, 4}, {"Q6 read as RGBA", q6, true, 5, 3}});
}

TEST(PictureReaders, QDecodesWhatAnIndependentEncoderWrote) {
  for (int ch : {3, 4}) {
    std::vector<uint8_t> px = gradient(7, 5, ch);
    std::string file = q_encode(px, 7, 5, ch);
    Picture p{};
    ASSERT_EQ(read_q(bytes(file), file.size(), ch, &p), nullptr);
    EXPECT_EQ(std::memcmp(p.pixels, px.data(), px.size()), 0) << ch << " channels";
    picture_free(&p);
  }
  // Q7 read as RGB drops alpha; Q6 read as RGBA is opaque.
  std::vector<uint8_t> px = gradient(3, 2, 4);
  std::string q7 = q_encode(px, 3, 2, 4);
  Picture p{};
  ASSERT_EQ(read_q(bytes(q7), q7.size(), 3, &p), nullptr);
  // Each 4-byte source pixel must appear as its first three bytes, in order, in the 3-byte output.
  for (int i = 0; i < 6; i++) EXPECT_EQ(std::memcmp(p.pixels + i * 3, &px[i * 4], 3), 0);
  picture_free(&p);
  std::string q6 = q_encode(gradient(3, 2, 3), 3, 2, 3);
  ASSERT_EQ(read_q(bytes(q6), q6.size(), 4, &p), nullptr);
  for (int i = 0; i < 6; i++) EXPECT_EQ(p.pixels[i * 4 + 3], 255);
  picture_free(&p);
}

TEST(PictureReaders, PngTable) {
  std::string rgb = png_of(gradient(6, 4, 3), 6, 4, 3), grey = png_of(gradient(4, 2, 1), 4, 2, 1);
  // A valid header promising 16384 x 16384 followed by almost nothing.
  std::string hostile = png_of(gradient(1, 1, 3), 1, 1, 3);
  // Offset 16 is where the IHDR width and height begin in any PNG (8-byte signature, 4-byte
  // length, 4-byte type). Overwriting them leaves the chunk's CRC stale.
  const unsigned char ihdr_size[8] = {0, 0, 0x40, 0, 0, 0, 0x40, 0};
  hostile.replace(16, 8, (const char*)ihdr_size, 8);
  check_cases(PNG, {
                       {"rgb", rgb, true, 6, 4},
                       {"grey becomes rgb", grey, true, 4, 2},
                       {"truncated", rgb.substr(0, rgb.size() / 2), false, 0, 0},
                       {"not a png", "P6 1 1 255\nabc", false, 0, 0},
                       {"hostile size (bad CRC too)", hostile, false, 0, 0},
                   });
}

TEST(PictureReaders, PngTextChunksAndAlpha) {
  std::vector<uint8_t> px = gradient(2, 2, 4);
  // The text goes into a "Comment" chunk, and read_png must return it unchanged through its info
  // pointer.
  std::string file = png_of(px, 2, 2, 4, "[numberbackground:1,0,0]");
  Picture p{};
  char* info = nullptr;
  ASSERT_EQ(read_png(bytes(file), file.size(), &p, &info), nullptr);
  EXPECT_EQ(p.depth, 4);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info, "[numberbackground:1,0,0]");
  EXPECT_EQ(std::memcmp(p.pixels, px.data(), px.size()), 0);
  mem_free(info);
  picture_free(&p);
}

// ---------------------------------------------------------------------------
// Mip chains
// ---------------------------------------------------------------------------

TEST(MipChain, OddSizesHalveToOnePixel) {
  // Each level halves both sides, rounding down but never below 1, until it reaches 1x1.
  EXPECT_EQ(mip_level_count(8, 2), 4);  // 8x2, 4x1, 2x1, 1x1
  EXPECT_EQ(mip_chain_bytes(8, 2, 4), (size_t)(16 + 4 + 2 + 1) * 4);
  // The arguments are width, height, depth and level: level 2 follows level 0 (16 pixels) and
  // level 1 (4 pixels), at 3 bytes each.
  EXPECT_EQ(mip_level_offset(8, 2, 3, 2), (size_t)(16 + 4) * 3);
  // Grey-free RGB chain of an 8 x 2 ramp, computed by hand: level 1 texel i
  // averages columns 2i, 2i+1 of both rows; later levels average pairs.
  std::vector<uint8_t> chain(mip_chain_bytes(8, 2, 3));
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 8; x++)
      for (int c = 0; c < 3; c++) chain[(y * 8 + x) * 3 + c] = (uint8_t)(x * 10 + y * 5 + c);
  // mip_build reads level 0 from the start of the buffer and writes every later level after it, so
  // the buffer must hold the whole chain.
  mip_build(chain.data(), 8, 2, 3, 0);
  const uint8_t* l1 = &chain[16 * 3];
  // The four samples of the first 2x2 block sum to 30, and 30 / 4 truncates to 7.
  EXPECT_EQ(l1[0], (0 + 10 + 5 + 15) / 4);
  // The green channel (+1 on each sample) of columns 6 and 7 sums to 274, and 274 / 4 = 68.
  EXPECT_EQ(l1[3 * 3 + 1], (60 + 70 + 65 + 75 + 4) / 4);
  const uint8_t* l2 = l1 + 4 * 3;
  EXPECT_EQ(l2[0], (l1[0] + l1[3]) / 2);
  const uint8_t* l3 = l2 + 2 * 3;
  EXPECT_EQ(l3[2], (l2[2] + l2[5]) / 2);
}

TEST(MipChain, AlphaWeightsColour) {
  struct Case {
    uint8_t alpha[4];
    int flags;
    uint8_t red, alpha_out;
  } cases[] = {
      {{255, 0, 0, 0}, 0, 200, 63},              // only the opaque texel's colour
      {{255, 0, 0, 0}, MIP_MAX_ALPHA, 200, 255},
      {{0, 0, 0, 0}, 0, (200 + 40 + 40 + 40) / 4, 0},          // all clear: plain average
      {{255, 255, 255, 255}, 0, (200 + 40 + 40 + 40) / 4, 255},  // all opaque: plain average
      {{128, 64, 0, 0}, 0, (200 * 128 + 40 * 64) / 192, 48},
  };
  for (const Case& c : cases) {
    uint8_t block[16], out[4];
    for (int i = 0; i < 4; i++) block[i * 4] = i == 0 ? 200 : 40, block[i * 4 + 1] = 7, block[i * 4 + 2] = 9,
                                block[i * 4 + 3] = c.alpha[i];
    // This halves a single 2x2 RGBA block into one pixel, so out receives exactly four bytes.
    mip_halve(block, 2, 2, 4, c.flags, out);
    // For the mixed case, red is (25600 + 2560) / 192 = 146 and alpha is (128 + 64) / 4 = 48.
    EXPECT_EQ(out[0], c.red) << (int)c.alpha[0] << "," << (int)c.alpha[1];
    EXPECT_EQ(out[3], c.alpha_out);
  }
  // Pairs (a one-pixel-high level): 510 is the opaque sum.
  uint8_t pair[8] = {100, 0, 0, 255, 20, 0, 0, 255}, out[4];
  // A 2x1 input averages only the pair: red (100 + 20) / 2 = 60.
  mip_halve(pair, 2, 1, 4, 0, out);
  EXPECT_EQ(out[0], 60);
  EXPECT_EQ(out[3], 255);
}

TEST(MipChain, CustomLevelsComeFromTheirBlocks) {
  // 256 x 384: level 0 256x256 at (0,0), level 1 128x128 at (0,256), level 2
  // 64x64 at (128,256), level 3 32x32 at (128,320). Each block is filled
  // with its level number.
  Picture p{256, 384, 3, (uint8_t*)mem_calloc(256 * 384 * 3, 1)};
  auto fill = [&](int x0, int y0, int size, uint8_t v) {
    for (int y = y0; y < y0 + size; y++)
      for (int x = x0; x < x0 + size; x++) std::memset(p.pixels + ((size_t)y * 256 + x) * 3, v, 3);
  };
  // Each call writes the level number into all three channels of a square block, so any misplaced
  // copy shows up as a different value.
  fill(0, 0, 256, 10), fill(0, 256, 128, 11), fill(128, 256, 64, 12), fill(128, 320, 32, 13);
  // On success the picture becomes 256x256 and holds a chain, with each level read from its block
  // in the layout above.
  ASSERT_TRUE(mip_take_custom(&p));
  EXPECT_EQ(p.width, 256);
  EXPECT_EQ(p.height, 256);
  EXPECT_EQ(p.pixels[mip_level_offset(256, 256, 3, 0)], 10);
  EXPECT_EQ(p.pixels[mip_level_offset(256, 256, 3, 1) + 5], 11);
  EXPECT_EQ(p.pixels[mip_level_offset(256, 256, 3, 2)], 12);
  EXPECT_EQ(p.pixels[mip_level_offset(256, 256, 3, 3)], 13);
  picture_free(&p);
  Picture bad{4, 5, 3, (uint8_t*)mem_calloc(4 * 5 * 3, 1)};
  // A 4x5 picture does not fit that layout; the call fails and leaves the height unchanged.
  EXPECT_FALSE(mip_take_custom(&bad));
  EXPECT_EQ(bad.height, 5);
  picture_free(&bad);
}

// ---------------------------------------------------------------------------
// Shrinking
// ---------------------------------------------------------------------------

// Noise with detail at every scale (an integer hash).
uint32_t hash_texel(int x, int y, int c) {
  // The hash is fixed, so each run builds the same noise and the expected levels stay stable.
  uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)c * 83492791u;
  h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
  return h & 255;
}

uint8_t* chain_of(int w, int h, int depth, uint8_t (*texel)(int x, int y, int c)) {
  // The caller owns the buffer and releases it with mem_free. Only level 0 is filled here;
  // mip_build derives the rest.
  uint8_t* chain = (uint8_t*)mem_alloc(mip_chain_bytes(w, h, depth));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < depth; c++) chain[((size_t)y * w + x) * depth + c] = texel(x, y, c);
  mip_build(chain, w, h, depth, 0);
  return chain;
}

TEST(Shrinking, LosslessReductionAndLevelDrop) {
  struct Case {
    const char* what;
    int w, h, drop;
    uint8_t (*texel)(int, int, int);
    int plain, level;
  } cases[] = {
      {"flat 512x512 to 16x16", 512, 512, 0, [](int, int, int) -> uint8_t { return 90; }, 0, 5},
      {"checker keeps every level", 64, 64, 0, [](int x, int y, int) -> uint8_t { return (x + y) % 2 ? 255 : 0; }, 0, 0},
      {"gentle ramp reduces", 64, 64, 0, [](int x, int, int) -> uint8_t { return (uint8_t)(x * 2); }, 0, 2},
      {"drop 3 stops at 128", 512, 512, 3, [](int x, int y, int c) -> uint8_t { return (uint8_t)hash_texel(x, y, c); }, 2, 2},
      {"drop needs both sides", 1024, 64, 4, [](int x, int y, int) -> uint8_t { return (x ^ y) & 1 ? 255 : 0; }, 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t* chain = chain_of(c.w, c.h, 3, c.texel);
    // Starting at -1 means a call that never writes plain fails the comparison.
    int plain = -1;
    // The return value is the number of top levels removed. For the flat 512 case that is 5, and
    // 512 >> 5 = 16, as its name says.
    EXPECT_EQ(texture_reduce_levels(chain, c.w, c.h, 3, c.drop, &plain), c.level) << c.what;
    EXPECT_EQ(plain, c.plain) << c.what;
    mem_free(chain);
  }
}

TEST(Shrinking, UpsampleWeighsNearerTexelThree) {
  uint8_t src[2] = {0, 100}, dst[8];
  // Two source texels become four per row, and the single row becomes two identical rows.
  upsample2x(src, 2, 1, 1, dst);  // 4 x 2
  // Horizontally: 0, (3*0+100)/4=25, (3*100+0)/4=75, 100; rows repeat.
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 25);
  EXPECT_EQ(dst[2], 75);
  EXPECT_EQ(dst[3], 100);
  // dst[5] is the second texel of the repeated second row.
  EXPECT_EQ(dst[5], 25);
}

TEST(Shrinking, PowerOfTwoBelow) {
  int sides[][2] = {{1, 1}, {2, 1}, {3, 2}, {768, 512}, {1024, 512}, {1000, 512}, {5, 4}};
  // The result is the largest power of two strictly below the side, except that 1 gives 1. So 1024
  // gives 512 and 1000 gives 512.
  for (auto& s : sides) EXPECT_EQ(pow2_below(s[0]), s[1]) << s[0];
}

// ---------------------------------------------------------------------------
// ".seq"
// ---------------------------------------------------------------------------

std::string q7_frame(uint8_t value) {
  std::vector<uint8_t> px(2 * 2 * 4, value);
  return q_encode(px, 2, 2, 4);
}

// This PNG loader always fails, so a PNG frame line turns into the "Can't read" error naming the
// file with its spaces trimmed.
bool no_png(const char*, Picture*) { return false; }

TEST(SeqFiles, Table) {
  // The two frames are opaque-size 2x2 RGBA images of value 10 and 20, each followed by a newline.
  std::string frames = q7_frame(10) + "\n" + q7_frame(20) + "\n";
  struct Case {
    const char* what;
    std::string file;
    const char* error;  // null: accepted
  } cases[] = {
      {"good", "ANIM1 3 2 4 1\n0 1 1\n" + frames, nullptr},
      {"index past the frames", "ANIM1 2 2 4 1\n0 2\n" + frames, "Bad frame index in .seq"},
      {"negative index", "ANIM1 2 2 4 1\n0 -1\n" + frames, "Bad frame index in .seq"},
      {"zero tics per step", "ANIM1 2 2 0 1\n0 1\n" + frames, "Bad .seq header"},
      {"huge length", "ANIM1 1000000 2 4 1\n0 1\n" + frames, "Bad .seq header"},
      {"length the data can't hold", "ANIM1 60000 2 4 1\n0 1\n", "EOF while reading .seq"},
      {"huge frame count", "ANIM1 1 99999 4 1\n0\n", "Bad .seq header"},
      {"zero length", "ANIM1 0 2 4 1\n" + frames, "Bad .seq header"},
      {"unknown frame kind", "ANIM1 1 1 4 1\n0\nGIF\n", "Error reading .seq frame 0"},
      {"missing frame", "ANIM1 2 2 4 1\n0 1\n" + q7_frame(1), "EOF while reading .seq"},
      {"missing png line", "ANIM1 1 1 4 1\n0\nPNG", "EOF while reading .seq"},
      {"unreadable png", "ANIM1 1 1 4 1\n0\nPNG\n  frame.png  \n", "Can't read frame.png"},
      {"size mismatch", "ANIM1 2 2 4 1\n0 1\n" + q7_frame(1) + "Q7 1 1\nabcd", "Width/height mismatch reading .seq"},
  };
  for (const Case& c : cases) {
    SeqFile seq;
    // The error text and a null frames pointer are checked for each failing case, so a partial
    // load must leave nothing behind.
    const char* error = read_seq(bytes(c.file), c.file.size(), no_png, &seq);
    if (c.error) {
      EXPECT_STREQ(error, c.error) << c.what;
      EXPECT_EQ(seq.frames, nullptr) << c.what;
    } else {
      ASSERT_EQ(error, nullptr) << c.what << ": " << error;
      EXPECT_EQ(seq.length, 3);
      EXPECT_EQ(seq.frame_count, 2);
      EXPECT_EQ(seq.frames[1].pixels[0], 20);
      // The good header declares length 3 and 2 frames, and its step list "0 1 1" makes step 2
      // show frame 1.
      EXPECT_EQ(seq.sequence[2], 1);
    }
    // This runs for accepted and rejected files alike.
    seq_free(&seq);
  }
}

TEST(SeqFiles, BigFramesShrinkToTheCap) {
  std::vector<uint8_t> px(512 * 256 * 4, 7);
  // One frame of 512x256 is given; the reader halves it to 256x128, keeping the aspect ratio.
  std::string file = "ANIM1 1 1 1 0\n0\n" + q_encode(px, 512, 256, 4);
  SeqFile seq;
  ASSERT_EQ(read_seq(bytes(file), file.size(), no_png, &seq), nullptr);
  EXPECT_EQ(seq.frames[0].width, 256);
  EXPECT_EQ(seq.frames[0].height, 128);
  seq_free(&seq);
}

}  // namespace
