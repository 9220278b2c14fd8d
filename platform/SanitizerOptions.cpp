// Linked into every program and test of a sanitizer build, never into a
// release build.
//
// The sanitizer runtimes of GCC 12 and clang 14 take a thread's dynamic TLS
// block for one carrying the header of glibc before 2.25 whenever the block
// happens to start 16 bytes past a page, and read the two words before it as
// a range. LeakSanitizer then scans that made-up range when the program ends
// and dies in its own tracer ("Tracer caught signal 11"), after a run that
// found no leak. Whether it happens depends on where malloc put the block, so
// it looks like a flake. With the interception off, dynamic TLS is still
// reached: glibc allocates it from the heap, and the loader's allocations are
// roots of the leak check.
extern "C" const char *__lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}
