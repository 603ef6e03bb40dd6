// Sanitizer builds only. Started in the tools' locale, glibc builds its locale search path
// from LOCPATH once and keeps it for the life of the process; the leak checker would report
// that block at exit and turn every command into a failure.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
