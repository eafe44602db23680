// A styled text target that records what the RTF reader does to it.
#pragma once

#include "platform/memory.h"
#include "richtext/rtftarget.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rtftest {

// Holds one SetAttributes call as raw bytes under each tag, so a test chooses the type only when
// it reads a value back.
struct AttributeSet {
    SInt32 position; // text length when the attributes were set
    std::map<FourCharCode, std::vector<UInt8>> values;
    // A tag that was not set gives a zero T, just as a recorded zero does; look in values to tell
    // the two apart. The copy takes the shorter of the two sizes, so two recorded bytes read as a
    // four-byte T fill its first two bytes in memory and leave the others zero.
    template <typename T> T get(FourCharCode tag) const {
        T v{};
        const auto it = values.find(tag);
        if (it != values.end())
            std::memcpy(&v, it->second.data(), std::min(sizeof v, it->second.size()));
        return v;
    }
};

// Text changes only in Put, which works at the selection; InsertObject goes through it too, so
// selstart is where the next piece lands. The writer's questions are answered from text and from
// what a test puts in runstarts and in each object's described field.
class FakeTarget : public RTFTextTarget {
  public:
    std::string text;
    SInt32 selstart = 0, selend = 0;
    std::vector<AttributeSet> sets;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    std::map<SInt16, SInt16> features;
    // A Put that fails and the Put inside InsertObject both count in puts.
    int calls = 0, puts = 0;
    // While this is nonzero, Put returns it and leaves the text and the selection alone.
    OSErr puterror = 0;

    // Embedded objects: each takes one byte '*' of the text.
    struct Object {
        FourCharCode kind;
        // Belongs to the target once the object is in the list; the destructor disposes of it.
        Handle data;
        Point size;
        // The selection start at insertion. Later edits in front of the object do not move it.
        SInt32 offset;
        std::map<std::pair<OSType, OSType>, std::string> properties;
        RTFObject described; // what the writer is told
    };
    // Sets both the answer of AllowObjects and whether InsertObject accepts anything.
    bool allowobjects = false;
    std::vector<Object> objects;
    // Run boundaries for the writer (offsets where a new run starts).
    std::vector<SInt32> runstarts{0};

    ~FakeTarget() override {
        for (const Object& o : objects) {
            if (!o.data) continue;
            // A link's data is a record whose fields hold further handles as 32-bit numbers. They
            // are disposed of before the record, and only if the size shows that it is such a
            // record; other data is freed as one plain handle.
            if ((o.kind == FOUR_CHAR_CODE("TLnk") || o.kind == FOUR_CHAR_CODE("ILnk")) &&
                GetHandleSize(o.data) == Size(sizeof(RTFLinkRecord))) {
                RTFLinkRecord r;
                std::memcpy(&r, derefread(o.data), sizeof r);
                for (UInt32 id : {r.data, r.address, r.type, r.name})
                    if (id) DisposeHandle(Handle(id));
            }
            DisposeHandle(o.data);
        }
    }
    OSErr InsertObject(FourCharCode kind, Handle data, Point size) override {
        if (!allowobjects) return paramErr;
        // The offset is taken before Put moves the selection past the '*'. The object is listed
        // first, so its handle is owned here even if Put returns puterror.
        objects.push_back({kind, data, size, selstart, {}, {}});
        return Put("*", 1);
    }
    OSErr SetObjectProperty(SInt32 offset, OSType c, OSType t, Size size, const void* v) override {
        for (Object& o : objects)
            if (o.offset == offset) {
                o.properties[{c, t}] = std::string(static_cast<const char*>(v), std::size_t(size));
                return 0;
            }
        return paramErr;
    }
    Boolean GetObjectAt(SInt32 offset, RTFObject* object) override {
        // An object whose described.kind is still zero is passed over, so a test must fill in
        // described before the writer can see it.
        for (const Object& o : objects)
            if (o.offset == offset && o.described.kind) {
                *object = o.described;
                return true;
            }
        return false;
    }
    // On entry *size is the room at v, on return the property's full size: ten stored bytes asked
    // for with a size of 4 copy four and report 10. A missing object and a missing property give
    // the same error.
    OSErr GetObjectProperty(SInt32 offset, OSType c, OSType t, Size* size, void* v) override {
        for (const Object& o : objects) {
            if (o.offset != offset) continue;
            const auto it = o.properties.find({c, t});
            if (it == o.properties.end()) break;
            const Size n = std::min<Size>(*size, Size(it->second.size()));
            std::memcpy(v, it->second.data(), std::size_t(n));
            *size = Size(it->second.size());
            return 0;
        }
        return -5751;
    }
    // The string of a link record's handle at a field.
    static std::string linkpart(Handle record, UInt32 RTFLinkRecord::*field) {
        RTFLinkRecord r;
        std::memcpy(&r, derefread(record), sizeof r);
        const Handle h(r.*field);
        if (!h) return "<none>";
        return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    }

