/* The test library of the stubs of libraries opened at first use. */
#include "lazytest.h"

#include <stdarg.h>
#include <stdio.h>

long lazytest_sum(long a, long b, long c, long d, long e, long f, long g, long h) {
    /* Weighted, so that arguments in the wrong places show. */
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

double lazytest_mix(double a, int b, double c, double d, double e, double f, double g, double h, double i,
                    double j) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j;
}

int lazytest_format(char* out, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int n = vsnprintf(out, size, format, arguments);
    va_end(arguments);
    return n;
}

struct lazytest_triple lazytest_triple(long x) {
    struct lazytest_triple t = {x, 2 * x, 3 * x};
    return t;
}

int lazytest_counter = 41;

int lazytest_readcounter(void) { return lazytest_counter; }

long lazytest_square(long x) { return x * x; }

long lazytest_present(void) { return 7; }
