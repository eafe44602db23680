// The few calls of styled text that the RTF reader and writer make. The
// player's record implements them over the text engine (EngineTextTarget);
// another document model can implement them too, so one reader and one
// writer serve both.
#pragma once

#include "platform/mactypes.h"

// An object embedded in the text as the writer sees it. Field objects
// (kind 'Iota' or 'iota') are described by their record: the link kind
// ('PICT', 'TLnk', 'ILnk', 'ALnk'), the data (the picture, an image link's
// image bytes or a text link's visible text), an image link's file name and
// image type, and a link's address. The handles stay the object's.
struct RTFObject {
    FourCharCode kind = 0;
    FourCharCode linkkind = 0;
    Handle data;
    Handle name;
    Handle address;
    FourCharCode imagetype = 0; // 0 when the object names none ('PICT')
    Point size{0, 0};           // display height (v) and width (h) in pixels
};

// The data of a link object as the reader inserts it ('TLnk' or 'ILnk'): the
// kind in reading order, then handle ids. A text link has its visible text
// and address; an image link its image bytes, address, file type (a handle of
// four bytes, most significant first) and file name.
#pragma pack(push, 2)
struct RTFLinkRecord {
    UInt8 kind[4];
    UInt32 data;
    UInt32 address;
    UInt32 type;
    UInt32 name;
};
#pragma pack(pop)
static_assert(sizeof(RTFLinkRecord) == 20);

class RTFTextTarget {
  public:
    virtual ~RTFTextTarget() = default;

    // --- reading --------------------------------------------------------------
    // Inserts the bytes (Mac Roman) at the selection, replacing it, as one
    // typing step; the selection goes to the end of the inserted text.
    [[nodiscard]] virtual OSErr Put(const void* text, SInt32 length) = 0;
    // Sets the attributes named by tags (sizes in bytes) on [start, end);
    // -1, -1 means the insertion point: the style of the text inserted next
    // and the settings of the paragraph holding it.
    [[nodiscard]] virtual OSErr SetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags,
                                const void* const* values, const SInt32* sizes) = 0;
    [[nodiscard]] virtual OSErr SetProperty(OSType creator, OSType tag, Size size, const void* value) = 0;
    // action -1 tests, 0 clears, 1 sets; answers the previous state.
    virtual SInt16 FeatureFlag(SInt16 feature, SInt16 action) = 0;
    virtual void SetSelection(SInt32 start, SInt32 end) = 0;
    [[nodiscard]] virtual OSErr CalText() = 0;
    // The default tab width ("deftab"), in points taken as pixels.
    [[nodiscard]] virtual OSErr SetTabSize(SInt16 points) = 0;
    virtual Boolean AllowObjects() = 0;
    // Inserts an object at the selection as InsertObject of the engine:
    // 'PICT' with a picture, 'TLnk' and 'ILnk' with a 20-byte link record.
    // On success the object owns data. A target that holds no objects
    // refuses (and answers false to AllowObjects).
    [[nodiscard]] virtual OSErr InsertObject(FourCharCode kind, Handle data, Point size) {
        (void)kind, (void)data, (void)size;
        return paramErr;
    }
    // A property of the object at offset.
    [[nodiscard]] virtual OSErr SetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size size,
                                    const void* value) {
        (void)offset, (void)creator, (void)tag, (void)size, (void)value;
        return paramErr;
    }

    // --- writing --------------------------------------------------------------
    virtual void GetSelection(SInt32* start, SInt32* end) = 0;
    virtual SInt32 TextLength() = 0;
    // The default tab width in pixels (taken as points); 0 when the target
    // keeps none, and the writer takes 36.
    virtual SInt32 TabWidth() { return 0; }
    // The text of [start, end) ('TEXT') appended to out.
    [[nodiscard]] virtual OSErr StreamText(SInt32 start, SInt32 end, Handle out) = 0;
    // Reads the attributes named by tags at offset (of the run there, and of
    // the paragraph holding it); a tag the target does not know leaves its
    // value as it was and answers no error.
    [[nodiscard]] virtual OSErr GetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags,
                                void* const* values, const SInt32* sizes) = 0;
    // Copies the property into value, a buffer of size bytes; its size comes
    // back through actualSize when not null. -5751 when there is no such
    // property, paramErr when it does not fit; a null value only sizes it.
    [[nodiscard]] virtual OSErr GetProperty(OSType creator, OSType tag, Size size, Size* actualSize,
                                            void* value) = 0;
    // Style runs and paragraph runs: counts and the range of one.
    virtual SInt32 CountRuns() = 0;
    virtual void GetRunRange(SInt32 index, SInt32* start, SInt32* end) = 0;
    virtual SInt32 CountParaRuns() = 0;
    virtual void GetParaRunRange(SInt32 index, SInt32* start, SInt32* end) = 0;
    virtual SInt32 OffsetToRun(SInt32 offset) = 0;
    virtual SInt32 OffsetToParaRun(SInt32 offset) = 0;
    // A number naming the character attributes of the run holding offset:
    // runs with the same number answer the same to GetAttributes for them.
    // -1 when the target cannot tell (each run is then read on its own).
    virtual SInt32 StyleKey(SInt32 offset) {
        (void)offset;
        return -1;
    }
    // The object at offset, if one is there.
    virtual Boolean GetObjectAt(SInt32 offset, RTFObject* object) {
        (void)offset, (void)object;
        return false;
    }
    // -5751 when the object has no such property; *size is its size.
    [[nodiscard]] virtual OSErr GetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size* size,
                                    void* value) {
        (void)offset, (void)creator, (void)tag, (void)size, (void)value;
        return -5751;
    }
};
