// Icon services: references to icon families in a slot table, system icons
// from the icon theme, suites, black-and-white and colour icons, and plotting
// into the current port.
#include "platform/icons.h"

#include "platform/files.h"
#include "platform/iconsdata.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

using iconsdata::Element;
using images::PixelBuffer;

void putbe32(std::vector<UInt8>& out, UInt32 v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(UInt8(v >> s));
}

// Family data from members.
std::vector<UInt8> makefamily(const std::vector<std::pair<OSType, std::vector<UInt8>>>& members) {
    std::vector<UInt8> out;
    putbe32(out, FOUR_CHAR_CODE("icns"));
    // The whole length is not known yet, so four zero bytes hold its place at offset 4 until the
    // members are in.
    putbe32(out, 0);
    for (const auto& [type, data] : members) {
        putbe32(out, type);
        // A member's length counts its own 8-byte header: 128 bytes of data are stored with the
        // length 136, and a family of that one member is 144 bytes long.
        putbe32(out, UInt32(data.size() + 8));
        out.insert(out.end(), data.begin(), data.end());
    }
    UInt32 total = UInt32(out.size());
    for (int i = 0; i < 4; ++i) out[4 + std::size_t(i)] = UInt8(total >> (24 - 8 * i));
    return out;
}

// Declared ahead because Family::members() calls it, while its definition needs the icon table
// further down.
std::vector<UInt8> systemfamily(OSType type, const std::string& dir);

// A family with its members decoded when first needed. A system icon's
// family is read from the theme's files when it is first looked at, so that
// asking for a reference (start-up asks for the generic document's) reads
// nothing.
struct Family {
    std::vector<UInt8> bytes;
    std::map<OSType, PixelBuffer> decoded;  // an empty buffer: the member is damaged
    OSType systemtype = 0;
    // A system family keeps false here until members() has read it, so the flag says something
    // about such a family only after that call.
    bool sound = false;  // the family header reads

    // The parse stands in the body and not in the initialiser list: elements is declared after
    // sound, so it would not be constructed yet when sound is initialised.
    explicit Family(std::vector<UInt8> data) : bytes(std::move(data)) { sound = iconsdata::elements(bytes, elements); }
    // The system's icon of the type, from the theme in the folder.
    Family(OSType type, std::string folder) : systemtype(type), theme(std::move(folder)), unread(true) {}

    // The other methods reach the element list through this call, which is what makes the late
    // reading work. The flag is cleared before the read, so a family is read from the theme once,
    // whatever comes back.
    const std::vector<Element>& members() {
        if (unread) {
            unread = false;
            bytes = systemfamily(systemtype, theme);
            sound = iconsdata::elements(bytes, elements);
        }
        return elements;
    }

    // Decodes a member once and keeps the result, failures included, so a damaged member costs one
    // attempt. Map entries do not move when others are added, so the pointer stays good while more
    // members are decoded, for as long as the family lives.
    const PixelBuffer* image(OSType type) {
        auto it = decoded.find(type);
        if (it == decoded.end()) {
            PixelBuffer img;
            // A failed decode may leave something in the buffer. Emptying it gives the width of 0
            // that marks the member as damaged.
            if (!iconsdata::decode(members(), type, img)) img = PixelBuffer{};
            it = decoded.emplace(type, std::move(img)).first;
        }
        return it->second.width > 0 ? &it->second : nullptr;
    }
    // The best image to show size pixels a side: the smallest member at least
    // that large (the better kind first at one size), else the largest; a
    // member that does not decode gives way to the next best.
    const PixelBuffer* best(int size) {
        struct Candidate {
            int side, rank;
            OSType type;
        };
        // Candidates are gathered from the type table and a check of the element alone. Decoding
        // waits for the loop at the end, which stops at the first member that works.
        std::vector<Candidate> candidates;
        for (const Element& e : members()) {
            const iconsdata::TypeInfo* t = iconsdata::typeinfo(e.type);
            if (t && t->rank && iconsdata::plausible(e)) candidates.push_back({std::max(t->width, t->height), t->rank, e.type});
        }
        // With sides 16, 32, 64 and 256 and a size of 48, the order becomes 64, 256, 32, 16: those
        // large enough from the smallest up, then the rest from the largest down. Equal side and
        // rank keep the family's own order.
        std::stable_sort(candidates.begin(), candidates.end(), [size](const Candidate& a, const Candidate& b) {
            bool abig = a.side >= size, bbig = b.side >= size;
            if (abig != bbig) return abig;
            if (a.side != b.side) return abig ? a.side < b.side : a.side > b.side;
            return a.rank > b.rank;
        });
        for (const Candidate& c : candidates)
            if (const PixelBuffer* img = image(c.type)) return img;
        return nullptr;
    }
    // The side an image is shown at without scaling in a box of limit
    // pixels a side: the largest member that fits, else the smallest (to be
    // shrunk); 0 when no member gives an image.
    int ownside(int limit) {
        // With members of 16, 32 and 64, a limit of 48 gives 32 and a limit of 12 gives 16. Each
        // candidate is decoded here, so that a damaged member cannot set the answer; 0 stands for
        // none found so far.
        int fits = 0, smallest = 0;
        for (const Element& e : members()) {
            const iconsdata::TypeInfo* t = iconsdata::typeinfo(e.type);
            if (!t || !t->rank || !iconsdata::plausible(e) || !image(e.type)) continue;
            const int side = std::max(int(t->width), int(t->height));
            if (side <= limit) fits = std::max(fits, side);
            if (!smallest || side < smallest) smallest = side;
        }
        return fits ? fits : smallest;
    }
    // The largest side of the members that hold an image.
    int maxside() {
        // Takes the sizes from the type table and decodes nothing, so it costs less than
        // ownside().
        int side = 0;
        for (const Element& e : members()) {
            const iconsdata::TypeInfo* t = iconsdata::typeinfo(e.type);
            if (t && t->rank && iconsdata::plausible(e)) side = std::max({side, int(t->width), int(t->height)});
        }
        return side;
    }

private:
    std::vector<Element> elements;
    // A copy of the folder's name from when the family was made, so a later change of theme does
    // not alter where this family is read from.
    std::string theme;
    bool unread = false;
};

