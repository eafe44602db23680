// A styled text target that records what the RTF reader does to it.
#pragma once

#include "platform/memory.h"
#include "richtext/rtftarget.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rtftest {

struct AttributeSet {
    SInt32 position; // text length when the attributes were set
    std::map<FourCharCode, std::vector<UInt8>> values;
    template <typename T> T get(FourCharCode tag) const {
        T v{};
        const auto it = values.find(tag);
        if (it != values.end())
            std::memcpy(&v, it->second.data(), std::min(sizeof v, it->second.size()));
        return v;
    }
};

class FakeTarget : public RTFTextTarget {
  public:
    std::string text;
    SInt32 selstart = 0, selend = 0;
    std::vector<AttributeSet> sets;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    std::map<SInt16, SInt16> features;
    int calls = 0, puts = 0;
    OSErr puterror = 0;

    OSErr Put(const void* t, SInt32 n) override {
        ++puts;
        if (puterror) return puterror;
        text.replace(std::size_t(selstart), std::size_t(selend - selstart),
                     static_cast<const char*>(t), std::size_t(n));
        selstart = selend = selstart + n;
        return 0;
    }
    OSErr SetAttributes(SInt32, SInt32, SInt32 count, const FourCharCode* tags,
                        const void* const* values, const SInt32* sizes) override {
        AttributeSet s;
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
    Boolean AllowObjects() override { return false; }
    void GetSelection(SInt32* s, SInt32* e) override {
        *s = selstart;
        *e = selend;
    }
    SInt32 TextLength() override { return SInt32(text.size()); }
    OSErr StreamText(SInt32, SInt32, Handle) override { return 0; }
    OSErr GetAttributes(SInt32, SInt32, const FourCharCode*, void* const*, const SInt32*) override {
        return 0;
    }
    OSErr GetProperty(OSType, OSType, Size*, void*) override { return -5751; }
    SInt32 CountRuns() override { return 1; }
    void GetRunRange(SInt32, SInt32* s, SInt32* e) override {
        *s = 0;
        *e = SInt32(text.size());
    }
    SInt32 CountParaRuns() override { return 1; }
    void GetParaRunRange(SInt32, SInt32* s, SInt32* e) override {
        *s = 0;
        *e = SInt32(text.size());
    }
    SInt32 OffsetToRun(SInt32) override { return 0; }
    SInt32 OffsetToParaRun(SInt32) override { return 0; }
};

inline Handle handleof(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(deref(h), s.data(), s.size());
    return h;
}

} // namespace rtftest
