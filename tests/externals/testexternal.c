/* A small external for the tests, loaded as an 'XCmd' and an 'XFcn'.
 *
 * The first argument chooses what it does; any other first argument makes it
 * echo: the answer is the argument count, a colon and the arguments joined
 * by "|".
 *   "pass"         sets the pass flag
 *   "error", n     sets the error code to n through request 5012
 *   "errorinfo", n sets it through the information table
 *   "none"         leaves no answer
 *   "ref"          rewrites argument 2 in place as "changed"
 *   "eval", text   answers the value of the expression (request 2), or "failed"
 *   "send", text   runs the statement (request 5): answers the request's result
 *   "message", text  sends the message along the card's path (request 1): the same
 *   "global", name answers the global's value (request 18)
 *   "setglobal", name, value   sets it (request 19)
 *   "request", code, form      makes the request with the form as its first
 *                  argument: answers "result" and the request's result
 *   "peek", offset, bytes      reads the exported global record: the signed
 *                  number of 2, 4 or 8 bytes at the offset
 *   "handle", offset           the size of the handle whose id lies at the
 *                  offset of the global record ("none" for no handle)
 *   "glbl", offset             whether the data of the handle at the offset
 *                  (the record's 'glbl' 128) begins with the record's address
 *   "initparameters"           calls the player's exported initparameters
 *   "doscript", text           runs the text through the player's exported
 *                  doscript: answers its result, or "missing"
 * When VELMORA_TEST_LOADMARK names a file, loading the code appends a line
 * "loaded" to it: the tests of consent see whether any of it ran. */
#define _GNU_SOURCE
#include "externals/velmora_external.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void loaded(void) {
    const char *mark = getenv("VELMORA_TEST_LOADMARK");
    FILE *f = mark ? fopen(mark, "a") : NULL;
    if (!f) return;
    fputs("loaded\n", f);
    fclose(f);
}

static const char *arg(VLXCmdBlock *b, int i) {
    return i < b->paramcount ? (const char *)vlDeref(b->params[i]) : "";
}

static void answer(VLXCmdBlock *b, const char *text) {
    size_t n = strlen(text);
    VLHandle h = vlNewHandle((int32_t)n + 1);
    memcpy(vlDeref(h), text, n + 1);
    b->returnvalue = h;
}

static void pstr(unsigned char *out, const char *text) {
    size_t n = strlen(text);
    if (n > 255) n = 255;
    out[0] = (unsigned char)n;
    memcpy(out + 1, text, n);
}

static long number(const char *s) {
    long n = 0, sign = 1;
    if (*s == '-') sign = -1, ++s;
    while (*s >= '0' && *s <= '9') n = n * 10 + (*s++ - '0');
    return sign * n;
}

/* Answers a handle the player made (its text ends with a NUL), then frees it. */
static void answerhandle(VLXCmdBlock *b, VLWord word) {
    char text[512];
    VLHandle h = (VLHandle)word;
    int32_t size = vlGetHandleSize(h);
    if (size > (int32_t)sizeof text - 1) size = sizeof text - 1;
    memcpy(text, vlDeref(h), (size_t)size);
    text[size] = 0;
    vlDisposeHandle(h);
    answer(b, text);
}

/* The player's global record. */
extern unsigned char mainglobals[];

static VLHandle handleat(long offset) {
    VLHandle h;
    memcpy(&h, mainglobals + offset, sizeof h);
    return h;
}

