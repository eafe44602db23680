/*
 * Resolves a picture by number or name and returns an independent copy, so moving the frame leaves
 * the loaded resource as it was.
 */
#include "externals/projectpictures.h"

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"

#include <cstdlib>
#include <string>

SInt16 lowpict(ConstStr255Param nameornumber, PicHandle* picture) {
    *picture = PicHandle();
    const std::string s(reinterpret_cast<const char*>(nameornumber + 1), nameornumber[0]);
    char* end = nullptr;
    const long n = s.empty() ? 0 : std::strtol(s.c_str(), &end, 10);
    // The whole text must parse as an integer in the signed 16-bit range: "128" is looked up by
    // ID, while "128a" and "40000" are treated as names.
    const bool number = !s.empty() && end && *end == 0 && n >= -32768 && n <= 32767;
    Handle h = number ? GetResource(FOUR_CHAR_CODE("PICT"), SInt16(n)) : GetNamedResource(FOUR_CHAR_CODE("PICT"), nameornumber);
    if (!h) return 0;
    LoadResource(h);
    Handle copy = h;
    if (HandToHand(&copy) != noErr || !copy) return 0;
    const PicHandle pic(copy);
    if (GetHandleSize(copy) >= 10) {
        Rect frame{};
        QDGetPictureBounds(pic, &frame);
        OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
        QDSetPictureBounds(pic, &frame);
    }
    *picture = pic;
    return 1;
}
