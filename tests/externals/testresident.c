/* A small resident external ('XRtn') for the tests. It reaches the player
 * only through the native callback table of its block.
 *
 * The first argument chooses what it does:
 *   "args"                 answers the count and the arguments (slot 36)
 *                          joined by "|", with the numbers of slots 37, 38
 *   "register", code, window, tag, answer
 *                          registers its event procedure; the procedure
 *                          appends " <tag><code>" to the global xlog and
 *                          answers `answer` (238: unregisters itself and
 *                          answers 0; 221: asks to be unloaded)
 *   "unregister", code, window   answers slot 16's answer
 *   "post", code, window, data
 *   "eval", text           answers the value (slot 24) or "error n"
 *   "evallong", text       answers slot 26's number and status
 *   "global", name         answers the global (slot 28) or "none"
 *   "setglobal", name, value
 *   "field", description   answers the field's text (slot 41) or "error n"
 *   "setfield", description, text   answers the status of slot 43
 *   "send", message        answers the status of slot 18 (no target)
 *   "decode", word, list   answers slot 21
 *   "format"               answers the length slot 20 leaves from a long text
 *   "values", ...          answers the format and integer field of each
 *                          further argument's script value, as "format/integer"
 *                          joined by spaces
 *   "doubletostring", ...  reads each further argument as a C double and
 *                          answers what engine entry 186 writes of it,
 *                          joined by "|"
 *   "gaddr"                answers slot 52's answers for forms -1 and 2
 *   "window", floating     makes a visible window (slot 0) and answers it
 *   "position", window, offset   moves it (slot 6) and answers slot 7
 *   "close", window        closes it (slot 5)
 *   "unload"               asks to be unloaded after the call
 *   "property", state, size, actual, tag
 *                          through the engine entry table (slot 52 form 2):
 *                          makes a text record, gives it property
 *                          ('ZIZI', 'test') = CA FE F0 0D when state is
 *                          "set" (and takes it away again when "removed"),
 *                          reads ('ZIZI', tag) into an 8-byte buffer of 0xEE
 *                          saying it holds size bytes, the actual size asked
 *                          for unless actual is "null"; answers the status,
 *                          the actual size (or "-") and the buffer in hex */
#include "externals/velmora_external.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*getparamstring)(int16_t, unsigned char *, VLXRtnBlock *);
typedef int16_t (*getglobalstring)(const unsigned char *, unsigned char *);
typedef int16_t (*setglobalstring)(const unsigned char *, const unsigned char *);
typedef void (*setreturn)(const unsigned char *, VLXRtnBlock *);

#define PROC(b, slot, type) ((type)(b)->procs[slot])

static void pstr(unsigned char *out, const char *text) {
    size_t n = strlen(text);
    if (n > 255) n = 255;
    out[0] = (unsigned char)n;
    memcpy(out + 1, text, n);
}

static void cstr(char *out, const unsigned char *p) {
    memcpy(out, p + 1, p[0]);
    out[p[0]] = 0;
}

static void arg(VLXRtnBlock *b, int i, char *out) {
    unsigned char s[256];
    PROC(b, vlPGetParamString, getparamstring)((int16_t)i, s, b);
    cstr(out, s);
}

static long argnum(VLXRtnBlock *b, int i) {
    return (long)((int32_t(*)(int16_t, VLXRtnBlock *))b->procs[vlPGetParamLong])((int16_t)i, b);
}

static void answer(VLXRtnBlock *b, const char *text) {
    unsigned char s[256];
    pstr(s, text);
    PROC(b, vlPSetReturnValString, setreturn)(s, b);
}

