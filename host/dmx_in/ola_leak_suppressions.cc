// Sanitizer builds only. OLA's client library never frees a request still waiting for its
// answer when the connection goes (a peer that is left before it answers, a fetch under way
// when the host ends); the leak checker would report that block at exit and turn every such
// run into a failure.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libola.so\nleak:libolacommon.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
