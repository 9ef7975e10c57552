// Textures, screenshots and shaders on a real GL context (Xvfb or SDL's
// offscreen driver on Mesa): both the shader programs and the fixed-function
// fallback draw, screenshots hold the finished frame, and the texture cache
// keeps its aliases, generations and memory count straight.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/launch.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "gfx/image.h"
#include "gfx_test_util.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

// Mesa's llvmpipe compiles code for each new drawing state and keeps a few
// blocks it never frees; they are reached only from that generated code, so
// the leak checker can't tell whose they are. Drawing and shader builds run
// with the checker looking away (it still watches everything else).
extern "C" void __lsan_disable() __attribute__((weak));
// Both hooks are weak, so they are null when the leak checker is not linked in, and the calls
// below are then skipped.
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

// Turns leak checking off for the lifetime of one scope; only the GL calls that make the driver
// build code are wrapped in it.
struct DriverAllocations {
  DriverAllocations() {
    if (__lsan_disable) __lsan_disable();
  }
  ~DriverAllocations() {
    if (__lsan_enable) __lsan_enable();
  }
};

// Builds a binary P6 image with maxval 255 in which every one of the w x h pixels has the same
// colour.
std::string ppm(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h; i++) s += (char)r, s += (char)g, s += (char)b;
  return s;
}

// Returns one RGBA frame for the animation tests, always with alpha 255.
std::string q7_frame(uint8_t r, uint8_t g, uint8_t b) {
  // 1 x 1: the residuals are the pixel itself.
  return std::string("Q7 1 1\n") + (char)r + (char)g + (char)b + (char)255;
}

class GlTextures : public testing::Test {
 protected:
  fs::path root, home, data;
  GameWindow* window = nullptr;

