// Start-up and shutdown: brings the subsystems up in a fixed order, runs the
// main loop, and tears everything down in reverse, saving the settings.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/game.h"
#include "core/launch.h"
#include "core/startup.h"
#include "files/files.h"
#include "files/settings.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "replay/replay.h"
#include "ui/ui.h"

static const char kVersion[] = "2019-03-28-1481 snapshot";

// Owned here: created in startup_window and destroyed by shutdown_game or by the fatal cleanup.
static GameWindow* g_window;
static AxisHandle* g_cursor_x;  // the pointer position, read every frame
static AxisHandle* g_cursor_y;
// Null when audio is not recorded or the file could not be created; record_audio_block then writes
// nothing.
static FILE* g_record_audio_file;

GameWindow* game_window() { return g_window; }

// ---------------------------------------------------------------------------
// Start-up steps
// ---------------------------------------------------------------------------

static void close_window_for_fatal() {
  if (g_window) window_destroy(g_window);
  g_window = nullptr;
}

// The display's modes replace the video-mode choice's items only when there are any. The MMX check
// is only logged.
static void startup_video_modes() {
  const char* const* names;
  const int *widths, *heights;
  int n = video_mode_items(&names, &widths, &heights);
  if (n > 0) choice_set_items(&settings.video_mode, names, n);
  if (!__builtin_cpu_supports("mmx")) log_printf("This CPU does not have MMX!\n");
  else if (launch.nommx) log_printf("Ignoring MMX\n");
}

// The window size of a fresh configuration (pixels).
enum { DEFAULT_WINDOW_WIDTH = 640, DEFAULT_WINDOW_HEIGHT = 480 };

// Windowed uses the saved size. Fullscreen takes the size of the selected mode, or 0x0 when the
// index is past the list, and adds the fullscreen flag to the colour bits.
static bool startup_window() {
  bool windowed = !std::strcmp(choice_name(&settings.video_mode), "Windowed");
  int w = settings.xres, h = settings.yres, bits = launch.colour_bits;
  if (!windowed) {
    const char* const* names;
    const int *widths, *heights;
    int n = video_mode_items(&names, &widths, &heights);
    int i = settings.video_mode.index;
    w = (i < n) ? widths[i] : 0;
    h = (i < n) ? heights[i] : 0;
    bits |= WINDOW_FULLSCREEN_FLAG;
  }
  g_window = window_create("Dirtwave", w, h, bits, 0, launch.depth_bits, 0, 0);
  if (!g_window && windowed && (w != DEFAULT_WINDOW_WIDTH || h != DEFAULT_WINDOW_HEIGHT)) {
    // A size the display can't take (an edited config) must not keep the
    // game from starting: the default size is tried, and kept.
    std::fprintf(stderr, "Can't open a %dx%d window; using %dx%d\n", w, h, DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT);
    log_printf("Can't open a %dx%d window; using %dx%d\n", w, h, DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT);
    // The default is written into the settings, so config_write saves it.
    settings.xres = DEFAULT_WINDOW_WIDTH;
    settings.yres = DEFAULT_WINDOW_HEIGHT;
    g_window = window_create("Dirtwave", settings.xres, settings.yres, bits, 0, launch.depth_bits, 0, 0);
  }
  if (!g_window) return false;
  mem_set_fatal_cleanup(audio_close, close_window_for_fatal);
  // A blank frame at once, so the window never shows garbage while loading.
  window_pump(g_window);
  int fw, fh;
  if (window_begin_frame(g_window, &fw, &fh)) {
    game_draw_blank(fw, fh);
    window_end_frame(g_window);
  }
  return true;
}

// Recording audio takes the place of the sound device. Readback opens even when the file could not
// be created.
static void startup_audio() {
  if (launch.record_audio) {
    g_record_audio_file = std::fopen(launch.record_audio_path, "wb");
    if (!g_record_audio_file) {
      std::fprintf(stderr, "Can't create '%s': no audio is recorded\n", launch.record_audio_path);
      log_printf("Can't create '%s': no audio is recorded\n", launch.record_audio_path);
    }
    audio_open_readback(88320, 690);
  } else if (!launch.nosound) {
    audio_open(g_window);
  }
}

