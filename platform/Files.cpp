#include "Files.h"

#include <cerrno>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::FILE* openFileForReading(const char* fileName)
{
#if defined(_WIN32)
    // No FIFOs or device files reachable by a plain name here.
    return std::fopen(fileName, "rb");
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EAGAIN;
        return nullptr;
    }
    // Reads of a regular file never block; clear the flag all the same, so
    // that the stream behaves as one from fopen.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
#endif
}
