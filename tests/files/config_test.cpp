// The configuration file: the written form, reading it back, and what
// damaged lines and out-of-range values do.
#include <cstring>
#include <sstream>

#include "files/settings.h"
#include "vfs_fixture.h"

namespace {

// Fixture for the configuration tests, built on VfsTest's folders; it resets the shared settings
// before and after each test so values one test sets never reach the next.
class ConfigTest : public VfsTest {
 protected:
  // Resets the settings only after the base fixture is ready, so every test starts from the
  // default values whatever ran before it.
  void SetUp() override {
    VfsTest::SetUp();
    settings_defaults();
  }
  // Restores the defaults before the base fixture tears down, so suites that run later see default
  // settings too.
  void TearDown() override {
    settings_defaults();
    VfsTest::TearDown();
  }
  // Puts exactly the given text in the home folder's "config" and runs the real reader on it, so
  // tests can feed carriage returns, zero bytes and damaged lines.
  void read_text(const std::string& text) {
    home_file("config", text);
    config_read();
  }
  // Writes the current settings, failing the test if config_write reports failure, and returns the
  // bytes that landed in the home folder.
  std::string written() {
    EXPECT_TRUE(config_write());
    return read_whole(home / "config");
  }
};

// Keeps each line's part before the first '=', so "fov=110.000000" gives "fov"; a line with no '='
// is kept whole because find returns npos and substr then takes everything.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

}  // namespace

// With defaults only, the written file must list exactly these keys in this order and no others.
TEST_F(ConfigTest, WrittenInTheFixedOrder) {
  std::vector<std::string> want = {"xres", "yres", "draw_fps", "draw_time", "draw_ping", "draw_speed", "spy",
                                   "track", "record", "skill", "minutes", "laps"};
  // Slot keys have two-digit numbers: i=5 gives "slot05", i=19 gives "slot19", and the last of the
  // 40 is "slot39".
  for (int i = 0; i < 40; i++) want.push_back((i < 10 ? "slot0" : "slot") + std::to_string(i));
  for (const char* k : {"ghost_fade_distance", "time_trial_abort"}) want.push_back(k);
  // The bike setup block sits here, in its own fixed order.
  for (const char* k :
       {"bike", "name", "number", "rider_texture", "head_texture", "bike_texture", "wheel_texture", "stability",
        "leveling", "roll_damping", "roll_limit_angle", "roll_limit_factor", "steering_damping",
        "steering_strength", "max_steering_force", "direct_steering", "slow_damping_speed", "slow_damping_factor",
        "land_damping_falloff", "land_damping_factor", "full_lock_speed", "restricted_lock_speed",
        "restricted_lock", "arcade", "front_brake", "rear_brake", "stop_wheelies", "auto_shift", "auto_dab",
        "auto_align", "sticky_dab", "reverse_steering", "lean_indicator", "auto_clutch_rpms", "brake_torque",
        "rear_brake_torque", "max_dab_speed", "front_sprocket_adjustment", "rear_sprocket_adjustment",
        "fork_compression_adjustment", "fork_slow_compression_adjustment", "fork_rebound_adjustment",
        "fork_slow_rebound_adjustment", "fork_spring_rate_adjustment", "fork_preload_adjustment",
        "fork_oil_level_adjustment", "shock_compression_adjustment", "shock_slow_compression_adjustment",
        "shock_rebound_adjustment", "shock_slow_rebound_adjustment", "shock_spring_rate_adjustment",
        "shock_preload_adjustment", "rider_yspring", "rider_ydamping", "rider_zspring", "rider_zdamping",
        "rider_mass_distribution"})
    want.push_back(k);
  for (const char* k : {"video_mode", "server_name"}) want.push_back(k);
  // History keys follow the same two-digit form, from "server_name_hist00" to
  // "server_name_hist15".
  for (int i = 0; i < 16; i++) want.push_back((i < 10 ? "server_name_hist0" : "server_name_hist") + std::to_string(i));
  for (const char* k : {"ground_detail", "ground_texture_detail", "ground_texture_dim", "ground_mipmaps",
                        "texture_compress", "render_texture", "use_shader", "roost_density", "reshade_delay",
                        "lens_flare", "reflections", "hide_rider", "rigid_camera", "model_detail",
                        "model_texture_detail", "fov", "first_person_height", "first_person_angle",
                        "third_person_height", "third_person_distance", "volume", "comp_volume", "playback_mode",
                        "billboard_optimize_lookahead", "message_lines", "demo_backups", "map_scale",
                        "throttle_key", "front_brake_key", "rear_brake_key", "left_key", "right_key", "clutch_key",
                        "upshift_key", "downshift_key", "dab_key", "back_up_key", "lean_forward_key",
                        "lean_backward_key", "pause_key", "step_key", "rewind_key", "skip_key", "prev_key",
                        "next_key", "console_key", "screenshot_key"})
    want.push_back(k);
  std::string text = written();
  EXPECT_EQ(keys_of(text), want);
  // Lines end with a bare LF, never CRLF. Reals are written with six decimals (the default fov is
  // 110), and each binding is "(k)" followed by its key name; rewind_key's key is a backslash.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\nfov=110.000000\n"), std::string::npos);
  EXPECT_NE(text.find("\nslot19=Human\n"), std::string::npos);
  EXPECT_NE(text.find("\nthrottle_key=(k)x\n"), std::string::npos);
  EXPECT_NE(text.find("\nrewind_key=(k)\\\n"), std::string::npos);
}