// Polls every 1/16 s, pumping events, until the window reports a drawable size; GL starts only
// after that.
static void wait_for_drawable() {
  int w = 0, h = 0;
  while (!window_drawable_size(g_window, &w, &h)) {
    window_pump(g_window);
    clock_sleep_seconds(0.0625);
  }
}

static void resolve_menu_keys() {
  // Indexed by MenuKey, so this list must stay in the enum's order.
  static const char* const kNames[MENU_KEY_COUNT] = {
      "up", "down", "left", "right", "enter", "keypad enter", "esc",
      "pause", "cursor-left", "cursor-right", "page up", "page down", "close"};
  for (int i = 0; i < MENU_KEY_COUNT; i++) game.menu_keys[i] = key_code(g_window, kNames[i]);
}

// Bindings resolve their key names to codes, or open their axes.
static void startup_bindings() {
  g_cursor_x = axis_open(g_window, "cursor-x");
  g_cursor_y = axis_open(g_window, "cursor-y");
  for (int i = 0; i < BIND_COUNT; i++) {
    ControlBinding* b = &settings.bindings[i];
    if (b->axis_name[0]) b->axis = axis_open(g_window, b->axis_name);
    else if (b->key_name[0]) b->key_code = key_code(g_window, b->key_name);
    if (b->key_code < 0) b->key_code = 0;
  }
  resolve_menu_keys();
}

