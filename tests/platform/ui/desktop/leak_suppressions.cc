// Sanitizer builds only. The font and X libraries keep caches for the life of the process
// that they never free; the leak checker would report them at every test program's exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libXft.so\nleak:libfltk.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