// Sets at least one setting of each kind away from its default, writes the file, reads it back
// into reset settings and checks every value survived.
TEST_F(ConfigTest, WrittenValuesReadBackTheSame) {
  Settings& s = settings;
  s.xres = 1024;
  s.draw_fps = 1;
  text_set(&s.track, "hillside");
  choice_set_by_name(&s.skill, "Expert");
  real_set(&s.laps, 12);
  real_set(&s.fov, 87.125);
  real_set(&s.first_person_height, 0.35);
  choice_set_by_name(&s.lineup[3], "Robot (2 stroke)");
  choice_set_by_name(&s.lineup[19], "Empty");
  text_set(&s.server_name, "example.org:1234");
  // Pushing puts the newest name first: after these two pushes "two.example" is entry 0, as
  // checked after the read.
  server_history_push("one.example");
  server_history_push("two.example");
  choice_set_by_name(&s.render_texture, "Shaders/Copy");
  s.map_scale = 2.5;
  s.demo_backups = 7;
  binding_set_key(&s.bindings[BIND_THROTTLE], "right shift");
  binding_clear(&s.bindings[BIND_CLUTCH]);
  // Turns the left control into a pure axis binding: the axis name is set, the key name emptied,
  // and the calibration becomes -0.25 to 0.75.
  std::snprintf(s.bindings[BIND_LEFT].axis_name, sizeof s.bindings[BIND_LEFT].axis_name, "joy0 x axis");
  s.bindings[BIND_LEFT].key_name[0] = 0;
  s.bindings[BIND_LEFT].low = -0.25;
  s.bindings[BIND_LEFT].high = 0.75;
  std::string first = written();
  EXPECT_NE(first.find("\nclutch_key=(k)\n"), std::string::npos);  // unbound, and written so

  // Resetting before the read means every checked value below must come from the file, not from
  // what stayed in memory.
  settings_defaults();
  config_read();
  EXPECT_EQ(s.xres, 1024);
  EXPECT_EQ(s.draw_fps, 1);
  EXPECT_STREQ(s.track.text, "hillside");
  EXPECT_STREQ(choice_name(&s.skill), "Expert");
  EXPECT_EQ(s.laps.value, 12);
  EXPECT_NEAR(s.fov.value, 87.125, 1e-6);
  EXPECT_NEAR(s.first_person_height.value, 0.35, 1e-6);
  EXPECT_STREQ(choice_name(&s.lineup[3]), "Robot (2 stroke)");
  EXPECT_STREQ(choice_name(&s.lineup[19]), "Empty");
  EXPECT_STREQ(s.server_name.text, "example.org:1234");
  EXPECT_STREQ(s.server_history[0], "two.example");
  EXPECT_STREQ(s.server_history[1], "one.example");
  EXPECT_STREQ(choice_name(&s.render_texture), "Shaders/Copy");
  EXPECT_EQ(s.map_scale, 2.5);
  EXPECT_EQ(s.demo_backups, 7);
  EXPECT_STREQ(s.bindings[BIND_THROTTLE].key_name, "right shift");
  EXPECT_STREQ(s.bindings[BIND_LEFT].axis_name, "joy0 x axis");
  EXPECT_STREQ(s.bindings[BIND_LEFT].key_name, "");
  EXPECT_EQ(s.bindings[BIND_LEFT].low, -0.25);
  EXPECT_EQ(s.bindings[BIND_LEFT].high, 0.75);
  // The unbound clutch stays unbound rather than getting its default back.
  EXPECT_STREQ(s.bindings[BIND_CLUTCH].key_name, "");
  EXPECT_STREQ(s.bindings[BIND_CLUTCH].axis_name, "");
  // And the same file again, byte for byte (reals to six decimals).
  EXPECT_EQ(written(), first);
}

