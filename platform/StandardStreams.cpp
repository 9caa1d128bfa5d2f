/*
 * Switches stdout to untranslated bytes on Windows and does nothing elsewhere.
 */
#include "StandardStreams.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

void setBinaryStandardOutput()
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}