// What one reference stands for. The family is shared because the cache of system families, or a
// plot in progress, may need it after the reference is gone.
struct Held {
    std::shared_ptr<Family> family;
    // Starts at 1 in addfamily(); ReleaseIconRef() removes the slot when it comes down to 0.
    UInt16 owners = 0;
};

// System icons are kept on two levels. The map of live references loses an entry at the last
// release, while the map of families keeps what was read and decoded, so asking for the same type
// again makes a new reference without touching the files.
struct State {
    slots::IdTable<IconRef, Held> refs{0x68001};
    std::map<OSType, IconRef> system;  // live system icons by type
    // System icon families read once a run, with the members decoded so far.
    std::map<OSType, std::shared_ptr<Family>> systemfamilies;
    std::string themedir;  // the folder they were read from
};
State& state() {
    static State s;
    return s;
}

// A null reference and one that has been removed both give nullptr, which the public calls turn
// into invalidIconRefErr, false or 0.
Held* held(IconRef icon) { return icon ? state().refs.find(icon) : nullptr; }

// --- plotting ---------------------------------------------------------------------------------

// Copies the pixels of src (at local) whose weight lets at least half of
// them through onto shown in the current port, with CopyBits: a picture
// being recorded keeps no weights.
void copyopaque(GWorldPtr src, const std::vector<UInt32>& weights, const Rect& local, const Rect& shown) {
    // Rows are padded to whole 16-bit words, as a BitMap needs an even row length: 17 pixels take
    // 4 bytes.
    const int w = local.right, h = local.bottom, rowbytes = (w + 15) / 16 * 2;
    std::vector<UInt8> bits(std::size_t(rowbytes) * std::size_t(h), 0);
    // A low weight means a high alpha: alpha 128 has weight 127 and sets the bit, alpha 127 has
    // weight 128 and leaves it clear.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((weights[std::size_t(y * w + x)] & 0xFF) < 0x80)
                bits[std::size_t(y * rowbytes + x / 8)] |= UInt8(0x80 >> (x & 7));
    // The bit map's bounds are the destination in the port, not the local rectangle, so the region
    // made from it already lies where CopyBits() needs its mask.
    const BitMap opaque{reinterpret_cast<Ptr>(bits.data()), SInt16(rowbytes), shown};
    RgnHandle area = NewRgn();
    // If the region cannot be made, nothing is drawn; the region handle is given back either way.
    if (BitMapToRegion(area, &opaque) == noErr)
        CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(GetQDPort()), &local, &shown, srcCopy, area);
    DisposeRgn(area);
}

// Draws the image stretched over dst in the current port, weighted by its
// alpha, through the transform. Only the part inside the port is made.
void plotimage(const PixelBuffer& image, const Rect& dst, IconTransformType how = kTransformNone) {
    int w = dst.right - dst.left, h = dst.bottom - dst.top;
    GrafPtr port = GetQDPort();
    // An empty destination, an empty image or a missing port means nothing to draw and no error,
    // since the callers get no result from here.
    if (w <= 0 || h <= 0 || image.width <= 0 || !port) return;
    Rect bounds, shown;
    GetPortBounds(port, &bounds);
    if (!SectRect(&dst, &bounds, &shown)) return;
    int sw = shown.right - shown.left, sh = shown.bottom - shown.top;
    // The image is scaled as if to the full w by h, but only the window that shows is computed. A
    // destination 64 wide starting at -10 in a port that starts at 0 gives an offset of 10 and a
    // width of 54.
    PixelBuffer scaled = iconsdata::resample(image, w, h, shown.left - dst.left, shown.top - dst.top, sw, sh);
    // The worlds below are laid over these pixels with sw * 4 bytes to a row, so any other size
    // would make them read outside the buffer.
    if (scaled.width != sw || scaled.height != sh) return;
    // This must come before the loop below, which moves the alpha into the weights and then makes
    // the pixels opaque.
    if (how != kTransformNone) iconsdata::transform(scaled, how);
    std::vector<UInt32> weights(scaled.pixels.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // The deep mask works the other way round from alpha, with black letting the source
        // through and white keeping the port: alpha 255 gives 0, alpha 0 gives 255, and alpha 0x40
        // gives the grey 0xBF.
        UInt32 g = 255 - (scaled.pixels[i] >> 24);
        weights[i] = 0xFF000000u | g << 16 | g << 8 | g;
        scaled.pixels[i] |= 0xFF000000u;
    }
    Rect local{0, 0, SInt16(sh), SInt16(sw)};
    GWorldPtr src, mask;
    // The world uses the vector's memory and makes no pixels of its own, so scaled and weights
    // must stay alive and unresized until both worlds are disposed of.
    if (NewGWorldFromPtr(&src, 32, &local, {}, {}, 0, reinterpret_cast<Ptr>(scaled.pixels.data()), sw * 4) != noErr)
        return;
    const BlackOnWhite plain;  // copied pixels are tinted by the port's colours
    if (QDIsPortPictureBeingDefined(port)) {
        // A deep mask goes past the port's bottlenecks, so the picture would
        // not hear of it.
        copyopaque(src, weights, local, shown);
    } else if (NewGWorldFromPtr(&mask, 32, &local, {}, {}, 0, reinterpret_cast<Ptr>(weights.data()), sw * 4) == noErr) {
        // Source and mask share the local rectangle and so match pixel for pixel. If the mask's
        // world could not be made, this is skipped and src is still disposed of below.
        CopyDeepMask(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(mask), GetPortBitMapForCopyBits(port),
                     &local, &local, &shown, srcCopy, RgnHandle());
        DisposeGWorld(mask);
    }
    DisposeGWorld(src);
}

// Fits, transforms and plots.
void plotfitted(const PixelBuffer& image, const Rect& r, IconAlignmentType align, IconTransformType how) {
    plotimage(image, iconsdata::fitrect(r, image.width, image.height, align), how);
}

