// Leak checking in sanitizer builds: fontconfig keeps a cache block it never frees, which is
// not ours to fix. Picked up by LeakSanitizer through its documented hook.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
