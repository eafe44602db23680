// The picture format (versions 1 and 2) and PackBits, with no global state.
// Picture data starts with the 16-bit size and the frame, then the version
// opcode and the drawing opcodes, all big-endian. Reading checks every count
// against the data and stops with false at the first damage.
#pragma once

#include "platform/quickdraw/pattern.h"
#include "platform/quickdraw/region.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qd {

std::vector<std::uint8_t> packbits(std::span<const std::uint8_t> row);
// Unpacks exactly size bytes from in (starting at pos, advanced past what was
// read); false when the input runs out or would overrun the output.
bool unpackbits(std::span<const std::uint8_t> in, std::size_t& pos, std::uint8_t* out, std::size_t size);

// Pixels of a bits opcode, decoded: one-bit maps keep their rows, others
// become 0x00RRGGBB colours.
struct PictBits {
    bool mono = true;
    int width = 0, height = 0;
    int rowbytes = 0;                 // of bits
    std::vector<std::uint8_t> bits;   // mono rows
    std::vector<std::uint32_t> pixels;
    // An 8-bit indexed map also keeps each pixel's index and its colour
    // table (256 entries by index), for bottlenecks that read the table.
    std::vector<std::uint8_t> indexes;
    std::vector<RGBColor> table;
    Rect bounds{}, src{}, dst{};
    int mode = 0;
    bool hasmask = false;
    Region mask;
};

enum PictVerb { pictFrame = 0, pictPaint = 1, pictErase = 2, pictInvert = 3, pictFill = 4 };

// What a picture draws, in the order it draws it. Coordinates are those of
// the picture's frame.
class PictSink {
public:
    virtual ~PictSink() = default;
    virtual void clip(const Region&) {}
    virtual void backpattern(const Pattern&) {}
    virtual void penpattern(const Pattern&) {}
    virtual void fillpattern(const Pattern&) {}
    // Pixel patterns; by default their one-bit forms stand in.
    virtual void backpixpat(const PixelPattern& p) { backpattern(p.bits); }
    virtual void penpixpat(const PixelPattern& p) { penpattern(p.bits); }
    virtual void fillpixpat(const PixelPattern& p) { fillpattern(p.bits); }
    virtual void pensize(Point) {}
    virtual void penmode(int) {}
    virtual void origin(int, int) {}
    virtual void textfont(int) {}
    // The family that a font number of the picture stands for, by name.
    virtual void fontname(int, std::string_view) {}
    virtual void textface(int) {}
    virtual void textmode(int) {}
    virtual void textsize(int) {}
    virtual void spaceextra(std::int32_t) {}
    virtual void forecolor(const RGBColor&) {}
    virtual void backcolor(const RGBColor&) {}
    virtual void opcolor(const RGBColor&) {}
    virtual void hilitecolor(const RGBColor&) {}
    virtual void line(Point, Point) {}
    virtual void text(Point, std::string_view) {}
    virtual void rect(PictVerb, const Rect&) {}
    virtual void rrect(PictVerb, const Rect&, Point) {}
    virtual void oval(PictVerb, const Rect&) {}
    virtual void arc(PictVerb, const Rect&, int, int) {}
    virtual void poly(PictVerb, std::span<const Point>) {}
    virtual void rgn(PictVerb, const Region&) {}
    virtual void bits(const PictBits&) {}
    virtual void comment(int, std::span<const std::uint8_t>) {}
};

// Reads a picture and reports its frame and everything it draws.
bool readpict(std::span<const std::uint8_t> data, PictSink& sink, Rect& frame);

// Writes version 2 pictures.
class PictWriter {
public:
    explicit PictWriter(const Rect& frame);
    void op(int opcode) { align(); word(opcode); }
    void byte(int v) { out_.push_back(std::uint8_t(v)); }
    void word(int v) { byte(v >> 8); byte(v); }
    void longword(std::uint32_t v) { word(int(v >> 16)); word(int(v & 0xFFFF)); }
    void rect(const Rect& r) { word(r.top); word(r.left); word(r.bottom); word(r.right); }
    void point(Point p) { word(p.v); word(p.h); }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void rgb(const RGBColor& c) { word(c.red); word(c.green); word(c.blue); }
    void region(const Region& r);  // false-free: an oversized region is written as its bounds
    void pattern(const Pattern& p) { bytes(std::span<const std::uint8_t>(p.pat, 8)); }
    // The data of a pixel pattern opcode; colour pixels are written at 8 bits
    // with a table of the tile's colours (their nearest of the standard
    // table when there are more than 256).
    void pixpat(const PixelPattern& p);
    // A bits opcode: mono maps become PackBitsRect, colours DirectBitsRect (32
    // bits, planes packed per row); with a mask the Rgn variants. Colours
    // wider than a row of the opcode holds (14 bits of row bytes: 4095
    // pixels) go as bands side by side, one opcode each.
    void bits(const PictBits& b);
    // Ends the picture and returns its data (the size word holds the low 16
    // bits of the length).
    std::vector<std::uint8_t> finish();
    std::size_t size() const { return out_.size(); }

private:
    // The widest 32-bit row of one DirectBitsRect opcode.
    static constexpr int maxdirectwidth = 0x3FFF / 4;
    void bandsof(const PictBits& b);
    void align() {
        if (out_.size() & 1) out_.push_back(0);
    }
    std::vector<std::uint8_t> out_;
};

} // namespace qd