OSErr plotfamily(Family& family, const Rect* rect, IconAlignmentType align, IconTransformType how) {
    if (!rect) return paramErr;
    // The shorter side decides which member is used: a rectangle 100 by 40 asks for 40. The
    // request is held to at least 1 for an empty or inverted rectangle.
    int side = std::min(rect->right - rect->left, rect->bottom - rect->top);
    const PixelBuffer* img = family.best(std::max(side, 1));
    if (!img) return noIconDataAvailableErr;
    plotfitted(*img, *rect, align, how);
    return noErr;
}

// --- system icons -----------------------------------------------------------------------------

struct SystemIcon {
    // Four bytes, turned into an OSType by typeof() when compared. A hex escape takes in every hex
    // digit after it, so a type with a letter from a to f or a digit right after \xC4 would need
    // its literal split in two.
    const char* type;
    const char* name;  // the theme's icon name; null: the generic document
};

// The system icon types and the theme icons that stand for them.
constexpr SystemIcon systemicons[] = {
    {"unfs", "drive-harddisk"}, {"clpu", nullptr}, {"clpp", "image-x-generic"}, {"clpt", "text-x-generic"},
    {"clps", "audio-x-generic"}, {"FNDR", "computer"}, {"root", "computer"}, {"ufld", "user-home"},
    {"APPL", "application-x-executable"}, {"gurl", "text-html"}, {"cddr", "media-optical"},
    {"srvr", "network-server"}, {"flpy", "media-removable"}, {"hdsk", "drive-harddisk"},
    {"idsk", "drive-removable-media"}, {"rmov", "drive-removable-media"}, {"udsk", "drive-removable-media"},
    {"ramd", "drive-harddisk"}, {"trsh", "user-trash"}, {"ftrh", "user-trash-full"}, {"ilht", "text-html"},
    {"ilft", "folder-remote"}, {"ilaf", "network-server"}, {"ilfi", "text-html"},
    {"ilma", "x-office-address-book"}, {"ilnw", "text-html"}, {"ilge", "text-html"}, {"docu", nullptr},
    {"sdoc", "text-x-generic-template"}, {"FFIL", "font-x-generic"}, {"fldr", "folder"}, {"ofld", "folder-open"},
    {"dbox", "folder-drag-accept"}, {"prvf", "folder"}, {"apps", "folder"}, {"desk", "user-desktop"},
    {"devf", "folder"}, {"docs", "folder-documents"}, {"dwnf", "folder-download"}, {"\xC4lib", "folder"},
    {"fvoc", "user-bookmarks"}, {"spki", "folder"}, {"mor\xC4", "folder-videos"}, {"pubf", "folder-publicshare"},
    {"issf", "folder"}, {"macs", "folder"}, {"wfld", "folder-publicshare"}, {"uti\xC4", "folder"},
    {"favs", "user-bookmarks"}, {"tfav", "user-bookmarks"}, {"note", "dialog-information-symbolic"},
    {"caut", "dialog-warning-symbolic"}, {"stop", "dialog-error-symbolic"}, {"burn", "media-optical"},
    {"gnet", "network-workgroup"}, {"cnct", "network-server"}, {"ques", "dialog-question-symbolic"},
    {"gusr", "avatar-default"}, {"user", "avatar-default"}, {"grup", "network-workgroup"}, {"dali", "inode-symlink"},
    {"ejec", "media-eject-symbolic"}, {"tcus", "preferences-system-symbolic"}, {"tdel", "user-trash"},
    {"pref", nullptr}, {"edtf", "text-x-generic"}, {"ownd", "folder"}, {"mntd", "folder-remote"},
    {"shfl", "folder-publicshare"}, {"appr", "folder"}, {"amnu", "folder"}, {"asup", "folder"}, {"ast\xC4", "folder"},
    {"prof", "folder"}, {"cmnu", "folder"}, {"ctrD", "folder"}, {"ctrl", "folder"}, {"extD", "folder"},
    {"font", "folder"}, {"\xC4hlp", "folder"}, {"int\xC4", "folder-remote"}, {"\xC4loc", "folder"},
    {"prf\xC4", "folder"}, {"ppdf", "folder"}, {"\xC4prd", "folder"}, {"prnt", "printer"}, {"rapp", "folder"},
    {"rdoc", "folder"}, {"rsrv", "folder"}, {"\xC4scr", "folder"}, {"scr\xC4", "folder"}, {"shdD", "folder"},
    {"shdf", "folder"}, {"macD", "folder"}, {"\xC4tex", "folder"}, {"papp", "folder"}, {"psys", "folder"},
    {"atzn", "folder"}, {"shlb", "application-x-sharedlib"}, {"isrv", "network-server"}, {"afps", "network-server"},
    {"ftps", "network-server"}, {"htps", "network-server"}, {"atlk", "network-workgroup"},
    {"shna", "emblem-unreadable"}, {"shro", "emblem-readonly"}, {"shrw", "emblem-shared"},
    {"shuk", "emblem-shared"}, {"writ", "folder-drag-accept"}, {"shrt", "emblem-shared"}, {"susr", "avatar-default"},
    {"mbdg", "emblem-shared"}, {"scrp", "text-x-script"}, {"nfil", "image-missing"}, {"nfld", "folder"},
    {"capl", "application-x-executable"}, {"sapl", "application-x-executable"}, {"sbdg", "emblem-shared"},
    {"cbdg", "emblem-synchronizing"}, {"abdg", "inode-symlink"}, {"baro", "go-previous-symbolic"},
    {"faro", "go-next-symbolic"}, {"help", "help-browser-symbolic"}, {"grid", "view-grid-symbolic"},
    {"arng", "view-list-symbolic"}, {"lbdg", "emblem-readonly"}, {"lock", "changes-prevent-symbolic"},
    {"ulck", "changes-allow-symbolic"}, {"nwrt", "emblem-unreadable"}, {"rcnt", "document-open-recent-symbolic"},
    {"asnd", "audio-x-generic"}, {"dsnd", "audio-x-generic"}, {"rcar", "folder"},
    {"gwin", "application-x-generic"},
};
// A row added or dropped by accident stops the build; change the number together with the table.
static_assert(std::size(systemicons) == 134);

