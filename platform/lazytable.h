// Makes a table of libraries opened at their first use (platform/lazybind.h)
// from a list of LAZYLIBRARY, LAZYFUNCTION and LAZYDATA rows (see
// platform/lazylibs.def): the stubs, their slots and the resolver in
// assembly, and the rows in C++. Included once, by the file that makes the
// table, after it has defined
//   VELLAZY_LIST       the list file, in quotes
//   VELLAZY_NAME       an identifier: the table is vellazy::VELLAZY_NAME, and
//                      the names of its assembly start with it
//   VELLAZY_FILE(id)   the file that dlopen opens for a library of the list
// and included the headers of every library of the list, so that each row
// names what they declare (under the names they may give it by macros).
//
// Stubs are hidden: they bind the program's own calls and are never seen by
// the libraries it loads.
#include "platform/lazybind.h"

#include <type_traits>

#if !defined(__x86_64__)
#error "the stubs of libraries opened at first use are written for x86-64"
#endif

#define VELLAZY_STR2(x) #x
#define VELLAZY_STR(x) VELLAZY_STR2(x)
#define VELLAZY_CAT2(a, b) a##b
#define VELLAZY_CAT(a, b) VELLAZY_CAT2(a, b)
#define VELLAZY_PREFIX VELLAZY_STR(VELLAZY_CAT(vellazy_, VELLAZY_NAME))
#define VELLAZY_SLOTSECTION ".data.rel.local." VELLAZY_PREFIX
#define VELLAZY_SLOT(name) ".L" VELLAZY_PREFIX "_slot_" VELLAZY_STR(name)
#define VELLAZY_ENTRY(name) ".L" VELLAZY_PREFIX "_entry_" VELLAZY_STR(name)

// Every row of the list must name a function or a datum the headers declare.
// (A function's attributes do not matter here.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define LAZYLIBRARY(id)
#define LAZYFUNCTION(id, name) static_assert(std::is_function_v<decltype(::name)>, #name " is no function");
#define LAZYDATA(id, name) static_assert(!std::is_function_v<decltype(::name)>, #name " is a function");
#include VELLAZY_LIST
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
#pragma GCC diagnostic pop

// The slots lie in the order of the rows. A stub jumps through its slot;
// the slot first holds the stub's entry, which hands the slot's address to
// the resolver in r11 (free to use at a call: it carries no argument).
// The resolver keeps every register an argument may be in (rdi, rsi, rdx,
// rcx, r8, r9, xmm0-7, and rax, the vector count of a variable call), asks
// the binder for the address, and jumps there as if the stub had.
// clang-format off
asm(".pushsection " VELLAZY_SLOTSECTION ", \"aw\"\n"
    ".balign 8\n"
    ".globl " VELLAZY_PREFIX "_slots\n"
    ".hidden " VELLAZY_PREFIX "_slots\n"
    VELLAZY_PREFIX "_slots:\n"
    ".popsection\n"
#define LAZYLIBRARY(id)
#define LAZYFUNCTION(id, name)                                                            \
    ".pushsection .text\n"                                                                \
    ".globl " VELLAZY_STR(name) "\n"                                                      \
    ".hidden " VELLAZY_STR(name) "\n"                                                     \
    ".type " VELLAZY_STR(name) ", @function\n"                                            \
    ".p2align 3\n"                                                                        \
    VELLAZY_STR(name) ":\n"                                                               \
    "\t.cfi_startproc\n"                                                                  \
    "\tjmp *" VELLAZY_SLOT(name) "(%rip)\n"                                               \
    "\t.cfi_endproc\n"                                                                    \
    ".size " VELLAZY_STR(name) ", . - " VELLAZY_STR(name) "\n"                            \
    VELLAZY_ENTRY(name) ":\n"                                                             \
    "\tleaq " VELLAZY_SLOT(name) "(%rip), %r11\n"                                         \
    "\tjmp " VELLAZY_PREFIX "_resolve\n"                                                  \
    ".popsection\n"                                                                       \
    ".pushsection " VELLAZY_SLOTSECTION ", \"aw\"\n"                                      \
    VELLAZY_SLOT(name) ":\n"                                                              \
    "\t.quad " VELLAZY_ENTRY(name) "\n"                                                   \
    ".popsection\n"
#define LAZYDATA(id, name)                                                                \
    ".pushsection " VELLAZY_SLOTSECTION ", \"aw\"\n"                                      \
    VELLAZY_SLOT(name) ":\n"                                                              \
    "\t.quad 0\n"                                                                         \
    ".popsection\n"
#include VELLAZY_LIST
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
    ".pushsection .text\n"
    ".p2align 4\n"
    ".type " VELLAZY_PREFIX "_resolve, @function\n"
    VELLAZY_PREFIX "_resolve:\n"
    "\t.cfi_startproc\n"
    "\tpushq %rbp\n"
    "\t.cfi_def_cfa_offset 16\n"
    "\t.cfi_offset %rbp, -16\n"
    "\tmovq %rsp, %rbp\n"
    "\t.cfi_def_cfa_register %rbp\n"
    "\tsubq $192, %rsp\n"
    "\tandq $-16, %rsp\n"
    "\tmovq %rdi, 0(%rsp)\n"
    "\tmovq %rsi, 8(%rsp)\n"
    "\tmovq %rdx, 16(%rsp)\n"
    "\tmovq %rcx, 24(%rsp)\n"
    "\tmovq %r8, 32(%rsp)\n"
    "\tmovq %r9, 40(%rsp)\n"
    "\tmovq %rax, 48(%rsp)\n"
    "\tmovdqa %xmm0, 64(%rsp)\n"
    "\tmovdqa %xmm1, 80(%rsp)\n"
    "\tmovdqa %xmm2, 96(%rsp)\n"
    "\tmovdqa %xmm3, 112(%rsp)\n"
    "\tmovdqa %xmm4, 128(%rsp)\n"
    "\tmovdqa %xmm5, 144(%rsp)\n"
    "\tmovdqa %xmm6, 160(%rsp)\n"
    "\tmovdqa %xmm7, 176(%rsp)\n"
    "\tmovq %r11, %rdi\n"
    "\tcall " VELLAZY_PREFIX "_bind\n"
    "\tmovq %rax, %r11\n"
    "\tmovq 0(%rsp), %rdi\n"
    "\tmovq 8(%rsp), %rsi\n"
    "\tmovq 16(%rsp), %rdx\n"
    "\tmovq 24(%rsp), %rcx\n"
    "\tmovq 32(%rsp), %r8\n"
    "\tmovq 40(%rsp), %r9\n"
    "\tmovq 48(%rsp), %rax\n"
    "\tmovdqa 64(%rsp), %xmm0\n"
    "\tmovdqa 80(%rsp), %xmm1\n"
    "\tmovdqa 96(%rsp), %xmm2\n"
    "\tmovdqa 112(%rsp), %xmm3\n"
    "\tmovdqa 128(%rsp), %xmm4\n"
    "\tmovdqa 144(%rsp), %xmm5\n"
    "\tmovdqa 160(%rsp), %xmm6\n"
    "\tmovdqa 176(%rsp), %xmm7\n"
    "\tleave\n"
    "\t.cfi_def_cfa %rsp, 8\n"
    "\tjmp *%r11\n"
    "\t.cfi_endproc\n"
    ".size " VELLAZY_PREFIX "_resolve, . - " VELLAZY_PREFIX "_resolve\n"
    // A function of a missing library: zero in every register a result
    // comes back in.
    ".p2align 4\n"
    ".type " VELLAZY_PREFIX "_missing, @function\n"
    VELLAZY_PREFIX "_missing:\n"
    "\t.cfi_startproc\n"
    "\txorl %eax, %eax\n"
    "\txorl %edx, %edx\n"
    "\tpxor %xmm0, %xmm0\n"
    "\tpxor %xmm1, %xmm1\n"
    "\tret\n"
    "\t.cfi_endproc\n"
    ".size " VELLAZY_PREFIX "_missing, . - " VELLAZY_PREFIX "_missing\n"
    ".popsection\n");