    OSErr Put(const void* t, SInt32 n) override {
        ++puts;
        if (puterror) return puterror;
        // Replaces the selection and leaves a caret after the new bytes: "abcd" with 1 to 3
        // selected and "X" put becomes "aXd" with the caret at 2.
        text.replace(std::size_t(selstart), std::size_t(selend - selstart),
                     static_cast<const char*>(t), std::size_t(n));
        selstart = selend = selstart + n;
        return 0;
    }
    OSErr SetAttributes(SInt32, SInt32, SInt32 count, const FourCharCode* tags,
                        const void* const* values, const SInt32* sizes) override {
        AttributeSet s;
        // The range passed in is ignored; the text length stands for the place, which fits a
        // reader that adds at the end.
        s.position = SInt32(text.size());
        for (SInt32 i = 0; i < count; ++i) {
            const auto* p = static_cast<const UInt8*>(values[i]);
            s.values[tags[i]] = std::vector<UInt8>(p, p + sizes[i]);
        }
        sets.push_back(s);
        return 0;
    }
    OSErr SetProperty(OSType c, OSType t, Size size, const void* v) override {
        const auto* p = static_cast<const UInt8*>(v);
        properties[{c, t}] = std::vector<UInt8>(p, p + size);
        return 0;
    }
    SInt16 FeatureFlag(SInt16 f, SInt16 action) override {
        const SInt16 old = features[f];
        // A negative action only asks. Either way the earlier value comes back, 0 for a flag not
        // yet set.
        if (action >= 0) features[f] = action;
        return old;
    }
    void SetSelection(SInt32 s, SInt32 e) override {
        selstart = s;
        selend = e;
    }
    OSErr CalText() override {
        ++calls;
        return 0;
    }
    OSErr SetTabSize(SInt16) override { return 0; }
    Boolean AllowObjects() override { return allowobjects; }
    void GetSelection(SInt32* s, SInt32* e) override {
        *s = selstart;
        *e = selend;
    }
    SInt32 TextLength() override { return SInt32(text.size()); }
    OSErr StreamText(SInt32 s, SInt32 e, Handle out) override {
        // Adds to the end of out and keeps what it already holds.
        return PtrAndHand(text.data() + s, out, Size(e - s));
    }
    OSErr GetAttributes(SInt32, SInt32, const FourCharCode*, void* const*, const SInt32*) override {
        // Reports success without writing a value, so the caller's own starting values stand.
        return 0;
    }
    OSErr GetProperty(OSType, OSType, Size, Size*, void*) override { return -5751; }
    SInt32 CountRuns() override { return SInt32(runstarts.size()); }
    // A run ends where the next one starts, and the last ends with the text: starts {0, 3} over
    // five bytes give 0 to 3 and 3 to 5. The index must be below CountRuns.
    void GetRunRange(SInt32 index, SInt32* s, SInt32* e) override {
        *s = runstarts[std::size_t(index)];
        *e = std::size_t(index) + 1 < runstarts.size() ? runstarts[std::size_t(index) + 1]
                                                        : SInt32(text.size());
    }
    SInt32 CountParaRuns() override { return 1; }
    void GetParaRunRange(SInt32, SInt32* s, SInt32* e) override {
        *s = 0;
        *e = SInt32(text.size());
    }
    SInt32 OffsetToRun(SInt32 offset) override {
        SInt32 run = 0;
        // The last start not past the offset wins, so runstarts must ascend. With {0, 3}, offset 2
        // is in run 0 and offset 3 already in run 1.
        for (std::size_t i = 0; i < runstarts.size(); ++i)
            if (runstarts[i] <= offset) run = SInt32(i);
        return run;
    }
    SInt32 OffsetToParaRun(SInt32) override { return 0; }
};

// The caller owns the handle, unless it passes it on to a target that keeps it.
inline Handle handleof(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(deref(h), s.data(), s.size());
    return h;
}

} // namespace rtftest