OSType typeof(const char* four) {
    // Each char goes through UInt8 first, because a signed char of 0xC4 would otherwise spread
    // ones over the higher bytes. "\xC4lib" becomes 0xC46C6962.
    return UInt32(UInt8(four[0])) << 24 | UInt32(UInt8(four[1])) << 16 | UInt32(UInt8(four[2])) << 8 | UInt8(four[3]);
}

std::string themedir() {
    // A variable that is set but empty counts as unset. The environment is asked anew on each
    // call, which is how GetIconRef() notices a change of theme.
    const char* dir = std::getenv("VELMORA_ICON_THEME");
    return dir && *dir ? dir : "/usr/share/icons/Adwaita";
}

// A theme's file: a plain file under 16 MB, read without waiting (the theme
// folder may be the user's, through VELMORA_ICON_THEME).
bool readfile(const std::string& path, std::vector<UInt8>& out) {
    // An empty file counts as a failed read, so the callers need not test for it.
    return FSReadPlainFile(path, (1u << 24) - 1, &out) == noErr && !out.empty();
}

// The side of a square PNG image from its header, or 0.
int pngside(const std::vector<UInt8>& png) {
    static const UInt8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the 8-byte signature, the first chunk's length and its name at 12, then
    // width at 16 and height at 20. The length test must come first, as the reads below rely on
    // it.
    if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return 0;
    auto be32 = [&](std::size_t at) {
        return UInt32(png[at]) << 24 | UInt32(png[at + 1]) << 16 | UInt32(png[at + 2]) << 8 | png[at + 3];
    };
    UInt32 w = be32(16), h = be32(20);
    // The limit is tested on the unsigned value, so the cast to int cannot turn negative. A size
    // of 0 by 0 gives 0 as well, which matches no size looked for.
    return w == h && w <= 1024 ? int(w) : 0;
}

// The theme's PNG files of an icon as family members ('icp4' 16, 'icp5' 32,
// 'icp6' 64, 'ic08' 256, 'ic09' 512): only files that read as images count.
std::vector<std::pair<OSType, std::vector<UInt8>>> thememembers(const char* name, const std::string& dir) {
    // The family type says what size a member has, which is why a file whose real side differs
    // from its folder's size is passed over below.
    static const std::pair<int, const char*> sizes[] = {{16, "icp4"}, {32, "icp5"}, {64, "icp6"},
                                                         {256, "ic08"}, {512, "ic09"}};
    // The order matters: at each size the first folder with a fitting file wins.
    static const char* categories[] = {"places", "mimetypes", "devices", "status", "emblems",
                                       "legacy", "actions",   "apps",    "ui",     "categories"};
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    std::string file = name;
    // Symbolic icons have a doubled ending in their PNG names: "dialog-warning-symbolic" is looked
    // for as "dialog-warning-symbolic.symbolic.png". The length test keeps the subtraction from
    // wrapping on short names.
    if (file.size() > 9 && file.compare(file.size() - 9, 9, "-symbolic") == 0) file += ".symbolic";
    for (const auto& [size, type] : sizes)
        for (const char* category : categories) {
            std::vector<UInt8> bytes;
            // For the name "folder" at size 32 the first path tried is the theme folder followed
            // by /32x32/places/folder.png.
            std::string path = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/" + category + "/" + file + ".png";
            // Checked here by its header only; a file damaged further on
            // counts as missing when it is decoded, and plotting takes
            // another size.
            if (readfile(path, bytes) && pngside(bytes) == size) {
                members.emplace_back(typeof(type), std::move(bytes));
                // Leaves the folders of this size only; the next size searches them all again, so
                // one icon may take its sizes from different folders.
                break;
            }
        }
    return members;
}

// The generic document drawn here: a page with a folded corner, 32 and 16
// pixels, so that it answers even without the theme.
std::vector<std::pair<OSType, std::vector<UInt8>>> builtindocument() {
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    for (int side : {16, 32}) {
        PixelBuffer img;
        img.width = img.height = side;
        img.pixels.assign(std::size_t(side * side), 0);
        // At side 32 the page runs from column 4 to 27 and from row 0 to 31, with a fold of 8; at
        // side 16 from column 2 to 13, with a fold of 4.
        int left = side / 8, right = side - side / 8 - 1, top = 0, bottom = side - 1, fold = side / 4;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                // At side 32 the fold starts at column 19, so row 0 is cut after column 19, row 4
                // after column 23, and from row 8 on nothing is cut. The skipped pixels keep the 0
                // they were assigned, which is transparent.
                if (x - (right - fold) > y - top) continue;  // the cut corner
                // Besides the outline, this takes in the diagonal of the cut and the two inner
                // sides of the folded flap.
                bool edge = x == left || x == right || y == top || y == bottom || x - (right - fold) == y - top ||
                            (x == right - fold && y <= top + fold) || (y == top + fold && x >= right - fold);
                img.pixels[std::size_t(y * side + x)] = edge ? 0xFF000000u : 0xFFFFFFFFu;
            }
        std::vector<UInt8> png;
        // A size that cannot be written as PNG is left out and the other still counts.
        if (images::writepng(img, png) == noErr) members.emplace_back(FOUR_CHAR_CODE(side == 16 ? "icp4" : "icp5"), std::move(png));
    }
    return members;
}

// Types listed with a null name count as known too; systemfamily() deals with the missing name.
bool knownsystemtype(OSType type) {
    for (const SystemIcon& s : systemicons)
        if (typeof(s.type) == type) return true;
    return false;
}

std::vector<UInt8> systemfamily(OSType type, const std::string& dir) {
    const char* name = nullptr;
    for (const SystemIcon& s : systemicons)
        if (typeof(s.type) == type) name = s.name;
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    // Three steps, each taken when the one before found no file at all: the type's own icon, the
    // theme's text document, the page drawn here. A type with a null name, such as 'docu', starts
    // at the second.
    if (name) members = thememembers(name, dir);
    if (members.empty()) members = thememembers("text-x-generic", dir);
    if (members.empty()) members = builtindocument();
    return makefamily(members);
}