// clang-format on

extern "C" {
extern void* VELLAZY_CAT(VELLAZY_CAT(vellazy_, VELLAZY_NAME), _slots)[] __attribute__((visibility("hidden")));
void VELLAZY_CAT(VELLAZY_CAT(vellazy_, VELLAZY_NAME), _missing)() __attribute__((visibility("hidden")));
}

namespace vellazy {

namespace {
namespace VELLAZY_CAT(rows_, VELLAZY_NAME) {

enum : int {
#define LAZYLIBRARY(id) lib_##id,
#define LAZYFUNCTION(id, name)
#define LAZYDATA(id, name)
#include VELLAZY_LIST
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
    librarycount
};

constexpr libraryrow libraries[] = {
#define LAZYLIBRARY(id) {#id, VELLAZY_FILE(id)},
#define LAZYFUNCTION(id, name)
#define LAZYDATA(id, name)
#include VELLAZY_LIST
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
};

constexpr symbolrow symbols[] = {
#define LAZYLIBRARY(id)
#define LAZYFUNCTION(id, name) {lib_##id, VELLAZY_STR(name), false},
#define LAZYDATA(id, name) {lib_##id, VELLAZY_STR(name), true},
#include VELLAZY_LIST
#undef LAZYLIBRARY
#undef LAZYFUNCTION
#undef LAZYDATA
};

librarystate states[librarycount];

} // namespace VELLAZY_CAT(rows_, VELLAZY_NAME)
} // namespace

table VELLAZY_NAME = {
    VELLAZY_CAT(rows_, VELLAZY_NAME)::libraries,
    VELLAZY_CAT(rows_, VELLAZY_NAME)::librarycount,
    VELLAZY_CAT(rows_, VELLAZY_NAME)::symbols,
    int(sizeof VELLAZY_CAT(rows_, VELLAZY_NAME)::symbols / sizeof(symbolrow)),
    VELLAZY_CAT(VELLAZY_CAT(vellazy_, VELLAZY_NAME), _slots),
    &VELLAZY_CAT(VELLAZY_CAT(vellazy_, VELLAZY_NAME), _missing),
    VELLAZY_CAT(rows_, VELLAZY_NAME)::states,
};

} // namespace vellazy

// The resolver's way into the binder.
extern "C" __attribute__((visibility("hidden"), used)) void* VELLAZY_CAT(VELLAZY_CAT(vellazy_, VELLAZY_NAME),
                                                                          _bind)(void** slot) noexcept {
    return vellazy::bind(vellazy::VELLAZY_NAME, slot);
}
