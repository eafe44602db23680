// Picture data and picture info of graphics and image wells.
#pragma once

#include "foundation/atom.h"
#include "platform/mactypes.h"
#include "render/pictinfo.h"

struct hier;
struct objread;
struct spot;

namespace props {

// Whether the part's style can hold a picture: the rectangle, round
// rectangle, oval, polygon, text and arc graphics, and with imagewell the
// image well button.
bool takespicture(const spot& s, bool imagewell);

// Parses key [= | is] value settings into the setting record (its mask
// cleared first): line mode reads the lines of a text as data (words
// compared, numbers converted, nothing evaluated), statement mode the rest
// of the statement's line as operands. 0, or the first error; the errors of
// the ignored keys (imageRect, destRect, filters, pictureData, picturePath)
// count only when no key after them succeeds.
[[nodiscard]] SInt16 lowsetpictureinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* index, PictInfo* info,
                         bool linemode);

} // namespace props

namespace props {

// Installs the picture (data, or with isdata clear a path text) in the part
// the reference names, taking the handle; a null handle with isdata set
// removes the picture. Releases the reference: 0, 37, or 112 when the part's
// style holds no picture.
[[nodiscard]] SInt16 lowsetpicturedata(objread* ref, Handle picture, SInt16 isdata);
// Gives the part another part's alternate-data list (null: none), re-keying
// the cached rendering from sourceid to destid. Releases the reference: 0 or 112.
[[nodiscard]] SInt16 lowmovepicturedata(objread* ref, Handle alts, UInt32 sourceid, UInt32 destid, SInt16 isdata, SInt16 redraw);
// Moves the picture of part from to part to (indexes from 0) of the
// reference's card or background list: 0, 112 or 185.
[[nodiscard]] SInt16 shufflepicture(objread* ref, SInt16 from, SInt16 to, SInt16 redraw);

} // namespace props
