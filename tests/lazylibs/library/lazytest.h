/* The test library of the stubs of libraries opened at first use: calls that
   take their arguments in every register an argument may be in, and on the
   stack. Each call is in a library row of its own (lazytest.def), all rows
   naming the same file, so that each is the first call of its library. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Eight integers: six in registers, two on the stack. */
long lazytest_sum(long a, long b, long c, long d, long e, long f, long g, long h);
/* Nine floating values (eight in registers, one on the stack) between integers. */
double lazytest_mix(double a, int b, double c, double d, double e, double f, double g, double h, double i,
                    double j);
/* A variable call: the count of vector registers travels in rax. */
int lazytest_format(char* out, size_t size, const char* format, ...);
/* A result too large for registers, written where the caller says. */
struct lazytest_triple {
    long a, b, c;
};
struct lazytest_triple lazytest_triple(long x);
/* A datum, and a call that reads it. */
extern int lazytest_counter;
int lazytest_readcounter(void);
/* A call for several threads at once. */
long lazytest_square(long x);
/* A call of a library whose file is not there. */
long lazytest_nofile(long x);
/* A call the library has, and one it has not. */
long lazytest_present(void);
long lazytest_absent(void);

#ifdef __cplusplus
}
#endif