  // Each test gets a fresh temporary tree: screenshots go under XDG_DATA_HOME/Dirtwave (home), and
  // game files are read from DW_HOME (data).
  void SetUp() override {
    char pattern[] = "/tmp/dwpics.XXXXXX";
    root = mkdtemp(pattern);
    home = root / "xdg" / "Dirtwave";
    data = root / "data";
    fs::create_directories(data);
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("DW_HOME", data.c_str(), 1);
    // The file layer is shut down after DW_HOME changes, so later lookups don't use state left
    // from an earlier test.
    vfs_shutdown();
    // An SDL_VIDEODRIVER that is already set is kept; otherwise x11 is tried first when a display
    // exists, with offscreen after it.
    if (!std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11,offscreen" : "offscreen", 1);
    window = window_create("Dirtwave pictures", 64, 64, 24, 8, 16, 0, 0);
    // Without a window the test is skipped, and TearDown checks window before it touches GL.
    if (!window) GTEST_SKIP() << "no GL window could be made";
    probe_gl();
    ASSERT_TRUE(gl_caps.probed);
    settings_defaults();
    // The tests' expected sizes and memory totals assume no level reduction and no compression;
    // the compression test sets its own value per case.
    render_params.model_texture_level = 0;
    render_params.texture_compression = 0;
    // Both counters are global, so without this reset their values would carry over from earlier
    // tests.
    cache_generation = 0;
    texture_memory = 0;
    // The alias test expects this white texture as the result of a link loop and of a repeated
    // request for a missing target.
    file("colors/white.png", png(1, 1, {255, 255, 255}));
  }

  void TearDown() override {
    if (window) {
      // Textures and programs are deleted while the GL context still exists; gl_caps is cleared so
      // the next SetUp probes again.
      delete_textures(true);
      delete_programs();
      window_destroy(window);
      gl_caps = GlCaps{};
    }
    screenshot_reset();
    vfs_shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(root, ec);
  }

  void file(const std::string& rel, const std::string& bytes) {
    fs::create_directories((data / rel).parent_path());
    std::ofstream f(data / rel, std::ios::binary);
    f << bytes;
  }

  // The channel count comes from rgb.size() (3 or 4); the optional text is stored as one "Comment"
  // text entry, and none is stored when text is null.
  static std::string png(int w, int h, std::vector<uint8_t> rgb, const char* text = nullptr) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; i++) px.insert(px.end(), rgb.begin(), rgb.end());
    const char* texts[2] = {"Comment", text};
    uint8_t* out = nullptr;
    size_t size = 0;
    EXPECT_TRUE(png_encode(px.data(), w, h, (int)rgb.size(), texts, text ? 1 : 0, &out, &size));
    std::string s((const char*)out, size);
    mem_free(out);
    return s;
  }

  // Level 0 of a texture, as RGBA.
  static std::vector<uint8_t> texels(unsigned tex, int* w = nullptr) {
    // Width and height are read from the texture itself, so the vector holds width x height RGBA
    // texels: [0] is the first texel's red and [2] its blue.
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> px((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (w) *w = width;
    return px;
  }

  // With the identity matrices set by begin_frame, the quad spans x0 to x1 in clip space over the
  // full height, with texture coordinates 0 to 1 across it.
  static void quad(float x0, float x1) {
    // The quiet scope also covers glFinish, so allocations the driver makes while compiling for
    // this state are not reported.
    DriverAllocations quiet;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glNormal3f(0, 0, 1), glVertex2f(x0, -1);
    glTexCoord2f(1, 0), glVertex2f(x1, -1);
    glTexCoord2f(1, 1), glVertex2f(x1, 1);
    glTexCoord2f(0, 1), glVertex2f(x0, 1);
    glEnd();
    glFinish();  // the driver builds its drawing code now, not later
  }

  // Reads from the back buffer, which still holds the frame because nothing swaps it; y counts up
  // from the bottom.
  static void pixel_at(int x, int y, uint8_t out[3]) {
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, out);
  }

  void begin_frame(int* w, int* h) {
    ASSERT_TRUE(window_drawable_size(window, w, h));
    glViewport(0, 0, *w, *h);
    glMatrixMode(GL_PROJECTION), glLoadIdentity();
    glMatrixMode(GL_MODELVIEW), glLoadIdentity();
    glDisable(GL_CULL_FACE), glDisable(GL_DEPTH_TEST), glDisable(GL_LIGHTING);
    // With a red clear, any pixel no quad covers reads (255, 0, 0).
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

TEST_F(GlTextures, TwoScreenshotsHoldTheDrawnPattern) {
  file("blue.ppm", ppm(4, 4, 0, 0, 255));
  unsigned tex = load_texture("@blue.ppm");
  ASSERT_NE(tex, 0u);
  int w, h;
  begin_frame(&w, &h);
  // Left half: the blue texture; right half stays the red clear colour.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  quad(-1, 0);
  glDisable(GL_TEXTURE_2D);
  ConsoleWatch watch;
  ASSERT_TRUE(save_screenshot(w, h));
  EXPECT_TRUE(watch.saw("Saved \"screenshot001.png\""));
  // Each save takes the next free number: 001 first, then 002.
  ASSERT_TRUE(save_screenshot(w, h));
  EXPECT_TRUE(watch.saw("Saved \"screenshot002.png\""));
  for (const char* name : {"screenshot001.png", "screenshot002.png"}) {
    std::ifstream f(home / name, std::ios::binary);
    ASSERT_TRUE(f) << name;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Picture p{};
    char* info = nullptr;
    ASSERT_EQ(read_png((const uint8_t*)bytes.data(), bytes.size(), &p, &info), nullptr) << name;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    // The quad covers the full height, so a sample a quarter in from either edge lands in the
    // right half whether the PNG rows run top-down or bottom-up.
    const uint8_t* left = p.pixels + ((size_t)(h / 4) * w + w / 4) * 3;
    const uint8_t* right = p.pixels + ((size_t)(3 * h / 4) * w + 3 * w / 4) * 3;
    EXPECT_EQ(left[0], 0); EXPECT_EQ(left[1], 0); EXPECT_EQ(left[2], 255);
    EXPECT_EQ(right[0], 255); EXPECT_EQ(right[1], 0); EXPECT_EQ(right[2], 0);
    mem_free(info);
    picture_free(&p);
  }
}

TEST_F(GlTextures, ScreenshotNumbersFollowThoseOnDiskWithoutWrapping) {
  // The expected name, 008, follows 007; neither "-1" nor the number too large for an int moves
  // the counter or makes it wrap.
  file("screenshot-1.png", "x");
  file("screenshot99999999999.png", "x");
  file("screenshot007.png", "x");
  int w, h;
  begin_frame(&w, &h);
  ConsoleWatch watch;
  ASSERT_TRUE(save_screenshot(w, h));
  EXPECT_TRUE(watch.saw("Saved \"screenshot008.png\""));
  EXPECT_TRUE(fs::exists(home / "screenshot008.png"));
}

TEST_F(GlTextures, ShaderAndFixedFunctionPathsBothDraw) {
  settings_defaults();
  choice_set_by_name(&settings.use_shader, "Yes");
  {
    DriverAllocations quiet;
    // The programs are built here, inside the quiet scope because the driver compiles code while
    // they build.
    derive_capabilities();
  }
  ASSERT_TRUE(gl_caps.shaders_possible) << gl_caps.renderer;
  ASSERT_TRUE(gl_caps.shaders) << "the seven programs did not build; see the log";
  // Slots 1 to PROGRAM_SLOTS - 1 must each have a program; slot 0 is not checked here.
  for (int slot = 1; slot < PROGRAM_SLOTS; slot++) EXPECT_NE(program_of(slot), 0u) << slot;
  unsigned white = load_texture("@colors/white.png");
  ASSERT_NE(white, 0u);
  int w, h;
  begin_frame(&w, &h);
  glEnable(GL_TEXTURE_2D);
  // With a white texture, each half shows exactly the colour the texture is multiplied by.
  glBindTexture(GL_TEXTURE_2D, white);
  // Shader path: "env" draws texture x vertex colour (left half green).
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  set_environment_matrix(identity);
  use_program(PROGRAM_ENV);
  set_bones(0, nullptr, nullptr, nullptr);
  glColor3f(0, 1, 0);
  quad(-1, 0);
  // Fixed function (right half blue).
  use_program(PROGRAM_FIXED);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3f(0, 0, 1);
  quad(0, 1);
  glDisable(GL_TEXTURE_2D);
  uint8_t left[3], right[3];
  pixel_at(w / 4, h / 2, left);
  pixel_at(3 * w / 4, h / 2, right);
  EXPECT_EQ(left[0], 0); EXPECT_EQ(left[1], 255); EXPECT_EQ(left[2], 0);
  EXPECT_EQ(right[0], 0); EXPECT_EQ(right[1], 0); EXPECT_EQ(right[2], 255);
  // At least two switches happened: to ENV and then back to FIXED.
  EXPECT_GE(gl_caps.program_changes, 2);
  // "lit" with a light straight on draws something lit, not the clear colour.
  glLightfv(GL_LIGHT0, GL_POSITION, std::vector<float>{0, 0, 1, 0}.data());
  use_program(PROGRAM_LIT);
  quad(-1, 1);
  use_program(PROGRAM_FIXED);
  uint8_t lit[3];
  pixel_at(w / 2, h / 2, lit);
  EXPECT_FALSE(lit[0] == 255 && lit[1] == 0 && lit[2] == 0);
}

TEST_F(GlTextures, ABrokenProgramSwitchesEveryShaderOff) {
  choice_set_by_name(&settings.use_shader, "Yes");
  // Only the terrain fragment source is broken, yet every slot, slot 0 included, must end up with
  // no program.
  shader_override_fragment_for_test(PROGRAM_TERRAIN, "void main() { this is not GLSL }");
  {
    DriverAllocations quiet;
    derive_capabilities();
  }
  // Clearing the override here means later builds in this test use the normal source.
  shader_override_fragment_for_test(PROGRAM_TERRAIN, nullptr);
  EXPECT_FALSE(gl_caps.shaders);
  for (int slot = 0; slot < PROGRAM_SLOTS; slot++) EXPECT_EQ(program_of(slot), 0u) << slot;
  // The fixed-function path still draws.
  int w, h;
  begin_frame(&w, &h);
  use_program(PROGRAM_TERRAIN);  // not built: stays on the fixed pipeline
  EXPECT_EQ(gl_caps.program, 0);
  glColor3f(0, 1, 0);
  quad(-1, 1);
  uint8_t px[3];
  pixel_at(w / 2, h / 2, px);
  EXPECT_EQ(px[1], 255);
  // Shaders set to No: nothing is built at all.
  choice_set_by_name(&settings.use_shader, "No");
  // With shaders off nothing is compiled, so no quiet scope is needed.
  derive_capabilities();
  EXPECT_FALSE(gl_caps.shaders);
  EXPECT_EQ(program_of(PROGRAM_LIT), 0u);
}

TEST_F(GlTextures, NamesFlagsCaseAndFullDetail) {
  // The name suffix sets the wrap mode: "-repeat" repeats both ways, "-hrepeat" repeats only along
  // S, and any other name clamps to the edge.
  file("stripe-repeat.ppm", ppm(4, 4, 1, 2, 3));
  file("stripe-hrepeat.ppm", ppm(4, 4, 1, 2, 3));
  file("plain.ppm", ppm(4, 4, 1, 2, 3));
  struct {
    const char* name;
    GLint s, t;
  } cases[] = {{"@stripe-repeat.ppm", GL_REPEAT, GL_REPEAT},
               {"@stripe-hrepeat.ppm", GL_REPEAT, GL_CLAMP_TO_EDGE},
               {"@plain.ppm", GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};
  for (auto& c : cases) {
    unsigned tex = load_texture(c.name);
    ASSERT_NE(tex, 0u) << c.name;
    GLint s, t;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(s, c.s) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }
  int before = texture_count();
  // A leading "!" resolves to the same cached texture as the bare name.
  EXPECT_EQ(load_texture("!@plain.ppm"), load_texture("@plain.ppm"));
  ConsoleWatch watch;
  // A name that differs only in case finds the same texture and logs a warning; texture_count then
  // shows that no texture was added.
  EXPECT_EQ(load_texture("@PLAIN.ppm"), load_texture("@plain.ppm"));
  EXPECT_TRUE(watch.saw("Warning: case mismatch on '@PLAIN.ppm'"));
  EXPECT_EQ(texture_count(), before);
  // The stored name is the spelling the texture was first loaded under.
  EXPECT_STREQ(texture_name_of(load_texture("@plain.ppm")), "@plain.ppm");
}

TEST_F(GlTextures, HintsReductionAndNonPowerOfTwo) {
  // The PNG's text entry and the .info file's contents both end up in the texture info, with the
  // PNG text first.
  file("flat.png", png(512, 512, {40, 80, 120}, "[numberbackground:1,0,0]"));
  file("flat.png.info", "[compress]\n");
  file("odd.ppm", ppm(6, 3, 9, 9, 9));
  ConsoleWatch watch;
  unsigned flat = load_texture("@flat.png");
  ASSERT_NE(flat, 0u);
  // A single-colour 512 x 512 picture is reduced to 16 x 16, as both the message and the texture's
  // width show.
  EXPECT_TRUE(watch.saw("@flat.png reduced to 16x16 (originally 512x512)"));
  EXPECT_STREQ(texture_info_of(flat), "[numberbackground:1,0,0][compress]\n");
  int w = 0;
  texels(flat, &w);
  EXPECT_EQ(w, 16);
  unsigned odd = load_texture("@odd.ppm");
  ASSERT_NE(odd, 0u);
  // The 6 x 3 picture loads with a warning and comes back 4 texels wide.
  EXPECT_TRUE(watch.saw("Warning: Non power of 2 texture '@odd.ppm'"));
  texels(odd, &w);
  EXPECT_EQ(w, 4);
}

TEST_F(GlTextures, CompressedWhenTheHintAndTheSettingAgree) {
  // Varied bytes keep the picture from being one flat colour, so it is not reduced, and its
  // uncompressed size is the full 64 x 64 mip chain.
  std::vector<uint8_t> noise(64 * 64 * 3);
  for (size_t i = 0; i < noise.size(); i++) noise[i] = (uint8_t)((i * 2654435761u) >> 23);
  const char* texts[2] = {"Comment", "[compress]"};
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // The same pixels are encoded twice: once with the [compress] text entry (count 1) and once
  // without it (count 0).
  ASSERT_TRUE(png_encode(noise.data(), 64, 64, 3, texts, 1, &bytes, &size));
  file("noisy.png", std::string((const char*)bytes, size));
  mem_free(bytes);
  ASSERT_TRUE(png_encode(noise.data(), 64, 64, 3, texts, 0, &bytes, &size));
  file("noisy-plain.png", std::string((const char*)bytes, size));
  mem_free(bytes);
  uint32_t raw = (uint32_t)mip_chain_bytes(64, 64, 3);
  struct {
    int setting;  // texture_compress: 0 No, 1 Yes, 2 Always
    const char* name;
    bool smaller;
  } cases[] = {{0, "@noisy.png", false}, {1, "@noisy.png", true}, {1, "@noisy-plain.png", false},
               {2, "@noisy-plain.png", true}};
  // Setting 0 never compresses, 1 compresses only the hinted file, and 2 also compresses the
  // unhinted one; compressed means less memory than raw.
  for (auto& c : cases) {
    // Deleting every texture first makes each case load the file again under its own setting
    // instead of getting the cached texture.
    delete_textures(true);
    render_params.texture_compression = c.setting;
    texture_memory = 0;
    ASSERT_NE(load_texture(c.name), 0u);
    if (c.smaller)
      EXPECT_LT(texture_memory, raw) << c.setting << " " << c.name;
    else
      EXPECT_EQ(texture_memory, raw) << c.setting << " " << c.name;
  }
}

TEST_F(GlTextures, AliasChainsLoopsAndMissingTargets) {
  file("green.ppm", ppm(2, 2, 0, 255, 0));
  // The link files form a chain a -> b -> green (with extra spaces around b's target), a pair that
  // link to each other, and a link to a file that doesn't exist.
  file("a.png", "LINK @b.png\n");
  file("b.png", "LINK  @green.ppm  \n");
  file("loop1.png", "LINK @loop2.png");
  file("loop2.png", "LINK @loop1.png");
  file("lost.png", "LINK @nowhere.png");
  unsigned green = load_texture("@green.ppm");
  EXPECT_EQ(load_texture("@a.png"), green);
  // A second request for the chain gives the same texture, through the cache.
  EXPECT_EQ(load_texture("@a.png"), green);
  unsigned white = load_texture("@colors/white.png");
  ASSERT_NE(white, 0u);
  // A link loop resolves to the white texture instead of failing.
  EXPECT_EQ(load_texture("@loop1.png"), white);
  // The first request for a link to a missing file gives 0, and a repeated request gives the white
  // texture.
  EXPECT_EQ(load_texture("@lost.png"), 0u);
  EXPECT_EQ(load_texture("@lost.png"), white);
  EXPECT_EQ(texture_name_of(green), std::string("@green.ppm"));
}

// Two tracks' worth of textures: visiting A, then B, then A again counts the
// same memory for A both times, and the track change deletes the other's.
TEST_F(GlTextures, MemoryIsTheSameOnTwoVisitsToATrack) {
  file("a1.ppm", ppm(64, 64, 1, 2, 3));
  file("a2.png", png(32, 16, {5, 6, 7, 8}));
  file("b1.ppm", ppm(128, 128, 9, 9, 9));
  file("hud.ppm", ppm(8, 8, 200, 0, 0));
  unsigned hud = load_texture("@hud.ppm");  // before any track: permanent
  // Each visit sets the generation, counts memory from zero, loads the names, then runs the
  // deletion pass, which keeps the current generation's textures and the generation-0 hud.
  auto visit = [&](int generation, std::vector<const char*> names) {
    cache_generation = generation;
    texture_memory = 0;
    for (const char* n : names) EXPECT_NE(load_texture(n), 0u) << n;
    uint32_t used = texture_memory;
    delete_textures(false);
    return used;
  };
  uint32_t a = visit(1, {"@a1.ppm", "@a2.png"});
  EXPECT_GT(a, 0u);
  uint32_t b = visit(2, {"@b1.ppm"});
  // b1 was loaded in generation 2, the current one, so the deletion pass kept it.
  EXPECT_EQ(texture_name_of(load_texture("@b1.ppm")), std::string("@b1.ppm"));
  EXPECT_EQ(texture_count(), 2);  // hud and b1: a's were deleted
  EXPECT_EQ(visit(3, {"@a1.ppm", "@a2.png"}), a);
  EXPECT_NE(b, a);
  // Visit 3's pass removed b1 (generation 2) and kept hud, a1 and a2.
  EXPECT_EQ(texture_count(), 3);
  EXPECT_STREQ(texture_name_of(hud), "@hud.ppm");
  // A stale texture asked for before the deletion pass is adopted.
  cache_generation = 4;
  texture_memory = 0;
  load_texture("@a1.ppm");
  EXPECT_EQ(texture_memory, (uint32_t)mip_chain_bytes(16, 16, 3));  // one flat colour: reduced to 16 x 16
  delete_textures(false);
  // a1 was adopted into generation 4 and kept; a2 was not requested, so it was deleted, leaving
  // hud and a1.
  EXPECT_EQ(texture_count(), 2);
}

TEST_F(GlTextures, AnimationsFollowTheRaceClock) {
  std::string frames = q7_frame(255, 0, 0) + q7_frame(0, 255, 0) + q7_frame(0, 0, 255);
  // The checks below trace these sequences: "once" plays entries 0, 1, 2 and then stops, and
  // "loop" alternates frame 2 (blue) and frame 0 (red), each entry lasting 4 tics.
  file("once.seq", "ANIM1 3 3 4 0\n0 1 2\n" + frames);
  file("loop.seq", "ANIM1 2 3 4 1\n2 0\n" + frames);
  unsigned once = load_texture("@once.seq"), loop = load_texture("@loop.seq");
  ASSERT_NE(once, 0u);
  ASSERT_NE(loop, 0u);
  EXPECT_EQ(animation_count(), 2);
  struct {
    int tic;
    uint8_t once_red, loop_blue;
  } steps[] = {{0, 255, 255}, {4, 0, 0}, {8, 0, 255}, {12, 0, 0}, {400, 0, 255}};
  // Example at tic 400: 400 / 4 = 100 entries in, an even count, so loop shows entry 0 (frame 2,
  // blue), while once stays on its last entry (blue, with red 0).
  for (auto& s : steps) {
    advance_animations(s.tic);
    EXPECT_EQ(texels(once)[0], s.once_red) << s.tic;
    EXPECT_EQ(texels(loop)[2], s.loop_blue) << s.tic;
  }
  EXPECT_EQ(texels(once)[2], 255);  // stays on its last entry
  freeze_animation(loop);
  advance_animations(403);
  EXPECT_EQ(texels(loop)[2], 255);
  // Restarting at 403 and advancing 4 tics to 407 moves the loop to its second entry, frame 0,
  // which is red.
  restart_animation(loop, 403);
  advance_animations(407);
  EXPECT_EQ(texels(loop)[0], 255);
}

TEST_F(GlTextures, ImagesForSoftwareUse) {
  file("ground.ppm", ppm(6, 5, 10, 20, 30));
  int w = 0, h = 0;
  const uint8_t* px = load_image("@ground.ppm", &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(px[2], 30);
  EXPECT_STREQ(image_name_of(px), "@ground.ppm");
  EXPECT_EQ(load_image("@ground.ppm", &w, &h), px);
  EXPECT_EQ(load_image("@missing.png", &w, &h), nullptr);
}

TEST_F(GlTextures, TextureChoiceLists) {
  file("rider_body-alt1.png", "x");
  file("rider_body-alt2.png.scram", "x");
  file("rider_body-alt1_norm.png", "x");
  file("rider_body.png", "x");
  file("sub/rider_body-red.png", "x");
  vfs_shutdown();
  TextureChoices c;
  build_texture_choice_list("rider_body-", &c);
  ASSERT_EQ(c.count, 4);
  EXPECT_STREQ(c.names[0], "default");
  EXPECT_EQ(c.paths[0], nullptr);
  EXPECT_STREQ(c.names[1], "alt1");
  EXPECT_STREQ(c.paths[1], "@rider_body-alt1.png");
  EXPECT_STREQ(c.paths[2], "@rider_body-alt2.png");
  EXPECT_STREQ(c.names[3], "red");
  texture_choices_free(&c);
}

}  // namespace

namespace {

// 2 x 2 frames in the predictive format: rows of the four pixels given.
std::string q7_2x2(const std::vector<uint8_t>& px) {
  // Each residual is the pixel minus a prediction: 0 for the first pixel, the left neighbour along
  // the top row, the pixel above down the left column, and otherwise left + above - above-left
  // clamped to 0..255; bytes wrap mod 256. For an all-red frame, the first red value stores 255
  // and every later red value stores 0.
  std::string s = "Q7 2 2\n";
  auto at = [&](int x, int y, int c) { return (int)px[(y * 2 + x) * 4 + c]; };
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++)
      for (int c = 0; c < 4; c++) {
        int p = x == 0 && y == 0 ? 0 : y == 0 ? at(x - 1, y, c) : x == 0 ? at(x, y - 1, c)
                : std::clamp(at(x - 1, y, c) + at(x, y - 1, c) - at(x - 1, y - 1, c), 0, 255);
        s += (char)(uint8_t)(at(x, y, c) - p);
      }
  return s;
}

TEST_F(GlTextures, CustomFramesPastePiecesOfFrames) {
  std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  // Right column: half-transparent blue over the top, clear at the bottom.
  std::vector<uint8_t> blue = {0, 0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 0, 0, 0, 255, 0};
  // Frame 0 is all opaque red; frame 1 has blue with alpha 128 at top right, alpha 0 at bottom
  // right, and a transparent left column.
  file("board.seq", "ANIM1 1 2 4 1\n0\n" + q7_2x2(red) + q7_2x2(blue));
  unsigned tex = load_texture("@board.seq");
  ASSERT_NE(tex, 0u);
  // Pasting before begin_custom_frame fails, and so does beginning on a number that is not a
  // loaded texture.
  EXPECT_FALSE(paste_custom_frame(tex, 0, 0, 0, 0, 0, 1, 1));  // no buffer yet
  EXPECT_FALSE(begin_custom_frame(12345));
  ASSERT_TRUE(begin_custom_frame(tex));
  EXPECT_FALSE(paste_custom_frame(tex, 2, 0, 0, 0, 0, 1, 1));  // no such frame
  EXPECT_FALSE(paste_custom_frame(tex, 0, 0, 0, 1, 0, 1, 1));  // nothing left after clipping
  EXPECT_TRUE(paste_custom_frame(tex, 0, -0.5, 0, 0, 0, 1, 1));  // clipped to the right column
  EXPECT_TRUE(paste_custom_frame(tex, 1, 0.5, 0, 0.5, 0, 0.5, 1));
  ASSERT_TRUE(end_custom_frame(tex));
  std::vector<uint8_t> px = texels(tex);
  // Left column untouched (transparent); top right: blue 128 over red 255.
  EXPECT_EQ(px[3], 0);
  // px[4..7] is the top-right texel: red 255 x (255 - 128) / 255 = 127, blue 255 x 128 / 255 =
  // 128, and alpha stays 255.
  EXPECT_EQ(px[4], (255 * 127 + 0) / 255);
  EXPECT_EQ(px[6], 255 * 128 / 255);
  EXPECT_EQ(px[7], 255);
  // Bottom right: a clear source leaves the opaque red.
  EXPECT_EQ(px[12], 255);
  EXPECT_EQ(px[15], 255);
}

}  // namespace
