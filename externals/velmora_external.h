/* The interface between the player and external code (ELF shared objects).
 *
 * An external command ('XCmd') or function ('XFcn') exports one entry point,
 * `main`, which the player calls with the address of the parameter block. The
 * external reads its arguments from `params`, answers through `returnvalue`,
 * `passflag` and the error code, and asks the player for services by filling
 * `request` and `inargs` and calling `entry` with the block's address; the
 * answer comes back in `result` and `outargs`.
 *
 * Handles are the player's 32-bit handle ids; addresses (the callback entry,
 * the in and out words, procedures) are pointer-sized. The records are packed
 * and their sizes fixed below; the request codes and their numbers are fixed.
 *
 * The player exports a few handle calls for external code (vlNewHandle,
 * vlDisposeHandle, vlGetHandleSize, vlSetHandleSize, vlDeref): a handle's
 * address from vlDeref is valid until the next call into the player. The
 * byte-order converters of stored records, resources and clipboard flavors
 * (endianswap..., mySwapFloat, mySwapFixed, flipourscrapformats; C++
 * linkage) are exported too, for code that reads or writes those forms. */
#ifndef VELMORA_EXTERNAL_H
#define VELMORA_EXTERNAL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t VLHandle;
typedef intptr_t VLWord;

#pragma pack(push, 1)
typedef struct VLXCmdBlock {
    int16_t paramcount;            /* arguments, 0 to 16 */
    VLHandle params[16];           /* each argument's text, ended by a NUL byte */
    VLHandle returnvalue;          /* set by the external: its answer, read to the first NUL */
    uint8_t passflag;              /* non-zero: the message goes on to the built-ins */
    uint8_t pad;
    void (*entry)(struct VLXCmdBlock *block); /* the player's request dispatcher */
    int16_t request;               /* request code */
    int16_t result;                /* 0 done, 1 failed, 2 not implemented, 3 form refused, 13 not a number */
    VLWord inargs[8];
    VLWord outargs[4];
} VLXCmdBlock;
#pragma pack(pop)

/* Resident externals ('XRtn') are called with this block instead, both for
 * a function call (their arguments as 56-byte script values in `args`, their
 * answer set through the native callbacks 10 and 11) and for every event
 * delivered to them (no arguments). `procs` is the native callback table
 * (VL_NATIVE_SLOTS addresses, by the slot numbers below). Setting bit value
 * 2 in `flags` asks the player to unload the external after it returns. */
#pragma pack(push, 1)
typedef struct VLXRtnBlock {
    uint16_t flags;
    uint16_t kind;                 /* 5 */
    uint32_t argcount;
    VLHandle args;                 /* argcount script values of 56 bytes */
    VLHandle vars;                 /* the calling script's variable table */
    void *value;                   /* the script value that receives the answer */
    void *hierarchy;               /* the calling script's message path */
    void *code;                    /* identifies the external */
    void *project;                 /* the open project the external belongs to */
    void **procs;                  /* the native callback table */
} VLXRtnBlock;

typedef struct VLRect { int16_t top, left, bottom, right; } VLRect;
typedef struct VLPoint { int16_t v, h; } VLPoint;

/* Filled by native slot 14. */
typedef struct VLXRtnWindInfo {
    uint16_t layer;                /* 0 document layer, 1 floating layer */
    uint16_t position;             /* within the layer, 0 = front */
    VLRect bounds;                 /* the window's global port rectangle */
    uint32_t window;
    uint8_t found;
    uint8_t visible;
    unsigned char name[256];       /* length-prefixed; left empty */
} VLXRtnWindInfo;
#pragma pack(pop)

#define VL_NATIVE_SLOTS 64
#define VL_XRTN_UNLOAD 2

/* The native callback table's slots. Windows are the player's 32-bit window
 * ids; strings are length-prefixed (a length byte and at most 255 bytes);
 * argument indexes are 0-based; statuses are 0 or a script error number. */