// The first owner is the caller, who must release the reference. A null result means that the
// table did not take the family, and the callers report it as memFullErr.
IconRef addfamily(std::shared_ptr<Family> family) {
    Held h;
    h.family = std::move(family);
    h.owners = 1;
    return state().refs.add(std::move(h));
}

// A null, dead or empty handle gives an empty span, so callers test just the length. The span
// looks into the handle's own block: copy from it before anything resizes or disposes of that
// handle.
std::span<const UInt8> bytesof(Handle h) {
    Size size = 0;
    const UInt8* p = h && IsValidHandle(h) ? derefreadsize(h, &size) : nullptr;
    return p && size > 0 ? std::span<const UInt8>(p, std::size_t(size)) : std::span<const UInt8>();
}

// --- suites -----------------------------------------------------------------------------------

struct SuiteEntry {
    // A suite's handle is a plain array of these 8-byte pairs in the machine's own byte order. It
    // lives in memory and is not a stored format; data is the id of a handle, not a pointer.
    UInt32 type;
    UInt32 data;
};

std::vector<SuiteEntry> suiteentries(IconSuiteRef suite) {
    std::span<const UInt8> b = bytesof(suite);
    // Returns a copy, so callers may change the suite while they go through the entries. Bytes too
    // few for a whole entry at the end are ignored.
    std::vector<SuiteEntry> out(b.size() / sizeof(SuiteEntry));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(SuiteEntry));
    return out;
}

void setsuiteentries(IconSuiteRef suite, const std::vector<SuiteEntry>& entries) {
    Size size = Size(entries.size() * sizeof(SuiteEntry));
    // The outcome is left in MemError(), which AddIconToSuite() returns; if the handle cannot take
    // the new size, nothing is copied into it.
    SetHandleSize(suite, size);
    if (size && MemError() == noErr) std::memcpy(deref(suite), entries.data(), std::size_t(size));
}

// The length is all there is to tell a suite by. Zero passes, as a new suite has no entries.
bool issuite(IconSuiteRef suite) { return suite && IsValidHandle(suite) && GetHandleSize(suite) % sizeof(SuiteEntry) == 0; }

bool selected(OSType type, IconSelectorValue selector) {
    // This comes before the table lookup, so asking for everything also takes types the table does
    // not know. With other selectors an unknown type fails, while a known type without selector
    // bits passes.
    if (selector == kSelectorAllAvailableData) return true;
    const iconsdata::TypeInfo* t = iconsdata::typeinfo(type);
    return t && (t->selector ? (t->selector & selector) != 0 : true);
}

// --- colour icons -----------------------------------------------------------------------------

bool ciconpixels(CIconHandle icon, PixelBuffer& out) {
    // The record holds the ids of two more handles, one for the colour table and one for the
    // pixels. All three blocks must be alive for the icon to be drawn; a dead one arrives in
    // ciconimage() as empty data.
    std::span<const UInt8> record = bytesof(icon);
    iconsdata::CIconParts parts;
    if (!iconsdata::ciconparts(record, parts)) return false;
    std::span<const UInt8> table = bytesof(Handle(parts.table)), pixels = bytesof(Handle(parts.data));
    std::vector<UInt8> copy(record.begin(), record.end());  // reading the handles may not move it, but be safe
    std::vector<UInt8> t(table.begin(), table.end()), p(pixels.begin(), pixels.end());
    return iconsdata::ciconimage(copy, t, p, out);
}

} // namespace

// --- icon references ----------------------------------------------------------------------

OSErr GetIconRef(SInt16, OSType creator, OSType type, IconRef* icon) {
    if (!icon) return paramErr;
    *icon = IconRef();
    // Another creator's icons, and types the system has no icon of, are the
    // generic document: one reference, as callers that skip it compare them.
    if ((creator != kSystemIconsCreator && creator != 0) || !knownsystemtype(type)) type = kGenericDocumentIcon;
    State& s = state();
    // A type with a live reference gives out that same reference with one more owner, so equal
    // types compare equal for as long as anyone holds one.
    if (auto it = s.system.find(type); it != s.system.end()) {
        if (Held* h = held(it->second)) {
            ++h->owners;
            *icon = it->second;
            return noErr;
        }
        // The reference in the map no longer leads to a slot, so it is forgotten and a new one is
        // made below.
        s.system.erase(it);
    }
    // A change of theme empties the cache, but references already given out hold their own share
    // of the old family and go on showing it.
    if (std::string dir = themedir(); dir != s.themedir) {
        s.systemfamilies.clear();
        s.themedir = dir;
    }
    // Indexing puts in an empty pointer for a new type, and the next lines fill it. Nothing is
    // read here: the family looks for its files when its members are first asked for.
    std::shared_ptr<Family>& family = s.systemfamilies[type];
    if (!family) {
        family = std::make_shared<Family>(type, s.themedir);
    }
    IconRef ref = addfamily(family);
    if (!ref) return memFullErr;
    // Noted once the reference exists, so a failed call leaves no entry behind; the cached family
    // stays for the next try.
    s.system[type] = ref;
    *icon = ref;
    return noErr;
}

OSErr GetIconRefFromIconFamilyPtr(const void* data, Size size, IconRef* icon) {
    if (!icon) return paramErr;
    *icon = IconRef();
    if (!data || size < 8) return paramErr;
    const UInt8* p = static_cast<const UInt8*>(data);
    // The bytes are copied, so the caller may free its data as soon as this returns. The family
    // has no system type, which keeps ReleaseIconRef() away from the map of system icons.
    auto family = std::make_shared<Family>(std::vector<UInt8>(p, p + size));
    if (!family->sound) return paramErr;
    // Tries the candidates until one decodes, so a reference is given out only if there is
    // something to draw. The size 32 affects just the order, and the image found stays decoded for
    // later use.
    if (!family->best(32)) return noIconDataAvailableErr;
    IconRef ref = addfamily(std::move(family));
    if (!ref) return memFullErr;
    *icon = ref;
    return noErr;
}