// Each case reads one line on top of the defaults, writes the settings and looks for the setting's
// line in the result, so clamping, ignoring and truncation all show in the written form. Here fov
// is clamped to 10..170, laps to at most 50, map_scale to 0.125..8; NaN and text keep the default;
// skill names must match case exactly; xres reads the leading number and drops what follows;
// slot40 is past the last slot; track keeps 127 characters.
TEST_F(ConfigTest, BadValuesAreClampedOrIgnored) {
  struct Case {
    std::string line;
    const char* key;      // setting to look at
    std::string want;     // its value afterwards, as the file would write it
  } cases[] = {
      {"fov=500", "fov", "170.000000"},
      {"fov=nan", "fov", "110.000000"},
      {"fov=-5", "fov", "10.000000"},
      {"fov=abc", "fov", "110.000000"},
      {"fov =50", "fov", "110.000000"},  // the key is "fov ", which is unknown
      {"laps=99", "laps", "50.000000"},
      {"map_scale=0", "map_scale", "0.125000"},
      {"map_scale=1e9", "map_scale", "8.000000"},
      {"map_scale=x", "map_scale", "1.000000"},
      {"map_scale=nan", "map_scale", "1.000000"},
      {"skill=expert", "skill", "Novice"},
      {"skill=Expert", "skill", "Expert"},
      {"xres=abc", "xres", "640"},
      {"xres=1024\r", "xres", "1024"},
      {"xres=800 wide", "xres", "800"},
      // Numbers no window can have keep the setting, and are never written back.
      {"xres=-1", "xres", "640"},
      {"yres=0", "yres", "480"},
      {"xres=20000", "xres", "640"},
      {"xres=99999999999", "xres", "640"},
      // An unbound control stays unbound; a calibration of NaN is ignored.
      {"throttle_key=", "throttle_key", "(k)"},
      {"throttle_key=(nan,1)joy0 throttle", "throttle_key", "(k)x"},
      {"throttle_key=(0,inf)joy0 throttle", "throttle_key", "(k)x"},
      {"video_mode=1920x1080", "video_mode", "Default Fullscreen"},
      {"slot40=Human", "slot39", "Empty"},
      {"slot05=Robot", "slot05", "Robot"},
      {"track=" + std::string(200, 't'), "track", std::string(127, 't')},
  };
  for (const Case& c : cases) {
    settings_defaults();
    read_text(c.line + "\n");
    std::string text = written();
    // Both the wanted text and the written text get a leading "\n", so a setting written on the
    // very first line still matches "\nkey=value\n".
    std::string want = std::string("\n") + c.key + "=" + c.want + "\n";
    EXPECT_NE(("\n" + text).find(want), std::string::npos) << c.line;
  }
}

// The old use_fbo key maps No to "Hardware/Copy" and Yes to "Hardware/Direct"; a render_texture
// line later in the same file wins, and the unknown ground_texture_distance line is skipped.
TEST_F(ConfigTest, LegacyUseFboGivesWayToALaterRenderTexture) {
  read_text("use_fbo=No\n");
  EXPECT_STREQ(choice_name(&settings.render_texture), "Hardware/Copy");
  read_text("use_fbo=Yes\n");
  EXPECT_STREQ(choice_name(&settings.render_texture), "Hardware/Direct");
  read_text("use_fbo=No\nrender_texture=Software\nground_texture_distance=3\n");
  EXPECT_STREQ(choice_name(&settings.render_texture), "Software");
  EXPECT_EQ(written().find("use_fbo"), std::string::npos);  // read, never written
}

// A value in parentheses with two reals is an axis calibration followed by the axis name; "(k)"
// introduces a key name; anything else is a key name as it stands, so "(k)(" gives the key "(" and
// "(1)x" stays the whole key name. Key bindings come out with low 0 and high 1.
TEST_F(ConfigTest, BindingValues) {
  struct Case {
    const char* value;
    const char* key;
    const char* axis;
    double low, high;
  } cases[] = {
      {"(0.1,0.9)joy0 throttle", "", "joy0 throttle", 0.1, 0.9},
      {"  (-1,1)stick", "", "stick", -1, 1},
      {"(k)right shift", "right shift", "", 0, 1},
      {"right shift", "right shift", "", 0, 1},
      {"(k)(", "(", "", 0, 1},
      {"(1)x", "(1)x", "", 0, 1},  // one real is not a calibration
      {"", "", "", 0, 1},
  };
  for (const Case& c : cases) {
    // Settings are not reset between cases, so each read must replace all four fields of the
    // binding rather than keep the previous case's values.
    read_text(std::string("throttle_key=") + c.value + "\n");
    const ControlBinding& b = settings.bindings[BIND_THROTTLE];
    EXPECT_STREQ(b.key_name, c.key) << c.value;
    EXPECT_STREQ(b.axis_name, c.axis) << c.value;
    EXPECT_NEAR(b.low, c.low, 1e-6) << c.value;
    EXPECT_NEAR(b.high, c.high, 1e-6) << c.value;
  }
}

