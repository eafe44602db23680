// The player's styled text records as the target of the RTF reader and the
// source of the RTF writer.
#pragma once

#include "richtext/rtftarget.h"
#include "state/werec.h"

#include <cstddef>
#include <vector>

class EngineTextTarget : public RTFTextTarget {
  public:
    explicit EngineTextTarget(WEReference we) : we(we) {}

    [[nodiscard]] OSErr Put(const void* text, SInt32 length) override;
    [[nodiscard]] OSErr SetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags,
                        const void* const* values, const SInt32* sizes) override;
    [[nodiscard]] OSErr SetProperty(OSType creator, OSType tag, Size size, const void* value) override;
    SInt16 FeatureFlag(SInt16 feature, SInt16 action) override;
    void SetSelection(SInt32 start, SInt32 end) override;
    [[nodiscard]] OSErr CalText() override;
    [[nodiscard]] OSErr SetTabSize(SInt16 points) override;
    Boolean AllowObjects() override;
    [[nodiscard]] OSErr InsertObject(FourCharCode kind, Handle data, Point size) override;
    [[nodiscard]] OSErr SetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size size,
                            const void* value) override;

    void GetSelection(SInt32* start, SInt32* end) override;
    SInt32 TextLength() override;
    SInt32 TabWidth() override;
    [[nodiscard]] OSErr StreamText(SInt32 start, SInt32 end, Handle out) override;
    [[nodiscard]] OSErr GetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags, void* const* values,
                        const SInt32* sizes) override;
    [[nodiscard]] OSErr GetProperty(OSType creator, OSType tag, Size size, Size* actualSize,
                                    void* value) override;
    SInt32 CountRuns() override;
    void GetRunRange(SInt32 index, SInt32* start, SInt32* end) override;
    SInt32 CountParaRuns() override;
    void GetParaRunRange(SInt32 index, SInt32* start, SInt32* end) override;
    SInt32 OffsetToRun(SInt32 offset) override;
    SInt32 OffsetToParaRun(SInt32 offset) override;
    SInt32 StyleKey(SInt32 offset) override;
    Boolean GetObjectAt(SInt32 offset, RTFObject* object) override;
    [[nodiscard]] OSErr GetObjectProperty(SInt32 offset, OSType creator, OSType tag, Size* size,
                            void* value) override;

  private:
    WEReference we;
    // The attributes last given at an insertion point, in the order given,
    // while only text went in since: the text before the point has them
    // all, so a later call at the point passes on only those that changed.
    struct given {
        FourCharCode tag;
        SInt32 size;
        std::size_t offset;  // of its bytes in lastbytes
    };
    std::vector<given> lastgiven;
    std::vector<FourCharCode> lasttags;
    std::vector<SInt32> lastsizes;
    std::vector<UInt8> lastbytes;
    std::vector<std::size_t> lastoffsets; // of each value in lastbytes
    std::vector<std::size_t> lastowner;   // the value each byte of lastbytes belongs to (empty until wanted)
    // Where the last call's values were, and whether they lay in one block
    // as lastbytes does.
    std::vector<const void*> lastvalues;
    bool lastinoneblock = false;
    bool haslast = false;
    // The changed attributes of a call (kept to spare allocations).
    std::vector<FourCharCode> changedtags;
    std::vector<const void*> changedvalues;
    std::vector<Size> changedsizes;
};