OSErr AcquireIconRef(IconRef icon) {
    Held* h = held(icon);
    if (!h) return invalidIconRefErr;
    // The count stops at 65535, since one more would wrap it to 0.
    if (h->owners < 0xFFFF) ++h->owners;
    return noErr;
}

OSErr ReleaseIconRef(IconRef icon) {
    Held* h = held(icon);
    if (!h) return invalidIconRefErr;
    if (--h->owners == 0) {
        // The type is read before the slot goes, because removing it can drop the last share of
        // the family and with it this field.
        OSType type = h->family->systemtype;
        state().refs.remove(icon);
        if (type) state().system.erase(type);
    }
    return noErr;
}

UInt16 GetIconRefOwners(IconRef icon) {
    Held* h = held(icon);
    return h ? h->owners : 0;
}

Boolean IsValidIconRef(IconRef icon) { return held(icon) != nullptr; }

Boolean IsDataAvailableInIconRef(OSType type, IconRef icon) {
    Held* h = held(icon);
    if (!h) return false;
    const iconsdata::TypeInfo* t = iconsdata::typeinfo(type);
    if (!t) return false;
    // Masks of one byte per pixel are judged by their length and not decoded as images: one of 32
    // by 32 needs 1024 bytes.
    if (t->kind == iconsdata::Kind::mask8) {
        const Element* e = iconsdata::find(h->family->members(), type);
        return e && e->data.size() >= std::size_t(t->width) * std::size_t(t->height);
    }
    return h->family->image(type) != nullptr;
}

OSErr IconRefToIconFamily(IconRef icon, IconSelectorValue selector, IconFamilyHandle* family) {
    if (!family) return paramErr;
    *family = IconFamilyHandle();
    Held* h = held(icon);
    if (!h) return invalidIconRefErr;
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    // Types the table does not know are left out even when everything is asked for. If nothing
    // fits, the result is still a family, made of the 8-byte header alone.
    for (const Element& e : h->family->members())
        if (iconsdata::typeinfo(e.type) && selected(e.type, selector))
            members.emplace_back(e.type, std::vector<UInt8>(e.data.begin(), e.data.end()));
    std::vector<UInt8> bytes = makefamily(members);
    Handle made;
    const OSErr err = PtrToHand(bytes.data(), &made, Size(bytes.size()));
    *family = IconFamilyHandle(made);
    return err;
}

OSErr PlotIconRef(const Rect* rect, IconAlignmentType align, IconTransformType transform, IconServicesUsageFlags,
                  IconRef icon) {
    Held* h = held(icon);
    if (!h) return invalidIconRefErr;
    std::shared_ptr<Family> family = h->family;  // kept should drawing release the reference
    return plotfamily(*family, rect, align, transform);
}

Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon) {
    Held* h = held(icon);
    if (!h || !pt || !iconrect || !PtInRect(*pt, iconrect)) return false;
    // The same choice of member as in plotfamily(), so the test looks at the image that would be
    // drawn at this size.
    int side = std::min(iconrect->right - iconrect->left, iconrect->bottom - iconrect->top);
    const PixelBuffer* img = h->family->best(std::max(side, 1));
    if (!img) return false;
    // An image that is not square leaves margins in the rectangle, and a point in those misses the
    // icon.
    Rect at = iconsdata::fitrect(*iconrect, img->width, img->height, kAlignAbsoluteCenter);
    if (!PtInRect(*pt, &at)) return false;
    // Only the single pixel under the point is scaled, at its offset inside the fitted rectangle.
    // Any alpha above 0 is a hit, however faint.
    PixelBuffer shown = iconsdata::resample(*img, at.right - at.left, at.bottom - at.top, pt->h - at.left, pt->v - at.top, 1, 1);
    return shown.width == 1 && (shown.pixels[0] >> 24) != 0;
}

std::span<const OSType> systemicontypes() {
    // Built on the first call and kept for the rest of the run, so the returned span stays valid.
    static const std::vector<OSType> types = [] {
        std::vector<OSType> out;
        for (const SystemIcon& s : systemicons) out.push_back(typeof(s.type));
        return out;
    }();
    return types;
}

SInt16 iconrefmaxsize(IconRef icon) {
    Held* h = held(icon);
    return h ? SInt16(h->family->maxside()) : 0;
}

SInt16 iconrefownsize(IconRef icon, SInt16 limit) {
    Held* h = held(icon);
    return h ? SInt16(h->family->ownside(limit)) : 0;
}

// --- icon family data -------------------------------------------------------------------------

OSErr GetIconFamilyData(IconFamilyHandle family, OSType type, Handle h) {
    std::vector<Element> els;
    std::span<const UInt8> bytes = bytesof(family);
    if (!h || !IsValidHandle(h) || !iconsdata::elements(bytes, els)) return paramErr;
    const Element* e = iconsdata::find(els, type);
    if (!e) return noIconDataAvailableErr;
    // Taken out before h is resized, so the result is right even when h is the family's own
    // handle.
    std::vector<UInt8> copy(e->data.begin(), e->data.end());
    return PtrToXHand(copy.data(), h, Size(copy.size()));
}

OSErr SetIconFamilyData(IconFamilyHandle family, OSType type, Handle h) {
    std::vector<Element> els;
    std::span<const UInt8> bytes = bytesof(family);
    if (!h || !IsValidHandle(h) || !iconsdata::elements(bytes, els)) return paramErr;
    std::span<const UInt8> data = bytesof(h);
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    bool placed = false;
    // The new data takes the place of the first member of its type, and further members of that
    // type are dropped. The others keep their order.
    for (const Element& e : els) {
        if (e.type == type) {
            if (!placed) members.emplace_back(type, std::vector<UInt8>(data.begin(), data.end()));
            placed = true;
        } else {
            members.emplace_back(e.type, std::vector<UInt8>(e.data.begin(), e.data.end()));
        }
    }
    // A type the family did not have goes at the end. An empty h is stored as a member with a
    // header and no data, of length 8.
    if (!placed) members.emplace_back(type, std::vector<UInt8>(data.begin(), data.end()));
    std::vector<UInt8> out = makefamily(members);
    // The family is rewritten in its own handle, so the caller's handle keeps its value. All
    // members were copied above, because this call overwrites the bytes they came from.
    return PtrToXHand(out.data(), family, Size(out.size()));
}