enum {
    vlPNewWin = 0,            /* uint32_t (const VLRect*, const unsigned char* title, uint8_t visible, uint16_t procid, uint8_t closebox, uint8_t floating) */
    vlPShowWin = 1,           /* void (uint32_t w) */
    vlPHideWin = 2,           /* void (uint32_t w) */
    vlPMoveWin = 3,           /* void (uint32_t w, VLPoint, uint8_t centre) */
    vlPSizeWin = 4,           /* void (uint32_t w, int16_t width, int16_t height, uint8_t centre) */
    vlPCloseWin = 5,          /* void (uint32_t w) */
    vlPSetWinPosition = 6,    /* void (uint32_t w, int16_t offset) */
    vlPGetWinPosition = 7,    /* void (uint32_t w, uint16_t* position, uint16_t* floating) */
    vlPShowHidePalettes = 8,  /* void (uint16_t show) */
    vlPGetWindowPtr = 9,      /* uint32_t (const unsigned char* title) */
    vlPSetReturnValString = 10, /* void (const unsigned char*, VLXRtnBlock*) */
    vlPSetReturnValHandle = 11, /* void (VLHandle, VLXRtnBlock*): the handle is disposed */
    vlPAskVL = 12,            /* int16_t (const unsigned char* prompt, const unsigned char* deflt, unsigned char* answer) */
    vlPAnswerVL = 13,         /* int16_t (const unsigned char* prompt, const unsigned char* b1, b2, b3) */
    vlPGetFrontMostWindInfo = 14, /* void (VLXRtnWindInfo*, uint8_t palettes) */
    vlPRegisterEvent = 15,    /* void (uint32_t code, uint32_t w, intptr_t refcon, VLXRtnEventProc, VLXRtnBlock*) */
    vlPUnRegisterEvent = 16,  /* uint8_t (uint32_t code, uint32_t w) */
    vlPPostXRTNEvent = 17,    /* void (uint32_t code, uint32_t w, intptr_t data) */
    vlPSendMessage = 18,      /* int16_t (const unsigned char* message, const unsigned char* target or NULL, VLXRtnBlock*) */
    vlPHasMemory = 19,        /* uint8_t (void) */
    vlPFormatString = 20,     /* void (unsigned char* dest, const char* format, intptr_t w1 ... w6) */
    vlPDecodeString = 21,     /* int16_t (const unsigned char* word, const unsigned char* list) */
    vlPDecodeParam = 22,      /* int16_t (int16_t index, const unsigned char* list, VLXRtnBlock*) */
    vlPEvalExpHandle = 23,    /* int16_t (const unsigned char*, VLHandle*, VLXRtnBlock*) */
    vlPEvalExpString = 24,    /* int16_t (const unsigned char*, unsigned char* buffer, VLXRtnBlock*) */
    vlPEvalExpDouble = 25,    /* int16_t (const unsigned char*, double*, VLXRtnBlock*) */
    vlPEvalExpLong = 26,      /* int16_t (const unsigned char*, int32_t*, VLXRtnBlock*) */
    vlPGetGlobalHandle = 27,  /* int16_t (const unsigned char* name, VLHandle*) */
    vlPGetGlobalString = 28,  /* int16_t (const unsigned char* name, unsigned char* buffer) */
    vlPGetGlobalDouble = 29,  /* int16_t (const unsigned char* name, double*) */
    vlPGetGlobalLong = 30,    /* int16_t (const unsigned char* name, int32_t*) */
    vlPSetGlobalHandle = 31,  /* int16_t (const unsigned char* name, VLHandle) */
    vlPSetGlobalString = 32,  /* int16_t (const unsigned char* name, const unsigned char*) */
    vlPSetGlobalDouble = 33,  /* int16_t (const unsigned char* name, double) */
    vlPSetGlobalLong = 34,    /* int16_t (const unsigned char* name, int32_t) */
    vlPGetParamHandle = 35,   /* VLHandle (int16_t index, VLXRtnBlock*) */
    vlPGetParamString = 36,   /* void (int16_t index, unsigned char* buffer, VLXRtnBlock*) */
    vlPGetParamDouble = 37,   /* double (int16_t index, VLXRtnBlock*) */
    vlPGetParamLong = 38,     /* int32_t (int16_t index, VLXRtnBlock*) */
    vlPGetParamLength = 39,   /* int32_t (int16_t index, VLXRtnBlock*) */
    vlPGetFieldHandle = 40,   /* int16_t (const unsigned char* field, VLHandle*, VLXRtnBlock*) */
    vlPGetFieldString = 41,   /* int16_t (const unsigned char* field, unsigned char* buffer, VLXRtnBlock*) */
    vlPSetFieldHandle = 42,   /* int16_t (const unsigned char* field, VLHandle, VLXRtnBlock*) */
    vlPSetFieldString = 43,   /* int16_t (const unsigned char* field, const unsigned char*, VLXRtnBlock*) */
    vlPShowHideVLPalettes = 44, /* void (uint16_t show) */
    vlPGetVLWindowPtr = 45,   /* uint32_t (const unsigned char* title) */
    vlPGetCurTEHandle = 48,   /* int16_t (uint32_t* record) */
    vlPTouchCurTEHandle = 49, /* int16_t (void) */
    vlPGetRead = 50,          /* int16_t (const unsigned char* object, void* objread, VLXRtnBlock*) */
    vlPPutRead = 51,          /* int16_t (void* objread) */
    vlPGetGAddr = 52,         /* void (int16_t form, intptr_t* globals, intptr_t* procs, intptr_t* spare, VLXRtnBlock*) */
    vlPGetReadLong = 53,      /* as 50 with a text handle */
    vlPEvalLongExpHandle = 54, vlPEvalLongExpString = 55, vlPEvalLongExpDouble = 56, vlPEvalLongExpLong = 57,
    vlPSendMessageLong = 58,
    vlPGetFieldHandleLong = 59, vlPGetFieldStringLong = 60, vlPSetFieldHandleLong = 61, vlPSetFieldStringLong = 62,
    vlPGetVLWindowID = 63     /* int16_t (uint32_t w, VLHandle*) */
};

