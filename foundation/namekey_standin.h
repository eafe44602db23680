// Stand-in: the name-key module (foundation/namekey.h) replaces this.
#pragma once

// 1 when the two length-prefixed strings have equal lengths and equal
// characters after A-Z are folded to a-z.
int myequalstring(const unsigned char* a, const unsigned char* b);
