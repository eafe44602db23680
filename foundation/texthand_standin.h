// Stand-in: the text and handle primitives (foundation/texthand.h) replace this.
#pragma once

// Appends the source's characters to the destination, dropping what would
// take it past 255 characters.
void appendstring(const unsigned char* source, unsigned char* destination);