/* An event procedure of a resident external: the low 16 bits of its answer
 * count (non-zero: the external handled the event). */
typedef int32_t (*VLXRtnEventProc)(uint32_t code, intptr_t data, uint32_t window, intptr_t refcon, VLXRtnBlock *block);
/* The entry point of a resident external. */
typedef void (*VLXRtnEntry)(VLXRtnBlock *block);

/* Bytes of the buffer that receives an object record (request 4500). */
#define VL_OBJREAD_BYTES 512

/* The player exports its global record as `mainglobals`. The data of the
 * player's resource 'glbl' 128 (the handle in the record's field glblres)
 * begins with the record's address, followed by the ids of the list field and
 * of its list while a list field draws or takes a click (0 otherwise). */
#pragma pack(push, 1)
typedef struct VLGlobalsResource {
    void *globals;
    uint32_t part;
    uint32_t list;
} VLGlobalsResource;
#pragma pack(pop)

/* The information table published to external code: the addresses of the
 * block and of the current call's context. */
enum {
    vlxinfoblock = 0,
    vlxinfohier = 1,
    vlxinfoatoms = 2,
    vlxinfovars = 3,
    vlxinfocodehand = 4,
    vlxinfoerrorcode = 5, /* an int16_t the external may set */
    vlxinfotype = 6,      /* a uint16_t: 6 command, 7 function */
    vlxinfocount = 7
};

