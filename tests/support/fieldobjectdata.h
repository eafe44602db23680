// The data of field objects as tests make them: texts in handles, small
// filled pictures and 20-byte link records.
#pragma once

#include "platform/memory.h"
#include "platform/quickdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace testsupport {

// A new handle holding the bytes.
inline Handle handleof(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
    return h;
}

// A picture of a filled rectangle of the size.
inline PicHandle filledpicture(SInt16 width, SInt16 height) {
    const Rect frame{0, 0, height, width};
    const PicHandle p = OpenPicture(&frame);
    PaintRect(&frame);
    ClosePicture();
    return p;
}

// A 20-byte link record: the kind, then the ids of the data, target, image
// type and name handles.
inline Handle linkrecord(const char* kind, Handle data, Handle target, Handle type, Handle name) {
    UInt8 b[20] = {};
    std::memcpy(b, kind, 4);
    const UInt32 ids[4] = {data.id, target.id, type.id, name.id};
    std::memcpy(b + 4, ids, 16);
    Handle h;
    EXPECT_EQ(PtrToHand(b, &h, 20), noErr);
    return h;
}

} // namespace testsupport
