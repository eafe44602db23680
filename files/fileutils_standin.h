// Stand-in: the file layer's helpers replace these.
#pragma once

// Appends one character unless the length-prefixed string already holds 255.
void appendchar(unsigned char c, unsigned char* string);

// Writes the length-prefixed message and a line feed to the standard error output.
void VLDebugMsg(const unsigned char* message);
