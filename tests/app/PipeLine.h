#pragma once

#include <string>
#include <unistd.h>

// A line read from a pipe a byte at a time up to its newline, so nothing
// after it is taken from the writer; what came before the writer closed its
// end, empty where nothing did. Whoever writes it in parts (an X server
// started with -displayfd writes its number so) is read whole.
inline std::string ReadPipeLine(int pipe)
{
    std::string line;
    char c;
    while (read(pipe, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}
