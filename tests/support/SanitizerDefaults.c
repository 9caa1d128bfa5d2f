/* Sanitizer settings of the sanitizer build, linked into each of its
 * programs. The sanitizers read these before the environment, so a variable
 * set by hand still overrides them. */

/* Stop at the first report and say so with an exit status no test
 * otherwise uses; let allocations that are too large return null, as the
 * terrain loader expects. */
const char* __asan_default_options(void)
{
    return "exitcode=86:allocator_may_return_null=1:detect_leaks=1:abort_on_error=0:halt_on_error=1:"
           "strict_string_checks=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options(void)
{
    return "exitcode=86:halt_on_error=1:print_stacktrace=1";
}

const char* __lsan_default_options(void)
{
    return "print_suppressions=0";
}

/* Leak reports from system libraries that the window tests run through.
 * Only third-party frames are listed; nothing of this project's code is
 * ever suppressed.
 *
 * Mesa's software rasteriser (the GL driver under Xvfb) keeps the buffers of
 * a context until the context is destroyed; the programs end from a GLUT
 * callback with exit(), which never destroys it. Frames are only named while
 * the driver stays loaded: the window tests preload tests/support/keep_modules.c. */
const char* __lsan_default_suppressions(void)
{
    return "leak:swrast_dri.so\n";
}
