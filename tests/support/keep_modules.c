/* Test-only preload library for leak checks: makes dlclose a no-op, so that
 * shared objects the GL driver loads at run time stay mapped until the leak
 * report at exit. Without it their frames appear as unknown modules, which
 * no suppression can name. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