static int32_t eventproc(uint32_t code, intptr_t data, uint32_t window, intptr_t refcon, VLXRtnBlock *b) {
    unsigned char name[256], log[256];
    char text[300];
    int reply = (int)(refcon & 0xFF);
    (void)data;
    pstr(name, "xlog");
    if (PROC(b, vlPGetGlobalString, getglobalstring)(name, log)) log[0] = 0;
    cstr(text, log);
    snprintf(text + strlen(text), sizeof text - strlen(text), " %c%u", (char)(refcon >> 8), (unsigned)code);
    pstr(log, text);
    PROC(b, vlPSetGlobalString, setglobalstring)(name, log);
    if (reply == 238) {
        ((uint8_t(*)(uint32_t, uint32_t))b->procs[vlPUnRegisterEvent])(code, window);
        reply = 0;
    } else if (reply == 221) {
        b->flags |= VL_XRTN_UNLOAD;
        reply = 0;
    }
    return reply;
}

static uint32_t fourchars(const char *s) {
    return (uint32_t)(unsigned char)s[0] << 24 | (uint32_t)(unsigned char)s[1] << 16 |
           (uint32_t)(unsigned char)s[2] << 8 | (uint32_t)(unsigned char)s[3];
}

/* The engine entries, called with the arguments external code passes. */
typedef struct { int32_t top, left, bottom, right; } longrect;
typedef int16_t (*wenew)(const longrect *, const longrect *, uint32_t, VLHandle *);
typedef void (*wedispose)(VLHandle);
typedef int16_t (*wegetproperty)(uint32_t, uint32_t, int32_t, int32_t *, void *, VLHandle);
typedef int16_t (*wesetproperty)(uint32_t, uint32_t, int32_t, const void *, VLHandle);
typedef int16_t (*weremoveproperty)(uint32_t, uint32_t, VLHandle);

static void property(VLXRtnBlock *b, char *out, size_t room) {
    char state[256], actual[256], tag[256];
    intptr_t g = 0, p = 0, spare = 0;
    void **entries;
    const longrect r = {0, 0, 100, 200};
    const uint32_t zizi = fourchars("ZIZI");
    const unsigned char value[4] = {0xCA, 0xFE, 0xF0, 0x0D};
    unsigned char buffer[8];
    VLHandle we = 0;
    int32_t size = -1;
    int16_t err;
    int i;
    arg(b, 1, state);
    arg(b, 3, actual);
    arg(b, 4, tag);
    if (strlen(tag) != 4) strcpy(tag, "test");
    ((void (*)(int16_t, intptr_t *, intptr_t *, intptr_t *, VLXRtnBlock *))b->procs[vlPGetGAddr])(2, &g, &p, &spare, b);
    entries = (void **)p;
    if (!entries || ((wenew)entries[113])(&r, &r, 0, &we) || !we) {
        snprintf(out, room, "no record");
        return;
    }
    if (strcmp(state, "none")) {
        err = ((wesetproperty)entries[258])(zizi, fourchars("test"), 4, value, we);
        if (!err && !strcmp(state, "removed")) err = ((weremoveproperty)entries[259])(zizi, fourchars("test"), we);
        if (err) {
            snprintf(out, room, "setting %d", err);
            ((wedispose)entries[114])(we);
            return;
        }
    }
    memset(buffer, 0xEE, sizeof buffer);
    err = ((wegetproperty)entries[257])(zizi, fourchars(tag), (int32_t)argnum(b, 2), strcmp(actual, "null") ? &size : NULL,
                                        buffer, we);
    ((wedispose)entries[114])(we);
    if (strcmp(actual, "null")) snprintf(out, room, "%d %d ", err, (int)size);
    else snprintf(out, room, "%d - ", err);
    for (i = 0; i < 8; ++i) snprintf(out + strlen(out), room - strlen(out), "%02x", buffer[i]);
}

