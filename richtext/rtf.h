// The RTF reader and writer: their exception, their error codes, the unit
// conversions and language table they share, and the plain entry points that
// the rest of the player calls (each returns 0 or an error code).
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <exception>

class RTFTextTarget;

// Codes that leave the entry points besides the platform's and the engine's.
enum : SInt32 {
    rtfReadFailed = -1,           // reading ended by an exception of another kind
    rtfWriteFailed = 118,         // writing ended by an exception of another kind
    rtfUnbalancedGroups = -93700, // "}" without "{", or the data ends inside groups
    rtfBadHexDigit = -93701,
    rtfBadKeywordKind = -93702,
    rtfUnexpectedEnd = -93703,  // the data ends after a backslash or a parameter's "-"
    rtfKeywordTooLong = -93704, // a control word of 30 or more letters
    rtfNoExporter = -93706,
    rtfNoImporter = -93707,
    rtfPushBackAtStart = -93708,
    rtfFileTooLarge = -1310,
};

class RTFException : public std::exception {
  public:
    explicit RTFException(long code) : code(SInt32(code)) {}
    static void ThrowIfError(long code) {
        if (code != 0) throw RTFException(code);
    }
    SInt32 code;
};

// Twips (1/20 point) and 16.16 fixed points. Computed in unsigned arithmetic
// so that values out of range wrap instead of being undefined.
inline Fixed TwipsToFixed(long twips) {
    const UInt32 shifted = UInt32(twips) << 14; // twips * 16384, wrapping
    return Fixed(SInt32(shifted) / 5);
}
inline long FixedToTwips(long value) {
    const UInt32 scaled = UInt32(value) * 5u + 8192u;
    const SInt32 s = SInt32(scaled);
    return s >= 0 ? s >> 14 : -SInt32((UInt32(-(s + 1)) >> 14) + 1); // arithmetic shift
}

// Windows primary language n is row n - 1: a code of up to three letters and
// the region suffixes of its sublanguages 1, 2 ...
struct RTFLanguage {
    const char* code;
    const char* const* suffixes;
    int suffixcount;
};
constexpr int kLanguageTableSize = 121;
extern const RTFLanguage kLanguageTable[kLanguageTableSize];
// The locale text of a Windows language number into text (at least 32 bytes);
// empty for primary 0 or above 121.
void MapWindowsLangIDToMacLocaleString(unsigned short id, char* text);

// Readers: the range [start, end) of the record is replaced by the document.
long RTFReadFileCrutch(long start, long end, RTFTextTarget& record, short forkRefNum,
                       const FSSpec* baseDirectory);
long RTFReadHandleCrutch(long start, long end, RTFTextTarget& record, Handle rtf);
long RTFDReadHandleCrutch(long start, long end, RTFTextTarget& record, Handle rtf,
                          const FSSpec* baseDirectory);

// Writers: -1 for start or end means the selection's start or end; footer is
// raw RTF written between the header groups and the body (may be null).
long RTFWriteFileCrutch(long start, long end, RTFTextTarget& record, OSType kind, short forkRefNum,
                        const FSSpec* baseDirectory, const char* footer);
long RTFWriteHandleCrutch(long start, long end, RTFTextTarget& record, Handle out,
                          const char* footer, short endWithPar);
// The TXT.rtf of an RTFD package into a handle: the pictures are written as
// attachment files in the folder of baseDirectory (a file's FSSpec there).
long RTFDWriteHandleCrutch(long start, long end, RTFTextTarget& record, Handle out,
                           const FSSpec* baseDirectory, const char* footer);
