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
 * address from vlDeref is valid until the next call into the player. */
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

/* Bytes of the buffer that receives an object record (request 4500). */
#define VL_OBJREAD_BYTES 512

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
static_assert(sizeof(VLXCmdBlock) == 84 + 12 * sizeof(VLWord), "parameter block layout");
static_assert(offsetof(VLXCmdBlock, entry) == 72 && offsetof(VLXCmdBlock, request) == 72 + sizeof(void *),
              "parameter block layout");
#else
_Static_assert(sizeof(VLXCmdBlock) == 84 + 12 * sizeof(VLWord), "parameter block layout");
_Static_assert(offsetof(VLXCmdBlock, entry) == 72, "parameter block layout");
#endif

#endif
