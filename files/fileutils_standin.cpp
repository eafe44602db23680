// Stand-in: replaced by the file layer's helpers.
#include "files/fileutils_standin.h"

#include <cstdio>

void appendchar(unsigned char c, unsigned char* string) {
    if (string[0] < 255) string[++string[0]] = c;
}

void VLDebugMsg(const unsigned char* message) {
    std::fwrite(message + 1, 1, message[0], stderr);
    std::fputc('\n', stderr);
}
