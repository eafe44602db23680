// Video effects: two-source transitions and one-source image filters, each
// named by its four-character effect type, with parameters read from an atom
// container (the form 'tran' records and filter lists store them in).
//
// Images are 32-bit native pixels (0xAARRGGBB), rows rowbytes apart. No
// global state; a frame is a pure function of the sources, the parameters and
// the time, so a run can be replayed and tested frame by frame.
//
// Transitions ('time' counts 0..scale; 0 shows the first source, scale the second):
//   'dslv' dissolve
//   'smpt' wipe: 'wpID' 1 a bar from the left edge, 2 from the top; 'rvrs' nonzero from the
//          other edge
//   'smp2' iris: a box opening from the centre; 'rvrs' nonzero closes to it
//   'push' the new image pushes the old out, 'slid' slides in over it: 'pdir' the way it
//          moves, 1 left, 2 right (default), 3 up, 4 down
//   'zoom' the new image grows from the centre; 'rvrs' nonzero shrinks the old into it
// Filters:
//   'blur' box blur, 'brad' radius 1-8 (1); 'shrp' sharpen; 'embs' emboss; 'edge' edges;
//   'tint' the luminance in a colour, 'clr1' (three u16, sepia by default);
//   'brco' 'brit' brightness -255..255 added, 'cntr' contrast in percent (0 unchanged).
// Numbers in atoms are big-endian; a u32 atom may also be given as u8 or u16.
#pragma once

#include "platform/mactypes.h"

#include <span>
#include <vector>

// Whether the video effects are available: always.
SInt16 HasQuickTimeVideoEffects();

namespace velfx {

struct ImageRef {
    UInt32* pixels = nullptr;
    SInt32 width = 0, height = 0;
    SInt32 rowbytes = 0;
    UInt32* row(SInt32 y) const {
        return reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(pixels) + ptrdiff_t(y) * rowbytes);
    }
};

enum : OSType {
    dissolve = FOUR_CHAR_CODE("dslv"),
    wipe = FOUR_CHAR_CODE("smpt"),
    iris = FOUR_CHAR_CODE("smp2"),
    push = FOUR_CHAR_CODE("push"),
    slide = FOUR_CHAR_CODE("slid"),
    zoom = FOUR_CHAR_CODE("zoom"),
    blur = FOUR_CHAR_CODE("blur"),
    sharpen = FOUR_CHAR_CODE("shrp"),
    emboss = FOUR_CHAR_CODE("embs"),
    edges = FOUR_CHAR_CODE("edge"),
    tint = FOUR_CHAR_CODE("tint"),
    brightcontrast = FOUR_CHAR_CODE("brco"),
};

bool istransition(OSType type);
bool isfilter(OSType type);

// --- atom containers ----------------------------------------------------------
// The data of the leaf atom of that type and id (depth first); false when
// there is none. The container may begin with its 12-byte header or with the
// first atom; damaged sizes end the search.
bool findatom(std::span<const UInt8> container, OSType type, UInt32 id, std::span<const UInt8>* data);
// A number held by an atom (u8, u16 or u32, big-endian); fallback without one.
SInt32 atomnumber(std::span<const UInt8> container, OSType type, UInt32 id, SInt32 fallback);
// A container of leaf atoms under its root, for tests and resources.
struct Atom {
    OSType type;
    UInt32 id;
    std::vector<UInt8> data;
};
std::vector<UInt8> makecontainer(const std::vector<Atom>& atoms);

// --- transitions -----------------------------------------------------------------
struct Transition {
    OSType type = 0;
    SInt32 mode = 0;      // wipe id, or push and slide direction
    bool reverse = false;
};
// Reads a transition's parameters; paramErr for a type that is no transition
// (the caller shows a cut).
[[nodiscard]] OSErr preparetransition(OSType type, std::span<const UInt8> params, Transition* out);
// One frame into out (of the sources' size) at time of scale.
void transitionframe(const Transition& t, const ImageRef& a, const ImageRef& b, const ImageRef& out, SInt32 time,
                     SInt32 scale);

// --- filters ------------------------------------------------------------------------
// Applies a filter in place; paramErr for a type that is no filter (skipped).
[[nodiscard]] OSErr applyfilter(OSType type, std::span<const UInt8> params, const ImageRef& image);

} // namespace velfx
