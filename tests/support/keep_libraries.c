/* Preloaded into the game processes that the sanitizer build's tests start.
 * LeakSanitizer names a leak by the library that allocated it; the GL
 * driver is unloaded at exit, so its leaks would come out nameless and the
 * suppressions (tests/lsan.supp) could not match them. Keeping every
 * library loaded keeps the names. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
