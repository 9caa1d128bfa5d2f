#pragma once

// What a function that writes to a FILE* writes, as a string: the text of
// traces and metrics exactly as simbench would print it.

#include <cstdio>
#include <string>

template <typename Write>
std::string writtenText(Write write)
{
    std::FILE* f = std::tmpfile();
    write(f);
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
        text += static_cast<char>(c);
    }
    std::fclose(f);
    return text;
}
