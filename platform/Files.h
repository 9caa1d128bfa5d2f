#pragma once

#include <cstdio>

// Opens a file for reading as std::fopen(fileName, "rb") does, but never
// waits: a FIFO, a socket or a device, whose open or reads can block for
// good, is refused with errno EAGAIN. Regular files open as usual; so do
// directories where the C library opens them (their reads then fail). Null
// with errno set when the file cannot be opened.
std::FILE* openFileForReading(const char* fileName);