void main(VLXRtnBlock *b) {
    char what[256], a1[256], a2[256], out[600];
    unsigned char s1[256], s2[256];
    arg(b, 0, what);
    arg(b, 1, a1);
    arg(b, 2, a2);
    out[0] = 0;
    if (!strcmp(what, "args")) {
        unsigned i;
        snprintf(out, sizeof out, "%u:", (unsigned)b->argcount);
        for (i = 1; i < b->argcount; ++i) {
            char a[256];
            arg(b, (int)i, a);
            snprintf(out + strlen(out), sizeof out - strlen(out), "%s%s", i > 1 ? "|" : "", a);
        }
        snprintf(out + strlen(out), sizeof out - strlen(out), "/%g/%ld",
                 ((double (*)(int16_t, VLXRtnBlock *))b->procs[vlPGetParamDouble])(1, b), argnum(b, 1));
    } else if (!strcmp(what, "register")) {
        intptr_t refcon = (intptr_t)((argnum(b, 3) << 8) | (argnum(b, 4) & 0xFF));
        ((void (*)(uint32_t, uint32_t, intptr_t, VLXRtnEventProc, VLXRtnBlock *))b->procs[vlPRegisterEvent])(
            (uint32_t)argnum(b, 1), (uint32_t)argnum(b, 2), refcon, eventproc, b);
    } else if (!strcmp(what, "unregister")) {
        snprintf(out, sizeof out, "%d",
                 ((uint8_t(*)(uint32_t, uint32_t))b->procs[vlPUnRegisterEvent])((uint32_t)argnum(b, 1),
                                                                                  (uint32_t)argnum(b, 2)));
    } else if (!strcmp(what, "post")) {
        ((void (*)(uint32_t, uint32_t, intptr_t))b->procs[vlPPostXRTNEvent])((uint32_t)argnum(b, 1),
                                                                            (uint32_t)argnum(b, 2), argnum(b, 3));
    } else if (!strcmp(what, "eval")) {
        int16_t err;
        pstr(s1, a1);
        err = ((int16_t(*)(const unsigned char *, unsigned char *, VLXRtnBlock *))b->procs[vlPEvalExpString])(s1, s2, b);
        if (err) snprintf(out, sizeof out, "error %d", err);
        else cstr(out, s2);
    } else if (!strcmp(what, "evallong")) {
        int32_t n = -1;
        int16_t err;
        pstr(s1, a1);
        err = ((int16_t(*)(const unsigned char *, int32_t *, VLXRtnBlock *))b->procs[vlPEvalExpLong])(s1, &n, b);
        snprintf(out, sizeof out, "%d/%d", (int)n, err);
    } else if (!strcmp(what, "global")) {
        pstr(s1, a1);
        if (PROC(b, vlPGetGlobalString, getglobalstring)(s1, s2)) strcpy(out, "none");
        else cstr(out, s2);
    } else if (!strcmp(what, "setglobal")) {
        pstr(s1, a1);
        pstr(s2, a2);
        PROC(b, vlPSetGlobalString, setglobalstring)(s1, s2);
    } else if (!strcmp(what, "field")) {
        int16_t err;
        pstr(s1, a1);
        err = ((int16_t(*)(const unsigned char *, unsigned char *, VLXRtnBlock *))b->procs[vlPGetFieldString])(s1, s2, b);
        if (err) snprintf(out, sizeof out, "error %d", err);
        else cstr(out, s2);
    } else if (!strcmp(what, "setfield")) {
        pstr(s1, a1);
        pstr(s2, a2);
        snprintf(out, sizeof out, "%d",
                 ((int16_t(*)(const unsigned char *, const unsigned char *, VLXRtnBlock *))b->procs[vlPSetFieldString])(
                     s1, s2, b));
    } else if (!strcmp(what, "send")) {
        pstr(s1, a1);
        snprintf(out, sizeof out, "%d",
                 ((int16_t(*)(const unsigned char *, const unsigned char *, VLXRtnBlock *))b->procs[vlPSendMessage])(
                     s1, NULL, b));
    } else if (!strcmp(what, "decode")) {
        pstr(s1, a1);
        pstr(s2, a2);
        snprintf(out, sizeof out, "%d",
                 ((int16_t(*)(const unsigned char *, const unsigned char *))b->procs[vlPDecodeString])(s1, s2));
    } else if (!strcmp(what, "format")) {
        unsigned char dest[256];
        char longtext[400];
        memset(longtext, 'x', sizeof longtext - 1);
        longtext[sizeof longtext - 1] = 0;
        ((void (*)(unsigned char *, const char *, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t))
             b->procs[vlPFormatString])(dest, "%s", (intptr_t)longtext, 0, 0, 0, 0, 0);
        snprintf(out, sizeof out, "%d", dest[0]);
    } else if (!strcmp(what, "values")) {
        /* A script value: u16 kind, i16 format, i32 integer, ... (56 bytes). */
        unsigned i;
        for (i = 1; i < b->argcount; ++i) {
            const unsigned char *v = (const unsigned char *)vlDeref(b->args) + 56 * i;
            int16_t format;
            int32_t integer;
            memcpy(&format, v + 2, 2);
            memcpy(&integer, v + 4, 4);
            snprintf(out + strlen(out), sizeof out - strlen(out), "%s%d/%d", i > 1 ? " " : "", (int)format,
                     (int)integer);
        }
    } else if (!strcmp(what, "doubletostring")) {
        intptr_t g = 0, p = 0, spare = 0;
        unsigned i;
        ((void (*)(int16_t, intptr_t *, intptr_t *, intptr_t *, VLXRtnBlock *))b->procs[vlPGetGAddr])(2, &g, &p, &spare, b);
        for (i = 1; p && i < b->argcount; ++i) {
            char a[256], text[256];
            arg(b, (int)i, a);
            ((void (*)(double, unsigned char *))((void **)p)[186])(strtod(a, NULL), s1);
            cstr(text, s1);
            snprintf(out + strlen(out), sizeof out - strlen(out), "%s%s", i > 1 ? "|" : "", text);
        }
    } else if (!strcmp(what, "gaddr")) {
        intptr_t g = 0, p = 0, spare = 7;
        typedef void (*gaddr)(int16_t, intptr_t *, intptr_t *, intptr_t *, VLXRtnBlock *);
        ((gaddr)b->procs[vlPGetGAddr])(-1, &g, NULL, NULL, b);
        snprintf(out, sizeof out, "%ld", (long)g);
        ((gaddr)b->procs[vlPGetGAddr])(2, &g, &p, &spare, b);
        snprintf(out + strlen(out), sizeof out - strlen(out), " %d %d %ld", g != 0, p != 0, (long)spare);
    } else if (!strcmp(what, "window")) {
        VLRect r = {100, 100, 200, 300};
        pstr(s1, "external");
        snprintf(out, sizeof out, "%u",
                 ((uint32_t(*)(const VLRect *, const unsigned char *, uint8_t, uint16_t, uint8_t, uint8_t))
                      b->procs[vlPNewWin])(&r, s1, 1, 0, 1, (uint8_t)argnum(b, 1)));
    } else if (!strcmp(what, "position")) {
        uint16_t position = 99, floating = 99;
        if (argnum(b, 2) != 999)
            ((void (*)(uint32_t, int16_t))b->procs[vlPSetWinPosition])((uint32_t)argnum(b, 1), (int16_t)argnum(b, 2));
        ((void (*)(uint32_t, uint16_t *, uint16_t *))b->procs[vlPGetWinPosition])((uint32_t)argnum(b, 1), &position,
                                                                                 &floating);
        snprintf(out, sizeof out, "%u %u", position, floating);
    } else if (!strcmp(what, "close")) {
        ((void (*)(uint32_t))b->procs[vlPCloseWin])((uint32_t)argnum(b, 1));
    } else if (!strcmp(what, "unload")) {
        b->flags |= VL_XRTN_UNLOAD;
    } else if (!strcmp(what, "property")) {
        property(b, out, sizeof out);
    }
    if (out[0]) answer(b, out);
}