// --- icon suites --------------------------------------------------------------------------

OSErr NewIconSuite(IconSuiteRef* suite) {
    if (!suite) return paramErr;
    *suite = NewHandle(0);
    // A handle of length 0 is already a complete suite with no entries.
    return *suite ? noErr : memFullErr;
}

OSErr AddIconToSuite(Handle data, IconSuiteRef suite, ResType type) {
    if (!issuite(suite)) return paramErr;
    std::vector<SuiteEntry> entries = suiteentries(suite);
    for (SuiteEntry& e : entries)
        if (e.type == type) {
            // One entry per type: the id is replaced in place, and the handle it named before is
            // not disposed of here.
            e.data = data.id;
            setsuiteentries(suite, entries);
            return noErr;
        }
    entries.push_back(SuiteEntry{type, data.id});
    setsuiteentries(suite, entries);
    // Adding an entry makes the suite longer, which can fail; setsuiteentries() left the outcome
    // for this call to report.
    return MemError();
}

OSErr GetIconFromSuite(Handle* data, IconSuiteRef suite, ResType type) {
    if (!data) return paramErr;
    *data = Handle();
    if (!issuite(suite)) return paramErr;
    // An entry whose handle id is 0 counts as absent, so it ends in resNotFound like a type that
    // was not added.
    for (const SuiteEntry& e : suiteentries(suite))
        if (e.type == type && e.data) {
            *data = Handle(e.data);
            return noErr;
        }
    return resNotFound;
}

OSErr GetIconSuite(IconSuiteRef* suite, SInt16 id, IconSelectorValue selector) {
    if (!suite) return paramErr;
    *suite = Handle();
    IconSuiteRef made;
    if (OSErr err = NewIconSuite(&made)) return err;
    int found = 0;
    for (const iconsdata::TypeInfo& t : iconsdata::types()) {
        // Types without selector bits are not fetched for any selector, which is stricter than
        // selected().
        if (!t.selector || !(t.selector & selector)) continue;
        Handle r = GetResource(t.type, id);
        if (!r) continue;
        Handle copy = r;
        // The suite gets its own copy and the resource stays with the Resource Manager. That is
        // why a suite made here can be disposed of together with its data.
        if (HandToHand(&copy) == noErr && copy) {
            if (AddIconToSuite(copy, made, t.type) != noErr) {
                // The suite did not take the copy, so nobody else would free it.
                DisposeHandle(copy);
                continue;
            }
            ++found;
        }
    }
    // A suite without a single icon is not handed out; the caller gets resNotFound and a null
    // suite.
    if (!found) {
        DisposeHandle(made);
        return resNotFound;
    }
    *suite = made;
    return noErr;
}

OSErr ForEachIconDo(IconSuiteRef suite, IconSelectorValue selector, IconActionProcPtr action, void* data) {
    if (!issuite(suite) || !action) return paramErr;
    for (const iconsdata::TypeInfo& t : iconsdata::types()) {
        if (!t.selector || !selected(t.type, selector)) continue;
        // Read again for each type, since the action may have changed the suite in the meantime.
        // The order of the calls follows the type table, not the suite.
        std::vector<SuiteEntry> entries = suiteentries(suite);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].type != t.type) continue;
            Handle h(entries[i].data);
            OSErr err = action(t.type, &h, data);
            // The action may put another handle in place of the one it was given. The new id is
            // stored only if the suite is still one and slot i still has this type, because the
            // action could have disposed of the suite or rearranged it.
            if (h.id != entries[i].data && issuite(suite)) {
                std::vector<SuiteEntry> now = suiteentries(suite);
                if (i < now.size() && now[i].type == t.type) {
                    now[i].data = h.id;
                    setsuiteentries(suite, now);
                }
            }
            // Tested after the write-back, so a handle the action replaced is kept even when it
            // stops the walk.
            if (err) return err;
            break;
        }
    }
    return noErr;
}

namespace {

// The suite's members as a family of their own.
Family suitefamily(IconSuiteRef suite) {
    std::vector<std::pair<OSType, std::vector<UInt8>>> members;
    for (const SuiteEntry& e : suiteentries(suite)) {
        std::span<const UInt8> b = bytesof(Handle(e.data));
        // Entries without live data are passed over. The rest is copied, so the family does not
        // depend on the suite's handles once it is made.
        if (!b.empty()) members.emplace_back(e.type, std::vector<UInt8>(b.begin(), b.end()));
    }
    return Family(makefamily(members));
}

} // namespace

OSErr PlotIconSuite(const Rect* rect, IconAlignmentType align, IconTransformType transform, IconSuiteRef suite) {
    if (!issuite(suite)) return paramErr;
    // Built for this one call, so the suite's icons are parsed and decoded anew at each plot.
    Family family = suitefamily(suite);
    return plotfamily(family, rect, align, transform);
}

SInt16 iconsuiteownsize(IconSuiteRef suite, SInt16 limit) {
    if (!issuite(suite)) return 0;
    return SInt16(suitefamily(suite).ownside(limit));
}

OSErr DisposeIconSuite(IconSuiteRef suite, Boolean disposeData) {
    if (!issuite(suite)) return paramErr;
    // Pass false when the handles belong to someone else. Each is tested just before it goes, so a
    // handle entered under two types is disposed of once.
    if (disposeData)
        for (const SuiteEntry& e : suiteentries(suite))
            if (e.data && IsValidHandle(Handle(e.data))) DisposeHandle(Handle(e.data));
    DisposeHandle(suite);
    return noErr;
}

// --- black-and-white icons ----------------------------------------------------------------

Handle GetIcon(SInt16 id) {
    Handle r = GetResource(FOUR_CHAR_CODE("ICON"), id);
    // 32 rows of 4 bytes make 128; a shorter resource is treated as missing.
    if (!r || GetHandleSize(r) < 128) return Handle();
    Handle copy = r;
    // The caller gets a copy to dispose of, and the resource itself is left alone.
    return HandToHand(&copy) == noErr ? copy : Handle();
}