/* Request codes. */
enum {
    xreqsendcardmessage = 1,
    xreqevalexpr = 2,
    xreqstringlength = 3,
    xreqstringmatch = 4,
    xreqsendprogram = 5,
    xreqzerobytes = 6,
    xreqpstrtocstr = 7,
    xreqcstrtopstr = 8,
    xreqtexttounsigned = 9,
    xreqtexttolong = 10,
    xreqtexttobool = 11,
    xreqtexttoextended = 12,
    xrequnsignedtotext = 13,
    xreqlongtotext = 14,
    xreqlongtohex = 15,
    xreqbooltotext = 16,
    xreqextendedtotext = 17,
    xreqgetglobal = 18,
    xreqsetglobal = 19,
    xreqgetfieldbyname = 20,
    xreqgetfieldbynumber = 21,
    xreqgetfieldbyid = 22,
    xreqsetfieldbyname = 23,
    xreqsetfieldbynumber = 24,
    xreqsetfieldbyid = 25,
    xreqstringequal = 26,
    xreqlinetopstr = 27,
    xreqscantoreturn = 28,
    xreqscantozero = 39,
    xreqgetobject = 4500,
    xreqreleaseobject = 4501,
    xreqgetglobals = 4502,
    xreqinstallpicture = 4503,
    xreqbyreference = 4504,
    xreqinstallpicturelong = 4505,
    xreqbitmapbyname = 5000,
    xreqbitmapbyid = 5001,
    xreqbitmapbynumber = 5002,
    xreqaddresource = 5003,
    xreqgetresourcebyname = 5004,
    xreqgetresourcebyid = 5005,
    xreqdeleteresourcebyname = 5006,
    xreqdeleteresourcebyid = 5007,
    xreqreplaceresourcebyname = 5008,
    xreqreplaceresourcebyid = 5009,
    xreqcountresources = 5010,
    xreqresourceinfo = 5011,
    xreqseterrorcode = 5012,
    xreqsetresourceid = 5013,
    xreqdefineuprop = 5014,
    xrequndefineuprop = 5015,
    xreqgetuprop = 5016,
    xreqsetuprop = 5017,
    xreqcountuprops = 5018,
    xreqgetupropbyindex = 5019,
    xreqsetupropbyindex = 5020,
    xrequpropnametoindex = 5021,
    xrequpropindextoname = 5022,
    xreqsetresourcename = 5023,
    xreqsendcardmessagelong = 5500,
    xreqsendprogramlong = 5501,
    xreqevalexprlong = 5502
};

/* Result codes. */
enum { xresultdone = 0, xresultfailed = 1, xresultnotimplemented = 2, xresultrefused = 3, xresultnotnumber = 13 };

/* The entry point of an external command or function. */
typedef void (*VLXCmdEntry)(VLXCmdBlock *block);

/* Handle calls the player exports. */
VLHandle vlNewHandle(int32_t size);
void vlDisposeHandle(VLHandle h);
int32_t vlGetHandleSize(VLHandle h);
int16_t vlSetHandleSize(VLHandle h, int32_t size);
unsigned char *vlDeref(VLHandle h);
/* Bytes of the buffer that receives an object record (request 4500). */
#define VL_OBJREAD_BYTES 512

/* The information table (vlxinfocount addresses). */
void **vlXInfo(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(VLXRtnBlock) == 16 + 5 * sizeof(void *) && offsetof(VLXRtnBlock, value) == 16,
              "resident block layout");
static_assert(sizeof(VLRect) == 8 && sizeof(VLXRtnWindInfo) == 274, "resident records");
static_assert(sizeof(VLXCmdBlock) == 84 + 12 * sizeof(VLWord), "parameter block layout");
static_assert(offsetof(VLXCmdBlock, entry) == 72 && offsetof(VLXCmdBlock, request) == 72 + sizeof(void *),
              "parameter block layout");
#else
_Static_assert(sizeof(VLXRtnBlock) == 16 + 5 * sizeof(void *) && offsetof(VLXRtnBlock, value) == 16,
               "resident block layout");
_Static_assert(sizeof(VLXCmdBlock) == 84 + 12 * sizeof(VLWord), "parameter block layout");
_Static_assert(offsetof(VLXCmdBlock, entry) == 72, "parameter block layout");
#endif

#endif
