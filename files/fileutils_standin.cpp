// Stand-in: replaced by the file layer's helpers.
#include "files/fileutils_standin.h"

#include "platform/standins.h"

void appendchar(unsigned char c, unsigned char* string) {
    VELMORA_STANDIN();
    if (string[0] < 255) string[++string[0]] = c;
}