void PlotIcon(const Rect* rect, Handle icon) {
    std::span<const UInt8> b = bytesof(icon);
    PixelBuffer img;
    // A mask with all bits set goes with the icon here, where PlotIconHandle() passes an empty
    // one. The image is then stretched over the whole rectangle and not fitted into it. Bytes
    // after the first 128 are ignored.
    static const std::vector<UInt8> all(128, 0xFF);
    if (!rect || b.size() < 128 || !iconsdata::monoimage(b.first(128), all, 32, 32, 4, img)) return;
    plotimage(img, *rect);
}

OSErr PlotIconHandle(const Rect* rect, IconAlignmentType align, IconTransformType transform, Handle icon) {
    std::span<const UInt8> b = bytesof(icon);
    PixelBuffer img;
    if (!rect || b.size() < 128 || !iconsdata::monoimage(b.first(128), {}, 32, 32, 4, img)) return paramErr;
    plotfitted(img, *rect, align, transform);
    return noErr;
}

OSErr PlotIconID(const Rect* rect, IconAlignmentType align, IconTransformType transform, SInt16 id) {
    IconSuiteRef suite;
    if (GetIconSuite(&suite, id, kSelectorAllAvailableData) == noErr) {
        OSErr err = PlotIconSuite(rect, align, transform, suite);
        // GetIconSuite() copied the icons into the suite, so they go with it.
        DisposeIconSuite(suite, true);
        // A suite that is found but cannot be plotted lets the search go on to the colour icon and
        // then the one-bit icon. Those two return their own result, errors included.
        if (err == noErr) return noErr;
    }
    if (CIconHandle c = GetCIcon(id)) {
        OSErr err = PlotCIconHandle(rect, align, transform, c);
        DisposeCIcon(c);
        return err;
    }
    if (Handle icon = GetIcon(id)) {
        OSErr err = PlotIconHandle(rect, align, transform, icon);
        DisposeHandle(icon);
        return err;
    }
    return resNotFound;
}

// --- colour icons -------------------------------------------------------------------------

CIconHandle NewCIconFromData(const void* data, Size size) {
    if (!data || size <= 0) return CIconHandle();
    std::vector<UInt8> record, table, pixels;
    std::span<const UInt8> bytes(static_cast<const UInt8*>(data), std::size_t(size));
    // Splits the stored icon into the three blocks it becomes in memory: the record, the colour
    // table and the pixels.
    if (!iconsdata::splitcicn(bytes, record, table, pixels)) return CIconHandle();
    Handle r, t, p;
    if (PtrToHand(record.data(), &r, Size(record.size())) != noErr) return CIconHandle();
    if (PtrToHand(table.data(), &t, Size(table.size())) != noErr) {
        DisposeHandle(r);
        return CIconHandle();
    }
    if (PtrToHand(pixels.data(), &p, Size(pixels.size())) != noErr) {
        // Each failure gives back the handles made before it, so the caller gets either a whole
        // icon or nothing.
        DisposeHandle(r);
        DisposeHandle(t);
        return CIconHandle();
    }
    // The record is dereferenced after the last allocation, so nothing can move it before the
    // writes. The ids at 42 and 78 are in the machine's own byte order, and DisposeCIcon() reads
    // them back from the same places.
    UInt8* d = deref(r);
    std::memcpy(d + 42, &t.id, 4);
    std::memcpy(d + 78, &p.id, 4);
    return CIconHandle(r);
}

CIconHandle GetCIcon(SInt16 id) {
    Handle r = GetResource(FOUR_CHAR_CODE("cicn"), id);
    std::span<const UInt8> b = bytesof(r);
    if (b.empty()) return CIconHandle();
    // The span looks into the resource's handle, so the bytes are copied before new handles are
    // made from them.
    std::vector<UInt8> copy(b.begin(), b.end());
    return NewCIconFromData(copy.data(), Size(copy.size()));
}

void DisposeCIcon(CIconHandle icon) {
    if (!icon || !IsValidHandle(icon)) return;
    std::span<const UInt8> record = bytesof(icon);
    // A shorter record has no room for both ids, so only the record itself is disposed of.
    if (record.size() >= iconsdata::ciconheader) {
        UInt32 table, data;
        std::memcpy(&table, record.data() + 42, 4);
        std::memcpy(&data, record.data() + 78, 4);
        // Both ids were read before anything is disposed of. The comparisons keep a handle named
        // twice, or a record that names itself, from being disposed of a second time.
        if (table && table != icon.id && IsValidHandle(Handle(table))) DisposeHandle(Handle(table));
        if (data && data != table && data != icon.id && IsValidHandle(Handle(data))) DisposeHandle(Handle(data));
    }
    DisposeHandle(icon);
}

bool ciconsize(CIconHandle icon, SInt16* width, SInt16* height) {
    PixelBuffer img;
    // The whole icon is decoded to learn its size, so true also means that it can be drawn. Either
    // pointer may be null.
    if (!ciconpixels(icon, img)) return false;
    if (width) *width = SInt16(img.width);
    if (height) *height = SInt16(img.height);
    return true;
}

void PlotCIcon(const Rect* rect, CIconHandle icon) {
    PixelBuffer img;
    // Stretches the icon over the rectangle without a transform; an icon that does not decode
    // draws nothing and reports nothing.
    if (rect && ciconpixels(icon, img)) plotimage(img, *rect);
}

OSErr PlotCIconHandle(const Rect* rect, IconAlignmentType align, IconTransformType transform, CIconHandle icon) {
    PixelBuffer img;
    if (!rect) return paramErr;
    if (!ciconpixels(icon, img)) return noIconDataAvailableErr;
    // Without an alignment the icon fills the rectangle, whatever its own shape; with one it goes
    // through fitrect().
    if (align == kAlignNone) {
        plotimage(img, *rect, transform);
        return noErr;
    }
    plotfitted(img, *rect, align, transform);
    return noErr;
}
