/* Preloaded by scripts/sanitize: libraries stay mapped until the process ends,
   so LeakSanitizer can name the library behind a leak (a driver that libEGL
   unloads at exit would otherwise be an unknown module no suppression matches). */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