// A 126-character history entry comes back; a 127-character one is written in full but the read
// leaves its entry empty. Clearing the history first makes both results come from the file alone.
TEST_F(ConfigTest, HistoryEntriesLongerThan126AreNotReadBack) {
  std::string e126(126, 'a'), e127(127, 'b');
  std::snprintf(settings.server_history[0], sizeof settings.server_history[0], "%s", e126.c_str());
  std::snprintf(settings.server_history[1], sizeof settings.server_history[1], "%s", e127.c_str());
  std::string text = written();
  EXPECT_NE(text.find("server_name_hist01=" + e127 + "\n"), std::string::npos);
  server_history_clear();
  config_read();
  EXPECT_EQ(std::string(settings.server_history[0]), e126);
  EXPECT_STREQ(settings.server_history[1], "");
}

// Covers a line without '=', raw non-text bytes, an empty key, a 1500-character server_name value,
// a blank line and "=novalue"; only the three real settings may change.
TEST_F(ConfigTest, GarbageLinesCostOnlyThemselves) {
  std::string junk("\x01\x02=\xff\xfe\n", 6);
  std::string long_line = "server_name=" + std::string(1500, 'x') + "=fov=20\n";
  read_text("just words\n" + junk + "=\n" + long_line + "fov=100\n\n=novalue\nlaps=7");
  EXPECT_EQ(settings.fov.value, 100);  // the long line's tail is not a line of its own
  EXPECT_EQ(settings.laps.value, 7);   // the last line needs no newline
  EXPECT_EQ(std::string(settings.server_name.text), std::string(127, 'x'));
}

// Explicit string lengths keep the embedded zero bytes in the text. A zero byte at the start of a
// line costs only that line, and one inside a line ends it, dropping "junk".
TEST_F(ConfigTest, LineEndsOfEveryKindAndZeroBytes) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"LF", "fov=90\nlaps=7\n"},
      {"CRLF", "fov=90\r\nlaps=7\r\n"},
      {"CR only", "fov=90\rlaps=7\r"},
      {"mixed", "fov=90\r\rlaps=7"},
      {"line starting with a zero byte", std::string("\0\nfov=90\nlaps=7\n", 17)},
      {"zero byte ends a line", std::string("fov=90\0junk\nlaps=7\n", 20)},
  };
  for (const Case& c : cases) {
    settings_defaults();
    read_text(c.text);
    EXPECT_EQ(settings.fov.value, 90) << c.what;
    EXPECT_EQ(settings.laps.value, 7) << c.what;
  }
}

// fov is set to 42, not a default, so an unchanged 42 shows that nothing of the capped file was
// applied; the reader reports the cap on stderr instead.
TEST_F(ConfigTest, HugeFileIsNotReadAndSaysSo) {
  // A config that never ends (a link to /dev/zero) stops at the cap.
  fs::create_directories(home);
  fs::create_symlink("/dev/zero", home / "config");
  real_set(&settings.fov, 42);
  testing::internal::CaptureStderr();
  config_read();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("larger than"), std::string::npos);
  EXPECT_EQ(settings.fov.value, 42);
}

// With no config file the read changes nothing, so the non-default 42 stays.
TEST_F(ConfigTest, MissingFileKeepsDefaults) {
  real_set(&settings.fov, 42);
  config_read();
  EXPECT_EQ(settings.fov.value, 42);
}

// The temporary name is a link to /dev/full, so writes fail with no space left; config_write must
// report false, leave "config" untouched and remove the link. symlink_status checks the link
// itself, since its target /dev/full always exists. Once it is gone, a second write succeeds and
// replaces the file.
TEST_F(ConfigTest, FailedWriteKeepsThePreviousFile) {
  home_file("config", "fov=33\n");
  // The temporary file lands on a full disk: opening works, writing fails.
  fs::create_symlink("/dev/full", home / "config.tmp");
  EXPECT_FALSE(config_write());
  EXPECT_EQ(read_whole(home / "config"), "fov=33\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "config.tmp")));
  EXPECT_TRUE(config_write());
  EXPECT_NE(read_whole(home / "config"), "fov=33\n");
}

// A directory under the temporary name makes the write fail; the old config must stay as it was
// and no config may appear in the second folder instead.
TEST_F(ConfigTest, HomeThatTakesNoFileKeepsTheOldOneAndWritesNowhereElse) {
  home_file("config", "fov=33\n");
  fs::create_directories(home / "config.tmp");  // nothing can be written there
  EXPECT_FALSE(config_write());
  EXPECT_EQ(read_whole(home / "config"), "fov=33\n");
  EXPECT_FALSE(fs::exists(second / "config"));
}