static void close_bindings() {
  if (g_cursor_x) axis_close(g_cursor_x);
  if (g_cursor_y) axis_close(g_cursor_y);
  g_cursor_x = g_cursor_y = nullptr;
  for (int i = 0; i < BIND_COUNT; i++) {
    ControlBinding* b = &settings.bindings[i];
    if (b->axis) axis_close((AxisHandle*)b->axis);
    b->axis = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The loop's platform
// ---------------------------------------------------------------------------

static bool platform_next_event(ClockValue deadline, bool take_all, InputEvent* out) {
  // take_all ignores the deadline and takes any queued event.
  return take_all ? event_next(g_window, out) : event_next_until(g_window, deadline, out);
}

static bool platform_draw_frame() {
  int w, h;
  // A frame that cannot begin is not a failure, so the loop goes on. Only a failed end_frame makes
  // it quit.
  if (!window_begin_frame(g_window, &w, &h)) return true;  // nothing to draw now
  // In a window, the current size is kept in the settings, so a resized window is saved.
  if (!std::strcmp(choice_name(&settings.video_mode), "Windowed")) {
    settings.xres = w;
    settings.yres = h;
  }
  game_draw(w, h);
  return window_end_frame(g_window);
}

static bool platform_cursor(int* x, int* y) {
  // Without both axes there is no pointer; frame_cursor then keeps the last position.
  if (!g_cursor_x || !g_cursor_y) return false;
  *x = axis_read(g_cursor_x);
  *y = axis_read(g_cursor_y);
  return true;
}

static void audio_frame(double master_volume) {
  (void)master_volume;  // the sound subsystem applies it to its sounds
  if (audio_is_open()) audio_update();
}

static void loop_hooks_install() {
  loop_hooks.audio_frame = audio_frame;
  // The audio block hook is installed only when recording, so no readback is requested otherwise.
  if (launch.record_audio) loop_hooks.record_audio_block = record_audio_block;
}

static void loop_platform_install() {
  loop_platform.now = clock_now;
  loop_platform.sleep = clock_sleep_seconds;
  loop_platform.next_event = platform_next_event;
  loop_platform.draw_frame = platform_draw_frame;
  loop_platform.pot_watch_active = pot_watch_active;
  loop_platform.pot_watch_key = pot_watch_key;
  loop_platform.pot_watch_tic = pot_watch_tic;
  // The loop's untyped axis is cast back to the handle that startup_bindings opened.
  loop_platform.axis_read = [](void* a) { return axis_read((AxisHandle*)a); };
  loop_platform.cursor = platform_cursor;
}

// ---------------------------------------------------------------------------
// Start-up, loop, shutdown
// ---------------------------------------------------------------------------

// Steps before the window: data, log, settings, command line. Returns -1 to
// go on, or the exit status.
static int startup_settings(int argc, char** argv) {
  console_clear();
  if (!vfs_find_game_data()) {
    error_box("Problem starting Dirtwave", "Can't find game data\n");
    return 1;
  }
  log_printf("Dirtwave version %s\n", kVersion);
  settings_defaults();
  launch_defaults();
  game_reset();
  server_history_clear();
  startup_video_modes();
  startup_default_bike();
  settings_apply_preset(PRESET_COMPATIBILITY);
  config_read();
  render_params_derive();
  int status = cmdline_parse(argc - 1, argv + 1);
  if (status >= 0) return status;
  if (launch.connect) launch.have_track = false;
  input_set_debug(launch.debug);
  return -1;
}

// Steps from the window to the first race. Returns -1 to go on, or the exit
// status.
static int startup_game() {
  if (!startup_window()) return 1;
  vfs_set_busy_callback(busy_tick);
  const char* const* files = vfs_build_file_index();
  startup_stock_shapes();
  startup_texture_lists();
  if (!startup_track_list()) {
    std::fputs("No tracks found\n", stderr);
    return 1;
  }
  demo_list_build(files);
  startup_series();
  startup_select_track(launch.have_track ? launch.track : settings.track.text);
  startup_audio();
  wait_for_drawable();
  startup_gl();
  startup_fonts();
  startup_bindings();
  startup_race_tables();
  startup_first_race();
  game.open_menu = launch.connect ? MENU_NONE : MENU_MAIN;
  game.remembered_menu = game.open_menu;
  loop_platform_install();
  loop_hooks_install();
  game.frame_time = clock_to_seconds(clock_now());
  return -1;
}

// Each step is shown on the loading screen and logged.
static void shutdown_step(const char* text) {
  loading_screen(text);
  log_printf("%s\n", text);
}

// The network and race stop first. The record file closes after audio stops, so no block follows
// it. The config is written before the textures are freed. The window is destroyed after the
// fonts, textures and programs are deleted.
static int shutdown_game() {
  shutdown_network();
  shutdown_race();
  shutdown_step("Freeing memory (1)");
  shutdown_step("Closing input devices");
  close_bindings();
  shutdown_step("Closing audio");
  if (audio_is_open()) audio_close();
  if (g_record_audio_file) std::fclose(g_record_audio_file);
  g_record_audio_file = nullptr;
  shutdown_step("Writing config files");
  config_write();
  shutdown_step("Freeing memory (2)");
  shutdown_step("Freeing memory (3)");
  demo_list_free();
  shutdown_step("Freeing file list");
  vfs_free_file_index();
  shutdown_step("Freeing memory (4)");
  shutdown_step("Deleting textures");
  fonts_free();
  delete_textures(true);
  delete_programs();
  shutdown_step("Deleting models");
  if (g_window) window_destroy(g_window);
  g_window = nullptr;
  log_close();
  mem_report();
  clock_sleep(1, 0);
  return 0;
}

// n 16-bit samples read back from audio are appended to the file.
void record_audio_block() {
  int n = 0;
  const int16_t* block = audio_read_back(&n);
  if (block && g_record_audio_file) std::fwrite(block, sizeof(int16_t), (size_t)n, g_record_audio_file);
}

// --open-home acts only as the sole argument. The message-box handler is set before start-up, so a
// failure there can show a box.
int game_main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "--open-home")) return open_home();
  error_box_set_handler(message_box);
  int status = startup_settings(argc, argv);
  if (status >= 0) return status;
  status = startup_game();
  if (status >= 0) return status;
  loop_run();
  return shutdown_game();
}