void main(VLXCmdBlock *b) {
    const char *what = arg(b, 0);
    unsigned char s1[256], s2[256];
    if (!strcmp(what, "pass")) {
        b->passflag = 1;
    } else if (!strcmp(what, "error")) {
        b->request = xreqseterrorcode;
        b->inargs[0] = number(arg(b, 1));
        b->entry(b);
    } else if (!strcmp(what, "errorinfo")) {
        *(int16_t *)vlXInfo()[vlxinfoerrorcode] = (int16_t)number(arg(b, 1));
    } else if (!strcmp(what, "none")) {
    } else if (!strcmp(what, "ref")) {
        VLHandle h = b->params[1];
        vlSetHandleSize(h, 8);
        memcpy(vlDeref(h), "changed", 8);
    } else if (!strcmp(what, "eval")) {
        pstr(s1, arg(b, 1));
        b->request = xreqevalexpr;
        b->inargs[0] = (VLWord)s1;
        b->entry(b);
        if (b->result) answer(b, "failed");
        else answerhandle(b, b->outargs[0]);
    } else if (!strcmp(what, "send")) {
        pstr(s1, arg(b, 1));
        b->request = xreqsendprogram;
        b->inargs[0] = (VLWord)s1;
        b->entry(b);
        answer(b, b->result ? "1" : "0");
    } else if (!strcmp(what, "message")) {
        pstr(s1, arg(b, 1));
        b->request = xreqsendcardmessage;
        b->inargs[0] = (VLWord)s1;
        b->entry(b);
        answer(b, b->result ? "1" : "0");
    } else if (!strcmp(what, "global")) {
        pstr(s1, arg(b, 1));
        b->request = xreqgetglobal;
        b->inargs[0] = (VLWord)s1;
        b->entry(b);
        answerhandle(b, b->outargs[0]);
    } else if (!strcmp(what, "request")) {
        char text[32];
        b->request = (int16_t)number(arg(b, 1));
        b->inargs[0] = (VLWord)number(arg(b, 2));
        b->entry(b);
        snprintf(text, sizeof text, "result %d", (int)b->result);
        answer(b, text);
    } else if (!strcmp(what, "peek")) {
        char text[32];
        const unsigned char *at = mainglobals + number(arg(b, 1));
        long long n = 0;
        int16_t n2;
        int32_t n4;
        int64_t n8;
        switch (number(arg(b, 2))) {
        case 2: memcpy(&n2, at, 2), n = n2; break;
        case 4: memcpy(&n4, at, 4), n = n4; break;
        default: memcpy(&n8, at, 8), n = n8; break;
        }
        snprintf(text, sizeof text, "%lld", n);
        answer(b, text);
    } else if (!strcmp(what, "handle")) {
        char text[32];
        const VLHandle h = handleat(number(arg(b, 1)));
        if (h) snprintf(text, sizeof text, "size %d", (int)vlGetHandleSize(h));
        else snprintf(text, sizeof text, "none");
        answer(b, text);
    } else if (!strcmp(what, "glbl")) {
        const VLHandle h = handleat(number(arg(b, 1)));
        VLGlobalsResource data;
        if (!h || vlGetHandleSize(h) < (int32_t)sizeof data) {
            answer(b, "none");
        } else {
            memcpy(&data, vlDeref(h), sizeof data);
            answer(b, data.globals == (void *)mainglobals ? "the record" : "elsewhere");
        }
    } else if (!strcmp(what, "initparameters")) {
        /* void initparameters(), a function of C++ linkage */
        void (*reset)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "_Z14initparametersv");
        if (reset) reset();
        answer(b, reset ? "called" : "missing");
    } else if (!strcmp(what, "doscript")) {
        /* short doscript(const char *), a function of C++ linkage */
        char text[32];
        short (*run)(const char *) = (short (*)(const char *))dlsym(RTLD_DEFAULT, "_Z8doscriptPKc");
        if (run) snprintf(text, sizeof text, "%d", (int)run(arg(b, 1)));
        else snprintf(text, sizeof text, "missing");
        answer(b, text);
    } else if (!strcmp(what, "setglobal")) {
        pstr(s1, arg(b, 1));
        b->request = xreqsetglobal;
        b->inargs[0] = (VLWord)s1;
        b->inargs[1] = (VLWord)b->params[2];
        b->entry(b);
        (void)s2;
    } else {
        char text[1024];
        size_t at = 0;
        int i;
        text[at++] = (char)('0' + b->paramcount / 10);
        text[at++] = (char)('0' + b->paramcount % 10);
        text[at++] = ':';
        for (i = 0; i < b->paramcount; ++i) {
            const char *a = arg(b, i);
            size_t n = strlen(a);
            if (at + n + 2 >= sizeof text) break;
            if (i) text[at++] = '|';
            memcpy(text + at, a, n);
            at += n;
        }
        text[at] = 0;
        answer(b, text);
    }
}
