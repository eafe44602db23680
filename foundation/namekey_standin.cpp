// Stand-in: replaced by foundation/namekey.cpp.
#include "foundation/namekey_standin.h"

#include "script/chartables.h"

// Unequal length bytes settle it at once; otherwise a[0] bounds the comparison of both strings.
int myequalstring(const unsigned char* a, const unsigned char* b) {
    if (a[0] != b[0]) return 0;
    for (int i = 1; i <= a[0]; ++i)
        if (lowertable[a[i]] != lowertable[b[i]]) return 0;
    return 1;
}
