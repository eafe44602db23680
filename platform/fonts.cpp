/*
 * Turns a family number, size and face into a strike (metrics, advances and glyph coverage) and
 * draws runs of text with it. A registry maps numbers and names to families, the resolving code
 * picks an activated or installed font for one, and FreeType or a bitmap strike supplies the
 * glyphs when they are first asked for. Strikes are cached twice, in a most-recently-used list in
 * the library and in a few slots in front of it. Changing test mode or the activated faces must
 * both move the generation count and empty the library's caches, or stale strikes would be served.
 * The QuickDraw calls at the end are thin wrappers over this.
 */
#include "platform/fonts.h"
#include "platform/fontchanges.h"
#include "platform/fontmeasure.h"

#include "platform/fontanswers.h"
#include "platform/lazylibs.h"
#include "platform/textutils.h"

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>

namespace fonts {
namespace {

// QuickDraw's text flags (QDSwapTextFlags).
UInt32 textflags = kQDAllTextFlags;
// Read at each glyph request rather than stored in a strike, so a change of the flags takes effect
// on strikes already made.
bool smoothtext() { return (textflags & kQDUseCGTextRendering) != 0; }


// --- installed faces -----------------------------------------------------

enum FaceSlot { slotRegular, slotBold, slotItalic, slotBoldItalic };

// The fixed font files of test mode, by installed family name.
struct FixedFamily {
    // Compared exactly, case included, by fixedfamily(); the classic table's targets must
    // therefore be spelled the same way.
    const char* family;
    bool symbolic;  // glyphs indexed by byte through the font's own encoding
    // Indexed by FaceSlot, so the order must follow that enum. Null marks a style the family has
    // no file for; resolvefixed() then falls back to another slot.
    std::array<const char*, 4> files;  // regular, bold, italic, bold italic
};

// The folders are joined to the file names as adjacent string literals at compile time, which is
// why these are macros and not constants. They are undefined again after the table.
#define LIB2 "/usr/share/fonts/truetype/liberation2/"
#define DJV "/usr/share/fonts/truetype/dejavu/"
#define URWO "/usr/share/fonts/opentype/urw-base35/"
#define URWT "/usr/share/fonts/type1/urw-base35/"
// Outside test mode this table still matters: its families are always listed in the registry, and
// the symbolic ones are opened from these paths first.
const FixedFamily fixedfamilies[] = {
    {"Liberation Sans", false, {LIB2 "LiberationSans-Regular.ttf", LIB2 "LiberationSans-Bold.ttf",
                                LIB2 "LiberationSans-Italic.ttf", LIB2 "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Serif", false, {LIB2 "LiberationSerif-Regular.ttf", LIB2 "LiberationSerif-Bold.ttf",
                                 LIB2 "LiberationSerif-Italic.ttf", LIB2 "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono", false, {LIB2 "LiberationMono-Regular.ttf", LIB2 "LiberationMono-Bold.ttf",
                                LIB2 "LiberationMono-Italic.ttf", LIB2 "LiberationMono-BoldItalic.ttf"}},
    {"DejaVu Sans", false, {DJV "DejaVuSans.ttf", DJV "DejaVuSans-Bold.ttf", DJV "DejaVuSans-Oblique.ttf",
                            DJV "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Serif", false, {DJV "DejaVuSerif.ttf", DJV "DejaVuSerif-Bold.ttf", DJV "DejaVuSerif-Italic.ttf",
                             DJV "DejaVuSerif-BoldItalic.ttf"}},
    {"DejaVu Sans Mono", false, {DJV "DejaVuSansMono.ttf", DJV "DejaVuSansMono-Bold.ttf",
                                 DJV "DejaVuSansMono-Oblique.ttf", DJV "DejaVuSansMono-BoldOblique.ttf"}},
    {"Nimbus Sans", false, {URWO "NimbusSans-Regular.otf", URWO "NimbusSans-Bold.otf",
                            URWO "NimbusSans-Italic.otf", URWO "NimbusSans-BoldItalic.otf"}},
    {"Nimbus Sans Narrow", false, {URWO "NimbusSansNarrow-Regular.otf", URWO "NimbusSansNarrow-Bold.otf",
                                   URWO "NimbusSansNarrow-Oblique.otf", URWO "NimbusSansNarrow-BoldOblique.otf"}},
    {"Nimbus Roman", false, {URWO "NimbusRoman-Regular.otf", URWO "NimbusRoman-Bold.otf",
                             URWO "NimbusRoman-Italic.otf", URWO "NimbusRoman-BoldItalic.otf"}},
    {"Nimbus Mono PS", false, {URWO "NimbusMonoPS-Regular.otf", URWO "NimbusMonoPS-Bold.otf",
                               URWO "NimbusMonoPS-Italic.otf", URWO "NimbusMonoPS-BoldItalic.otf"}},
    {"C059", false, {URWO "C059-Roman.otf", URWO "C059-Bold.otf", URWO "C059-Italic.otf", URWO "C059-BdIta.otf"}},
    {"P052", false, {URWO "P052-Roman.otf", URWO "P052-Bold.otf", URWO "P052-Italic.otf", URWO "P052-BoldItalic.otf"}},
    {"URW Bookman", false, {URWO "URWBookman-Light.otf", URWO "URWBookman-Demi.otf",
                            URWO "URWBookman-LightItalic.otf", URWO "URWBookman-DemiItalic.otf"}},
    {"URW Gothic", false, {URWO "URWGothic-Book.otf", URWO "URWGothic-Demi.otf", URWO "URWGothic-BookOblique.otf",
                           URWO "URWGothic-DemiOblique.otf"}},
    {"Z003", false, {nullptr, nullptr, URWO "Z003-MediumItalic.otf", nullptr}},
    {"Standard Symbols PS", true, {URWT "StandardSymbolsPS.t1", nullptr, nullptr, nullptr}},
    {"D050000L", true, {URWT "D050000L.t1", nullptr, nullptr, nullptr}},
};
#undef LIB2
#undef DJV
#undef URWO
#undef URWT

// Null means the family is not in the table, and resolve() then has only fontconfig to turn to,
// which it does outside test mode.
const FixedFamily* fixedfamily(const std::string& name) {
    for (const FixedFamily& f : fixedfamilies)
        if (name == f.family) return &f;
    return nullptr;
}

// Classic family names with their numbers, and the installed family each
// maps to. Number -1 asks for a number derived from the name.
struct ClassicFamily {
    // Numbers from 0 up are kept as they stand; the registry adds those entries before any derived
    // number is handed out.
    SInt16 id;
    const char* name;
    const char* target;
};
// The registry walks this table twice, fixed numbers first, so an entry with -1 can never take a
// number that a later entry claims.
const ClassicFamily classicfamilies[] = {
    {0, "Chicago", "DejaVu Sans"},
    {2, "New York", "DejaVu Serif"},
    {3, "Geneva", "DejaVu Sans"},
    {4, "Monaco", "DejaVu Sans Mono"},
    {5, "Venice", "Z003"},
    {6, "London", "C059"},
    {7, "Athens", "P052"},
    {8, "San Francisco", "Nimbus Sans"},
    {9, "Toronto", "Nimbus Sans"},
    {11, "Cairo", "D050000L"},
    {12, "Los Angeles", "Z003"},
    {13, "Zapf Dingbats", "D050000L"},
    {14, "Bookman", "URW Bookman"},
    {15, "Helvetica Narrow", "Nimbus Sans Narrow"},
    {16, "Palatino", "P052"},
    {18, "Zapf Chancery", "Z003"},
    {20, "Times", "Liberation Serif"},
    {21, "Helvetica", "Liberation Sans"},
    {22, "Courier", "Liberation Mono"},
    {23, "Symbol", "Standard Symbols PS"},
    {24, "Mobile", "Nimbus Sans"},
    {33, "Avant Garde", "URW Gothic"},
    {34, "New Century Schlbk", "C059"},
    {-1, "Arial", "Liberation Sans"},
    {-1, "Times New Roman", "Liberation Serif"},
    {-1, "Courier New", "Liberation Mono"},
    {-1, "Lucida Grande", "DejaVu Sans"},
    {-1, "Verdana", "DejaVu Sans"},
    {-1, "Georgia", "DejaVu Serif"},
};
// An unknown family number is drawn with this family too, so it must stay in the table above.
constexpr SInt16 appfontid = 3;  // Geneva

// Folds only A to Z and leaves every other byte alone, so the result does not depend on the locale
// and accented letters must match exactly.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Family numbers derived from names lie in 1024..32767.
SInt16 hashednumber(std::string_view name) {
    // An FNV-1a hash of the lower-cased name: the same name gets the same starting number in every
    // run, however its letters are cased.
    UInt32 h = 2166136261u;
    for (char c : lower(name)) h = (h ^ UInt8(c)) * 16777619u;
    // The remainder is 0 to 31742, so the hash gives 1024 to 32766; 32767 can only be reached when
    // add() steps past a number already taken.
    return SInt16(1024 + h % (32767 - 1024));
}

// For a classic family name and target differ, as with Geneva and DejaVu Sans. For an installed or
// activated one they are the same.
struct Family {
    SInt16 id;
    std::string name;
    std::string target;  // installed family that draws it
};

// Built once in the constructor and not changed after it. A change of test mode or of the
// activated faces makes a new one, so pointers returned by find() must not be kept across such a
// change.
class Registry {
public:
    // activated: the families of faces activated from bytes, after every installed one.
    Registry(bool test, const std::vector<std::string>& activated) {
        // Holds the fixed families in both modes, so they have entries even when fontconfig lists
        // nothing.
        std::vector<std::string> installed;
        for (const FixedFamily& f : fixedfamilies) installed.push_back(f.family);
        if (!test) addfontconfigfamilies(installed);
        // Two names whose hashes collide get their numbers by the order in which they are added.
        // Sorting makes that order independent of the one fontconfig lists fonts in, so numbers
        // stay the same for the same set of fonts.
        std::sort(installed.begin(), installed.end());
        installed.erase(std::unique(installed.begin(), installed.end()), installed.end());

        // The order of these four loops decides who wins: the first to use a name keeps it, and
        // the first to use a number keeps it. An installed Arial, for example, adds nothing,
        // because the classic Arial is already there and draws with Liberation Sans.
        for (const ClassicFamily& c : classicfamilies)
            if (c.id >= 0) add(c.id, c.name, c.target);
        for (const ClassicFamily& c : classicfamilies)
            if (c.id < 0) add(hashednumber(c.name), c.name, c.target);
        for (const std::string& name : installed) add(hashednumber(name), name, name);
        for (const std::string& name : activated) add(hashednumber(name), name, name);
        // Positions are only final after this sort, so the two maps are filled below it; byname_
        // held placeholder zeros until then.
        std::sort(families_.begin(), families_.end(), [](const Family& a, const Family& b) { return a.id < b.id; });
        for (size_t i = 0; i < families_.size(); ++i) {
            byid_[families_[i].id] = i;
            byname_[lower(families_[i].name)] = i;
        }
    }

    // applFont is an alias and has no entry of its own. Null means the number is unknown; callers
    // that draw then fall back to appfontid.
    const Family* find(SInt16 id) const {
        if (id == applFont) id = appfontid;
        auto it = byid_.find(id);
        return it == byid_.end() ? nullptr : &families_[it->second];
    }
    // Takes the name in any case, since both the keys and the question go through lower().
    const Family* find(std::string_view name) const {
        auto it = byname_.find(lower(name));
        return it == byname_.end() ? nullptr : &families_[it->second];
    }
    const std::vector<Family>& all() const { return families_; }

private:
    // Names are told apart without case; while the registry is made, the
    // map by name holds the names seen (the places are set once sorted).
    void add(SInt16 id, std::string name, std::string target) {
        // A name seen before is dropped whole, with its number and target. This is also what
        // removes repeats among the activated names, where a family is listed once for each of its
        // faces.
        if (!byname_.emplace(lower(name), 0).second) return;
        // A number already taken moves on to the next free one.
        auto taken = [&](SInt16 n) {
            // find() turns applFont into Geneva's number, so a family stored under applFont could
            // never be reached by number. The search for a free number wraps from 32767 back to
            // 1024, below which only the fixed numbers lie.
            if (n == applFont) return true;
            return std::any_of(families_.begin(), families_.end(), [n](const Family& f) { return f.id == n; });
        };
        while (taken(id)) id = SInt16(id >= 32767 ? 1024 : id + 1);
        families_.push_back({id, std::move(name), std::move(target)});
    }

    // Goes through the kept answers, so listfontconfigfamilies() runs only when they cannot serve.
    // Repeats are left in; the constructor removes them.
    static void addfontconfigfamilies(std::vector<std::string>& out) {
        const std::vector<std::string> listed = fontanswers::families(listfontconfigfamilies);
        out.insert(out.end(), listed.begin(), listed.end());
    }

    static std::vector<std::string> listfontconfigfamilies() {
        std::vector<std::string> out;
        // Checked before the first fontconfig call. Without the library the list is empty and the
        // registry makes do with the fixed, classic and activated families.
        if (!vellazy::available(vellazy::library::fontconfig)) return out;
        FcPattern* pattern = FcPatternCreate();
        // Only the properties named here are present in the listed patterns, so anything read in
        // the loop below must be added to this list; the null ends it.
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                // Starts false, so a font that does not state the property is left out along with
                // the bitmap fonts.
                FcBool isoutline = FcFalse;
                FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &isoutline);
                // Points into the font set and is copied into out before the set is destroyed.
                // Names over 255 bytes are skipped because GetFontName() returns a Pascal string,
                // whose length is a single byte.
                FcChar8* family = nullptr;
                // The first family name is the font's own; later ones are localised aliases.
                if (isoutline && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family &&
                    std::strlen(reinterpret_cast<const char*>(family)) <= 255)
                    out.emplace_back(reinterpret_cast<const char*>(family));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return out;
    }

    // Sorted by number once the constructor is done; the two maps below hold positions in this
    // vector, not copies.
    std::vector<Family> families_;
    std::unordered_map<SInt16, size_t> byid_;
    std::unordered_map<std::string, size_t> byname_;
};

// --- FreeType faces --------------------------------------------------------

struct FaceFile {
    // Null in an entry of Library::files_ records that opening the path failed, so that it is not
    // tried again.
    FT_Face face = nullptr;
    std::string path;  // the file it was opened from; empty for faces in memory
    // Glyphs are looked up by the byte itself instead of through Mac Roman to Unicode, and byte
    // 0x7F counts as a visible character.
    bool symbolic = false;
    bool hasbold = false;    // the file itself is bold
    bool hasitalic = false;  // the file itself is italic or oblique
};

// A resolved face: the file and what must be synthesised on top of it.
// keep holds a face activated from bytes alive while a strike uses it.
struct Resolved {
    // Not owned: it points into Library::files_, whose entries stay for the whole run, or into the
    // MemoryFace that keep holds. Null means no font was found.
    FaceFile* file = nullptr;
    bool synthbold = false;
    bool synthitalic = false;
    std::shared_ptr<void> keep;
};

// A face activated from bytes in memory (a project's 'sfnt' resource): the
// bytes live as long as the face.
struct MemoryFace {
    FaceFile file;
    // FreeType reads the font from this buffer for as long as the face is open and makes no copy,
    // so it must not be changed or resized once the face exists.
    std::vector<UInt8> bytes;
    std::string family;
    MemoryFace() = default;
    // A copy would release the same FreeType face twice, and its bytes would lie at another
    // address than the one the face reads.
    MemoryFace(const MemoryFace&) = delete;
    MemoryFace& operator=(const MemoryFace&) = delete;
    // This body runs before the members are destroyed, so the bytes are still there while FreeType
    // closes the face.
    ~MemoryFace() {
        if (file.face) FT_Done_Face(file.face);
    }
};

// The faces activated from one container, counted by its activations.
struct Activation {
    // The key by which activations are matched: the same string again only raises the count.
    std::string container;
    int count = 0;
    std::vector<std::shared_ptr<MemoryFace>> faces;
    std::vector<std::shared_ptr<const BitmapFamily>> bitmaps;
    // A family with several faces appears once for each of them, so callers of activate() can see
    // the same name more than once.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& f : faces) out.push_back(f->family);
        for (const auto& b : bitmaps) out.push_back(b->name);
        return out;
    }
};

// Kept outside the library so that settestmode() can record the choice before the library exists;
// library() then prefers it to the environment variable.
std::optional<bool> testmodeoverride;

// Owns the FreeType library, the opened font files, the activated fonts and the strike cache. The
// registry is made on demand, and the caches are dropped whenever something they depend on
// changes.
class Library {
public:
    Library() {
        // With a null library no outline font can be opened, and text falls through to activated
        // bitmap strikes or to EmptyStrike instead of failing.
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool test() const { return test_; }
    const Registry& registry() {
        // Made at the first question after a reset, so several changes in a row cost one rebuild.
        // The reference, and any Family pointer taken from it, ends with the next reset.
        if (!registry_) registry_.emplace(test_, activatedfamilies());
        return *registry_;
    }

    std::vector<std::string> activate(const std::string& container, std::vector<std::vector<UInt8>> faces,
                                      std::vector<BitmapFamily> bitmaps);
    std::shared_ptr<Strike> bitmapstrike(const std::string& family, SInt16 size, SInt16 face) const;
    bool deactivate(const std::string& container);
    Resolved resolveactivated(const std::string& family, bool wantbold, bool wantitalic) const;

    void settest(bool on) {
        // Setting the mode it already has keeps the caches, provided a registry was made; before
        // that there is nothing worth keeping.
        if (on == test_ && registry_) return;
        test_ = on;
        registry_.reset();
        strikes_.clear();
        lru_.clear();
        // The same target resolves to other files in the other mode, so these answers must go as
        // well. files_ stays: it is keyed by path, and strikes still held by callers use the faces
        // in it.
        resolved_.clear();
    }

    std::shared_ptr<Strike> getstrike(SInt16 font, SInt16 size, SInt16 face);
    // The outline face that draws a family in a face, as getstrike resolves it.
    Resolved resolvefamily(SInt16 font, SInt16 face) {
        const Family* family = registry().find(font);
        if (!family) family = registry().find(appfontid);
        if (!family) return {};
        // Activated faces are looked up by the family's own name, installed ones by its target. A
        // face activated as Geneva therefore wins over the DejaVu Sans that Geneva maps to.
        Resolved r = resolveactivated(family->name, (face & bold) != 0, (face & italic) != 0);
        if (!r.file) r = resolve(family->target, (face & bold) != 0, (face & italic) != 0);
        return r;
    }

    FT_Library ft() const { return library_; }

private:
    // Returns a pointer into files_, which stays valid because a std::map does not move its
    // entries and none is removed. The symbolic argument counts only at the first opening of a
    // path; later calls get the entry as it was made then.
    FaceFile* open(const std::string& path, bool symbolic) {
        auto it = files_.find(path);
        if (it != files_.end()) return it->second.face ? &it->second : nullptr;
        // The entry is made before the file is opened, so a failure is remembered too: later calls
        // find it with a null face and return null at once.
        FaceFile& file = files_[path];
        if (!library_ || FT_New_Face(library_, path.c_str(), 0, &file.face) != 0) {
            file.face = nullptr;
            return nullptr;
        }
        file.path = path;
        file.hasbold = (file.face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        file.hasitalic = (file.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        file.symbolic = symbolic;
        // A byte-indexed font needs a character map that takes bytes: its own encoding is tried
        // first, then Adobe's standard one, then the Microsoft symbol map, which glyphindex()
        // treats specially.
        if (symbolic) {
            if (FT_Select_Charmap(file.face, FT_ENCODING_ADOBE_CUSTOM) != 0 &&
                FT_Select_Charmap(file.face, FT_ENCODING_ADOBE_STANDARD) != 0 &&
                FT_Select_Charmap(file.face, FT_ENCODING_MS_SYMBOL) != 0)
                file.symbolic = false;  // fall back to the Unicode map
        }
        if (!file.symbolic) FT_Select_Charmap(file.face, FT_ENCODING_UNICODE);
        return &file;
    }

    // In order of activation, which is also the order in which colliding numbers are settled in
    // the registry.
    std::vector<std::string> activatedfamilies() const {
        std::vector<std::string> names;
        for (const Activation& a : activations_)
            for (const std::string& n : a.names()) names.push_back(n);
        return names;
    }
    // Families and strikes are found again after a change of the activated faces.
    void forget() {
        // resolved_ need not be emptied here: only resolve() fills it, with answers about
        // installed fonts, while activated faces are searched afresh each time.
        registry_.reset();
        strikes_.clear();
        lru_.clear();
    }

    Resolved resolve(const std::string& target, bool wantbold, bool wantitalic);
    Resolved resolvefixed(const FixedFamily& fixed, bool wantbold, bool wantitalic);
    Resolved resolvefontconfig(const std::string& target, bool wantbold, bool wantitalic);

    FT_Library library_ = nullptr;
    bool test_ = false;
    std::optional<Registry> registry_;
    // By path, with failed openings included. Entries are never removed, which is what lets
    // Resolved hold plain pointers to them.
    std::map<std::string, FaceFile> files_;
    // In order of activation; both searches run from the back, so the latest container wins when
    // two supply the same family.
    std::vector<Activation> activations_;
    // By target, wanted bold and wanted italic. Targets for which no font was found are kept as
    // well.
    std::map<std::tuple<std::string, bool, bool>, Resolved> resolved_;
    // Strikes by (family, size, face), most recently used first.
    using Key = std::tuple<SInt16, SInt16, SInt16>;
    // Owns the strikes, while strikes_ holds iterators into this list; the two must always be
    // changed together.
    std::list<std::pair<Key, std::shared_ptr<Strike>>> lru_;
    std::map<Key, decltype(lru_)::iterator> strikes_;
    // A strike pushed out of the list lives on while a caller or a recent slot still shares it;
    // the library makes another if it is asked for again.
    static constexpr size_t maxstrikes = 64;
};

// The library lives for the whole run and is never torn down, so strikes that
// callers keep in statics stay valid until the process ends.
Library& library() {
    static Library* lib = [] {
        auto* l = new Library;
        const char* env = std::getenv("VELMORA_TEST");
        // A choice made through settestmode() wins. Otherwise test mode is on only when the
        // variable is exactly 1.
        l->settest(testmodeoverride ? *testmodeoverride : (env && std::strcmp(env, "1") == 0));
        return l;
    }();
    return *lib;
}

// Uses the first file that opens in the preference order, and goes by the slot, not the file's own
// style flags, to decide what must be synthesised.
Resolved Library::resolvefixed(const FixedFamily& fixed, bool wantbold, bool wantitalic) {
    // Preference order of the slots for each wanted slot: exact, then the
    // nearest that can be synthesised up to it, then anything there is.
    static constexpr std::array<std::array<FaceSlot, 4>, 4> order = {{
        {slotRegular, slotItalic, slotBold, slotBoldItalic},
        {slotBold, slotRegular, slotBoldItalic, slotItalic},
        {slotItalic, slotRegular, slotBoldItalic, slotBold},
        {slotBoldItalic, slotBold, slotItalic, slotRegular},
    }};
    // Gives 0 to 3 in the order of FaceSlot: 1 for bold, 2 for italic, 3 for both.
    int want = (wantbold ? 1 : 0) + (wantitalic ? 2 : 0);
    // Z003 shows the fallback: it has an italic file only, so a bold request passes over the empty
    // bold, regular and bold italic slots, takes the italic file and has bold synthesised on top
    // of it.
    for (FaceSlot slot : order[size_t(want)]) {
        const char* path = fixed.files[slot];
        if (!path) continue;
        FaceFile* file = open(path, fixed.symbolic);
        if (!file) continue;
        bool isbold = slot == slotBold || slot == slotBoldItalic;
        bool isitalic = slot == slotItalic || slot == slotBoldItalic;
        // Only a missing style is added. One the file has and the caller did not want cannot be
        // taken away and is left as it is.
        return {file, wantbold && !isbold, wantitalic && !isitalic};
    }
    return {};
}

// The file fontconfig matches for the family and style; empty when none.
std::string matchfontconfig(const std::string& target, bool wantbold, bool wantitalic) {
    std::string found;
    if (!vellazy::available(vellazy::library::fontconfig)) return found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(target.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, wantbold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, wantitalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Fontconfig expects both substitutions before a match: the configuration's rules first, then
    // defaults for whatever the pattern still leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Gives the nearest font rather than an exact one, so a family that is not installed usually
    // yields another family's file, perhaps without the wanted style.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern and must be copied before that is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

Resolved Library::resolvefontconfig(const std::string& target, bool wantbold, bool wantitalic) {
    Resolved r;
    const std::string file = fontanswers::match(target, wantbold, wantitalic,
                                                [&] { return matchfontconfig(target, wantbold, wantitalic); });
    if (FaceFile* f = file.empty() ? nullptr : open(file, false)) {
        r.file = f;
        r.synthbold = wantbold && !f->hasbold;
        r.synthitalic = wantitalic && !f->hasitalic;
    }
    return r;
}

// A container already active only gains a count: the faces and bitmaps passed with the repeated
// call are not looked at. Otherwise each usable font is taken over, unusable ones are skipped, and
// the names of those taken are returned.
std::vector<std::string> Library::activate(const std::string& container, std::vector<std::vector<UInt8>> faces,
                                           std::vector<BitmapFamily> bitmaps) {
    for (Activation& a : activations_) {
        if (a.container != container) continue;
        ++a.count;
        return a.names();
    }
    Activation a;
    a.container = container;
    a.count = 1;
    for (std::vector<UInt8>& bytes : faces) {
        if (!library_ || bytes.empty()) continue;
        auto face = std::make_shared<MemoryFace>();
        // Moved into place before FreeType opens the face, since the face goes on reading from
        // this address.
        face->bytes = std::move(bytes);
        FT_Face f = nullptr;
        if (FT_New_Memory_Face(library_, face->bytes.data(), FT_Long(face->bytes.size()), 0, &f) != 0 || !f) continue;
        // Handed to the MemoryFace before the checks below, so that each continue from here on
        // also closes the face.
        face->file.face = f;
        if (!f->family_name || !*f->family_name || std::strlen(f->family_name) > 255) continue;
        face->family = f->family_name;
        face->file.hasbold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        face->file.hasitalic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        // Old faces may map only Mac Roman: then glyphs are found by the byte itself.
        if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0) {
            if (FT_Select_Charmap(f, FT_ENCODING_APPLE_ROMAN) != 0) continue;
            face->file.symbolic = true;
        }
        a.faces.push_back(std::move(face));
    }
    for (BitmapFamily& b : bitmaps) {
        // A strike without a positive size or height has nothing to draw or scale from. A family
        // left with no members is not activated.
        std::erase_if(b.members, [](const BitmapFamily::Member& m) { return m.size <= 0 || m.strike.rectheight <= 0; });
        if (b.name.empty() || b.name.size() > 255 || b.members.empty()) continue;
        a.bitmaps.push_back(std::make_shared<const BitmapFamily>(std::move(b)));
    }
    std::vector<std::string> names = a.names();
    // With nothing usable no activation is recorded, so a later deactivate() of this container
    // returns false, and the caches can stay.
    if (names.empty()) return names;
    activations_.push_back(std::move(a));
    forget();
    return names;
}

// True when the container was active. Its fonts go only with the last of its activations: after
// two calls of activate() the first deactivate() just lowers the count.
bool Library::deactivate(const std::string& container) {
    for (auto it = activations_.begin(); it != activations_.end(); ++it) {
        if (it->container != container) continue;
        if (--it->count > 0) return true;
        // Strikes made from these faces and still held elsewhere keep working, as each shares
        // ownership of the font it draws from.
        activations_.erase(it);
        forget();
        return true;
    }
    return false;
}

// Matches the family's own name without case. A result with a null file tells the caller to turn
// to the installed fonts.
Resolved Library::resolveactivated(const std::string& family, bool wantbold, bool wantitalic) const {
    // The latest activation first; within it the face nearest the wanted style
    // (exact, then one that can be synthesised up to it, then any).
    const std::string wanted = lower(family);
    for (auto a = activations_.rbegin(); a != activations_.rend(); ++a) {
        std::shared_ptr<MemoryFace> best;
        int bestscore = -1;
        for (const auto& f : a->faces) {
            if (lower(f->family) != wanted) continue;
            const bool b = f->file.hasbold, i = f->file.hasitalic;
            // Three for the exact style, two for a face that only lacks something, one for a face
            // with a style not wanted. When bold is wanted, a regular face scores 2 and a bold
            // italic one 1, because bold can be added but a slant cannot be removed.
            int score = (b == wantbold && i == wantitalic) ? 3 : ((!b || wantbold) && (!i || wantitalic)) ? 2 : 1;
            // Strictly greater, so among equal faces the first one in the container is used.
            if (score > bestscore) best = f, bestscore = score;
        }
        if (!best) continue;
        Resolved r;
        r.file = &best->file;
        r.synthbold = wantbold && !best->file.hasbold;
        r.synthitalic = wantitalic && !best->file.hasitalic;
        // Without this share the face would be closed by the last deactivate() while a strike
        // still drew with it.
        r.keep = best;
        return r;
    }
    return {};
}

// Finds the installed font for a target. Results are kept, failures too, until test mode changes.
Resolved Library::resolve(const std::string& target, bool wantbold, bool wantitalic) {
    auto key = std::make_tuple(target, wantbold, wantitalic);
    auto it = resolved_.find(key);
    if (it != resolved_.end()) return it->second;
    Resolved r;
    const FixedFamily* fixed = fixedfamily(target);
    // Symbolic families index glyphs by byte, which only their Type 1 files allow.
    if (fixed && (test_ || fixed->symbolic)) r = resolvefixed(*fixed, wantbold, wantitalic);
    // Never reached in test mode, so there the result depends on the fixed files alone. Outside
    // it, this also serves a symbolic family whose own file could not be opened.
    if (!r.file && !test_) r = resolvefontconfig(target, wantbold, wantitalic);
    if (!r.file && test_) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            std::fprintf(stderr, "fonts: the fixed font files of test mode are missing (tools/setup.sh installs them)\n");
        }
    }
    resolved_[key] = r;
    return r;
}

// --- strikes ---------------------------------------------------------------

SInt16 pinned(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

// Scaled font units to pixels, rounded up (for extents) or to nearest.
SInt32 ceilunits(SInt64 units, SInt32 size, SInt32 upem) {
    // A font without scalable units gives 0 rather than a division by zero; FaceStrike then puts
    // fallback metrics in place.
    if (upem <= 0) return 0;
    SInt64 v = units * size;
    // Division drops the fraction, so positive values are raised first: 1901 units at size 12 with
    // 2048 units to the em is 11.1 and gives 12. For negative values dropping it already rounds
    // up: -5.9 gives -5.
    return SInt32(v >= 0 ? (v + upem - 1) / upem : -((-v) / upem));
}
SInt32 roundunits(SInt64 units, SInt32 size, SInt32 upem) {
    if (upem <= 0) return 0;
    SInt64 v = units * size;
    // Halves go away from zero on both sides: 0.5 gives 1 and -0.5 gives -1.
    return SInt32(v >= 0 ? (v + upem / 2) / upem : -((-v + upem / 2) / upem));
}

// The extra advance the face bits add to every visible character.
int faceextra(SInt16 face, bool synthbold, int boldstrength) {
    // Bold counts only when it is synthesised, since a real bold file has its own widths. Shadow
    // outweighs outline, so both together add 2, not 3, and condense and extend cancel each other
    // out.
    int extra = 0;
    if (synthbold) extra += boldstrength;
    if (face & shadow) extra += 2;
    else if (face & outline) extra += 1;
    if (face & condense) extra -= 1;
    if (face & extend) extra += 1;
    return extra;
}

// Stands in when no font file can be opened: fixed metrics, no ink.
class EmptyStrike final : public Strike {
public:
    // All metrics follow from the size alone. At size 12 the ascent is 10, the descent 4, the
    // widest advance 7, and each printing character moves the pen by 6.
    EmptyStrike(SInt16 size, SInt16 face) {
        face_ = face;
        info_ = {pinned(size * 3 / 4 + 1), pinned(size / 4 + 1), pinned(size / 2 + 1), 0};
        for (int c = 32; c < 256; ++c) advances_[size_t(c)] = pinned(size / 2);
        advances_['\t'] = advances_[' '];
        advances_[0x7F] = 0;
    }
    // The glyph has no coverage, so rendertext() passes over it while the advances still move the
    // pen.
    const Glyph& glyph(UInt8) override { return empty_; }

private:
    Glyph empty_;
};

// A bitmap strike drawn at a size: its own size as it is, other sizes scaled
// from it (nearest pixel); bold it lacks is made by widening each glyph one
// pixel.
class BitmapFaceStrike final : public Strike {
public:
    // The strike is held by reference, so keep must be the family that contains it. Sizes are
    // expected to be at least 1, which getstrike() ensures; render() divides by the size.
    BitmapFaceStrike(std::shared_ptr<const BitmapFamily> keep, const BitmapStrike& s, SInt16 base, SInt16 size,
                     SInt16 face, bool synthbold)
        : keep_(std::move(keep)), s_(s), num_(size), den_(std::max<SInt16>(1, base)), synthbold_(synthbold) {
        face_ = face;
        // One pixel of bold, matching the single extra column that render() gives each glyph.
        const int extra = faceextra(face, synthbold, 1);
        int ascent = scale(s.ascent), descent = scale(s.descent);
        // Room for the ink rendertext() adds: an outline grows one pixel up and down, and a shadow
        // reaches one further down.
        if (face & (outline | shadow)) {
            ascent += 1;
            descent += (face & shadow) ? 2 : 1;
        }
        info_ = {pinned(ascent), pinned(descent), pinned(std::max(0, scale(s.widmax) + extra)),
                 pinned(std::max(0, scale(s.leading)))};
        for (int c = 0; c < 256; ++c) {
            int w = c >= 32 && c != 0x7F ? scale(advanceof(UInt8(c))) : 0;
            // Characters without an advance get no extra either, so they stay at zero instead of
            // gaining a width from the face bits.
            if (w > 0) w = std::max(0, w + extra);
            advances_[size_t(c)] = pinned(w);
        }
        // Set after the loop, which left it at zero as a control character.
        advances_['\t'] = advances_[' '];
    }
    const Glyph& glyph(UInt8 c) override {
        // Each glyph is drawn at its first use and then kept; the array never moves, so the
        // reference is good for the life of the strike.
        std::optional<Glyph>& g = glyphs_[c];
        if (!g) g = render(c);
        return *g;
    }

private:
    // Multiplies by size over base with half the divisor added for rounding: 9 pixels of a
    // 12-point strike drawn at 18 give (9 * 18 * 2 + 12) / 24 = 14.
    int scale(int v) const { return int((SInt64(v) * num_ * 2 + den_) / (2 * den_)); }

    // A character's advance in the strike (the missing symbol's for one it lacks).
    int advanceof(UInt8 c) const {
        // The entry after the last character's is the missing symbol's. A strike covering 32 to
        // 126 has 95 characters, at 0 to 94, and the missing symbol at 95.
        const std::size_t last = std::size_t(s_.lastchar - s_.firstchar) + 1;
        std::size_t index = last;
        if (c >= s_.firstchar && c <= s_.lastchar && s_.offsetwidths[std::size_t(c - s_.firstchar)] != 0xFFFF)
            index = std::size_t(c - s_.firstchar);
        // An entry of 0xFFFF marks a character the strike lacks; otherwise the low byte is the
        // advance. A table too short for the index counts as lacking it, which gives 0.
        const UInt16 ow = index < s_.offsetwidths.size() ? s_.offsetwidths[index] : UInt16(0xFFFF);
        return ow == 0xFFFF ? 0 : ow & 0xFF;
    }

    Glyph render(UInt8 c) const {
        Glyph out;
        // Glyphs no size of ours can ask for (a damaged strike's) stay blank,
        // their rows never taken out of the strike.
        constexpr int largest = 4096;
        if (scale(s_.rectheight) > largest) return out;
        BitmapGlyph g;
        if (c < 32 || c == 0x7F || !BitmapStrikeGlyph(s_, c, &g, true) || g.width <= 0 || g.rows.empty()) return out;
        // At least one pixel each way, so that a thin glyph does not vanish when a strike is
        // scaled down.
        const int width = std::max(1, scale(g.width)), height = std::max(1, scale(int(g.rows.size())));
        if (width > largest || height > largest) return out;
        out.width = width + (synthbold_ ? 1 : 0);
        out.height = height;
        out.left = scale(g.left);
        out.top = scale(s_.ascent);
        out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
        for (int y = 0; y < height; ++y) {
            // Each target row or column looks back to its source by the inverse ratio. From 12 to
            // 18, rows 0 to 5 come from rows 0, 0, 1, 2, 2 and 3; the limit keeps the index within
            // the source.
            const auto& row = g.rows[std::min(g.rows.size() - 1, size_t(SInt64(y) * den_ / num_))];
            for (int x = 0; x < width; ++x) {
                if (!row[std::min(row.size() - 1, size_t(SInt64(x) * den_ / num_))]) continue;
                out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = 255;
                // Bold smears each pixel one to the right. The last column still has a neighbour
                // because out.width was made one larger above.
                if (synthbold_) out.coverage[size_t(y) * size_t(out.width) + size_t(x) + 1] = 255;
            }
        }
        return out;
    }

    // Keeps the strike behind s_ alive after its container is deactivated.
    std::shared_ptr<const BitmapFamily> keep_;
    const BitmapStrike& s_;
    SInt16 num_, den_;
    bool synthbold_;
    std::array<std::optional<Glyph>, 256> glyphs_;
};

// An outline font at one size. Several strikes can share one FreeType face, so each has its own
// FT_Size and makes it current before drawing.
class FaceStrike final : public Strike {
public:
    FaceStrike(const Resolved& r, SInt16 size, SInt16 face) : r_(r), size_(size) {
        face_ = face;
        FT_Face f = r.file->face;
        // If no size object can be had, ftsize_ stays null and activate() sets the pixel size on
        // the shared face each time instead.
        if (FT_New_Size(f, &ftsize_) != 0) ftsize_ = nullptr;
        // Must come before the pixel size is set, or that would change the size object of
        // whichever strike used the face last.
        activate();
        FT_Set_Pixel_Sizes(f, 0, FT_UInt(size));
        // One pixel for every 16 of size and never less than one: 1 at size 12, 3 at size 48.
        // render() thickens by the same amount that the advances grow by.
        boldstrength_ = std::max(1, size / 16);

        const SInt32 upem = f->units_per_EM;
        int ascent = ceilunits(f->ascender, size, upem);
        // FreeType gives the descender as a negative number below the baseline, while QuickDraw's
        // descent is positive.
        int descent = ceilunits(-f->descender, size, upem);
        // What the line height leaves over after ascent and descent. With height 2500, ascender
        // 1900 and descender -500, 100 units remain, which at size 24 and 2048 units to the em is
        // 1 pixel.
        int leading = std::max(0, roundunits(SInt64(f->height) - f->ascender + f->descender, size, upem));
        int widmax = ceilunits(f->max_advance_width, size, upem);
        if (upem <= 0 || ascent + descent <= 0) {  // bitmap-only or broken font
            ascent = size * 3 / 4 + 1;
            descent = size / 4 + 1;
        }
        int extra = faceextra(face, r.synthbold, boldstrength_);
        if (face & (outline | shadow)) {
            ascent += 1;
            descent += (face & shadow) ? 2 : 1;
        }
        info_ = {pinned(ascent), pinned(descent), pinned(std::max(0, widmax + extra)), pinned(leading)};

        if (upem > 0) {
            // The font's position is negative below the baseline, so its sign is turned; at least
            // 1 keeps the line off the baseline itself.
            underlineoffset_ = pinned(std::max(1, roundunits(-SInt64(f->underline_position), size, upem)));
            underlinethickness_ = pinned(std::max(1, roundunits(f->underline_thickness, size, upem)));
        }
        // Starts the underline within the descent where there is room: with a descent of 3 the
        // offset is at most 2. It never goes below 1.
        underlineoffset_ = std::min<SInt16>(underlineoffset_, std::max<SInt16>(1, SInt16(info_.descent - 1)));

        for (int c = 0; c < 256; ++c) {
            // Looked up once here and used for both the advance and the drawing, so the two cannot
            // disagree about the glyph.
            gids_[size_t(c)] = glyphindex(UInt8(c));
            advances_[size_t(c)] = 0;
        }
        for (int c = 0; c < 256; ++c) {
            if (!visible(UInt8(c))) continue;
            FT_Fixed adv = 0;
            // Advances are taken unhinted, whatever the smoothing flag says, so text measures the
            // same whether it is drawn grey or in whole pixels. A glyph whose advance cannot be
            // read gets 0.
            if (FT_Get_Advance(f, gids_[size_t(c)], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &adv) != 0) adv = 0;
            // The advance is in 16.16 fixed point; adding half a pixel before the shift rounds to
            // nearest, so 6.5 becomes 7.
            int w = int((adv + 0x8000) >> 16);
            if (w > 0) w = std::max(0, w + extra);
            advances_[size_t(c)] = pinned(w);
        }
        advances_['\t'] = advances_[' '];
    }
    // Runs before r_ is destroyed, so a face activated from memory is still open when its size
    // object is released.
    ~FaceStrike() override {
        if (ftsize_) FT_Done_Size(ftsize_);
    }

    const Glyph& glyph(UInt8 c) override {
        const bool smooth = smoothtext();
        // Grey and whole-pixel glyphs are kept apart, so switching the text flags back and forth
        // never returns a glyph of the wrong kind and needs no clearing.
        std::optional<Glyph>& g = (smooth ? glyphs_ : wholeglyphs_)[c];
        if (!g) g = render(c, smooth);
        return *g;
    }

private:
    // Bytes that show a glyph: not the control characters (tab only moves).
    bool visible(UInt8 c) const { return r_.file->symbolic ? c >= 32 : (c >= 32 && c != 0x7F); }

    // For a character the font lacks FreeType returns index 0, the font's own missing glyph, and
    // that is what gets measured and drawn.
    FT_UInt glyphindex(UInt8 c) const {
        FT_Face f = r_.file->face;
        if (r_.file->symbolic) {
            // Microsoft symbol maps place their characters from 0xF000 up, so byte 0x41 is looked
            // up as 0xF041.
            if (f->charmap && f->charmap->encoding == FT_ENCODING_MS_SYMBOL) return FT_Get_Char_Index(f, 0xF000u | c);
            return FT_Get_Char_Index(f, c);
        }
        return FT_Get_Char_Index(f, MacRomanToUnicode(c));
    }

    void activate() {
        // Needed before each glyph is loaded, because another strike may have used the same face
        // at a different size since.
        if (ftsize_) FT_Activate_Size(ftsize_);
        else FT_Set_Pixel_Sizes(r_.file->face, 0, FT_UInt(size_));
    }

    // The glyph's coverage: grey at its edges when smooth, else each pixel
    // full or empty.
    Glyph render(UInt8 c, bool smooth) {
        // Any failure below returns this blank glyph, or one without coverage, and glyph() keeps
        // it, so a bad glyph is tried once for each kind.
        Glyph g;
        if (!visible(c) || c == ' ') return g;
        FT_Face f = r_.file->face;
        activate();
        // Hinting is chosen for the kind of drawing that follows. Embedded bitmaps are refused
        // because the changes below work on outlines only.
        if (FT_Load_Glyph(f, gids_[c], FT_LOAD_NO_BITMAP | (smooth ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO)) != 0)
            return g;
        FT_GlyphSlot slot = f->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (r_.synthitalic) {
                // Each point moves right by about 0.21 of its height above the baseline, so a
                // point 10 pixels up moves about 2 pixels.
                FT_Matrix shear = {0x10000, 0x366A, 0, 0x10000};  // about 12 degrees
                FT_Outline_Transform(&slot->outline, &shear);
            }
            // The strength is in 64ths of a pixel. Only the width grows, so the ascent and descent
            // computed for the strike still fit.
            if (r_.synthbold) FT_Outline_EmboldenXY(&slot->outline, boldstrength_ * 64, 0);
        }
        if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        const unsigned char mode = smooth ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
        // Catches glyphs without ink and bitmaps in another pixel format, which the copying below
        // could not read.
        if (bm.pixel_mode != mode || bm.width == 0 || bm.rows == 0) return g;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.coverage.resize(size_t(g.width) * size_t(g.height));
        for (int y = 0; y < g.height; ++y) {
            // Rows are stepped by the pitch, which may be wider than the glyph. A negative pitch
            // means the rows are stored bottom first, so they are taken from the other end; the
            // result is top row first either way.
            const UInt8* row = bm.pitch >= 0 ? bm.buffer + ptrdiff_t(y) * bm.pitch
                                             : bm.buffer + ptrdiff_t(g.height - 1 - y) * (-bm.pitch);
            UInt8* out = &g.coverage[size_t(y) * size_t(g.width)];
            if (smooth) {
                std::memcpy(out, row, size_t(g.width));
            } else {
                // One bit a pixel, the leftmost in each byte's high bit.
                for (int x = 0; x < g.width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        }
        return g;
    }

    // Holds its share in an activated face for as long as the strike lives.
    Resolved r_;
    SInt16 size_;
    FT_Size ftsize_ = nullptr;
    int boldstrength_ = 1;
    std::array<FT_UInt, 256> gids_{};
    std::array<std::optional<Glyph>, 256> glyphs_;       // smoothed
    std::array<std::optional<Glyph>, 256> wholeglyphs_;  // in whole pixels
};

// Finds a strike among the activated bitmap families, the latest container first. Null sends
// getstrike() on to the outline fonts.
std::shared_ptr<Strike> Library::bitmapstrike(const std::string& family, SInt16 size, SInt16 face) const {
    const std::string wanted = lower(family);
    const SInt16 style = SInt16(face & (bold | italic));
    for (auto a = activations_.rbegin(); a != activations_.rend(); ++a) {
        for (const auto& b : a->bitmaps) {
            if (lower(b->name) != wanted) continue;
            // The strike of the size and style, else of the size; other sizes from an
            // outline face of the family when there is one, else the nearest strike scaled.
            const BitmapFamily::Member* best = nullptr;
            auto better = [&](const BitmapFamily::Member& m) {
                if (!best) return true;
                // The size closest to the one wanted comes first and style only breaks ties. With
                // 12 plain, 12 bold and 18 plain, a request for 14 bold gets 12 bold: both 12s are
                // 2 away, and the style decides between them.
                const int d = std::abs(m.size - size), bd = std::abs(best->size - size);
                if (d != bd) return d < bd;
                return (m.style == style) > (best->style == style) || (best->style != style && m.style == 0);
            };
            for (const auto& m : b->members)
                if (better(m)) best = &m;
            if (!best) continue;
            // An outline drawn at the true size is preferred to a scaled bitmap, whatever style
            // that outline has.
            if (best->size != size && resolveactivated(family, false, false).file) return nullptr;
            const bool synthbold = (face & bold) && !(best->style & bold);
            return std::make_shared<BitmapFaceStrike>(b, best->strike, best->size, size, face, synthbold);
        }
    }
    return nullptr;
}

// Never returns null: a font that cannot be found or opened ends in an EmptyStrike, which is
// cached like any other.
std::shared_ptr<Strike> Library::getstrike(SInt16 font, SInt16 size, SInt16 face) {
    // Done before the key is made, so that size 0 and size 12 share one strike.
    size = effectivesize(size);
    // Keeps only the low seven bits, so other bits in the face do not make separate strikes.
    face = SInt16(face & 0x7F);
    const Family* family = registry().find(font);
    if (!family) family = registry().find(appfontid);
    SInt16 id = family ? family->id : appfontid;
    // Uses the number of the family actually found, so an unknown number, applFont and Geneva
    // itself all share one entry.
    Key key{id, size, face};
    auto it = strikes_.find(key);
    if (it != strikes_.end()) {
        // Moves the entry to the front without copying it; iterators stay valid through a splice,
        // so the map needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    std::shared_ptr<Strike> s;
    if (family) {
        // Fonts activated under the family's name draw it before any installed one.
        s = bitmapstrike(family->name, size, face);
        if (!s) {
            Resolved r = resolveactivated(family->name, (face & bold) != 0, (face & italic) != 0);
            if (!r.file) r = resolve(family->target, (face & bold) != 0, (face & italic) != 0);
            if (r.file) s = std::make_shared<FaceStrike>(r, size, face);
        }
    }
    if (!s) s = std::make_shared<EmptyStrike>(size, face);
    lru_.emplace_front(key, s);
    strikes_[key] = lru_.begin();
    if (lru_.size() > maxstrikes) {
        // The map entry goes first, since its key is read from the list entry that is removed
        // next.
        strikes_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return s;
}

// --- run rendering ---------------------------------------------------------

// Grows a mask by one pixel in every direction (3 x 3 maximum).
std::vector<UInt8> dilate(const std::vector<UInt8>& src, int w, int h) {
    // Two passes, along the rows and then down the columns, give the same result as looking at all
    // nine neighbours. Growth stops at the edge of the mask, so the caller must leave a margin
    // around the ink.
    std::vector<UInt8> rows(src.size()), out(src.size());
    for (int y = 0; y < h; ++y) {
        const UInt8* s = &src[size_t(y) * size_t(w)];
        UInt8* d = &rows[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            UInt8 m = s[x];
            if (x > 0) m = std::max(m, s[x - 1]);
            if (x + 1 < w) m = std::max(m, s[x + 1]);
            d[x] = m;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            UInt8 m = rows[size_t(y) * size_t(w) + size_t(x)];
            if (y > 0) m = std::max(m, rows[size_t(y - 1) * size_t(w) + size_t(x)]);
            if (y + 1 < h) m = std::max(m, rows[size_t(y + 1) * size_t(w) + size_t(x)]);
            out[size_t(y) * size_t(w) + size_t(x)] = m;
        }
    }
    return out;
}

} // namespace

namespace {
// Starts at 1 while recentgeneration starts at 0, so the first request for a strike always takes
// the filling path.
std::uint64_t facechanges = 1;
} // namespace

std::uint64_t generation() { return facechanges; }

void settestmode(bool on) {
    // Counts even when the mode stays the same; that costs callers a fresh measurement but never
    // leaves them with a stale one.
    ++facechanges;
    // Recorded before library() is called, because the first call creates the library and reads
    // this choice.
    testmodeoverride = on;
    library().settest(on);
}

bool testmode() { return library().test(); }

std::vector<std::string> familynames() {
    std::vector<std::string> names;
    // In order of family number, as the registry sorts them, not by name.
    for (const Family& f : library().registry().all()) names.push_back(f.name);
    return names;
}

// Size 0 asks for the default of 12; anything else is brought within 1 to maxsize, so -5 gives 1.
SInt16 effectivesize(SInt16 size) {
    if (size == 0) return 12;
    return std::clamp<SInt16>(size, 1, maxsize);
}

std::vector<std::string> activate(const std::string& container, std::vector<std::vector<UInt8>> faces,
                                  std::vector<BitmapFamily> bitmaps) {
    // Moves whether or not a font turns out usable, so the recent slots may be refilled without
    // need, but none can outlive a change.
    ++facechanges;
    return library().activate(container, std::move(faces), std::move(bitmaps));
}

bool deactivate(const std::string& container) {
    ++facechanges;
    return library().deactivate(container);
}

namespace {

// The strikes asked for last, in a few slots picked by family, size and
// face: text measured run by run in a handful of styles finds each strike
// with one compare, without the library's map and list. Emptied when the
// fonts generation moves (faces activated or deactivated, test mode set).
struct RecentStrike {
    // The raw values asked for, before size 0 or an unknown family is replaced, so such requests
    // may take slots of their own while sharing the library's strike.
    std::uint64_t key = 0;  // family, size and face (0: empty)
    std::shared_ptr<Strike> strike;
};
// The generation all slots were filled under; one number serves for all of them, because they are
// emptied together.
std::uint64_t recentgeneration = 0;

// Set up before anything runs and never torn down, as the library is not:
// no strike is released at exit.
union RecentStrikes {
    std::array<RecentStrike, 16> slots;
    constexpr RecentStrikes() : slots{} {}
    // A union does not destroy its members by itself, so with this empty body the shared pointers
    // in the slots are left alone at exit.
    ~RecentStrikes() {}
};
constinit RecentStrikes recent;

// One word for a family, size and face; never 0.
constexpr std::uint64_t strikekey(SInt16 font, SInt16 size, SInt16 face) {
    // Sixteen bits each for family, size and face, with bit 48 always set so that no request looks
    // like an empty slot. The casts through UInt16 keep a negative number from spreading its sign
    // over the other fields.
    return std::uint64_t(UInt16(font)) | std::uint64_t(UInt16(size)) << 16 | std::uint64_t(UInt16(face)) << 32 |
           std::uint64_t(1) << 48;
}

// The slot's strike made anew, all slots emptied first when the fonts
// generation moved since they were filled.
[[gnu::noinline]] const std::shared_ptr<Strike>& fillrecent(RecentStrike& r, std::uint64_t key, SInt16 font,
                                                            SInt16 size, SInt16 face) {
    // Every slot is emptied, not just this one: they share one generation number, and updating it
    // with old strikes left in place would make those look current. r stays valid, as the array is
    // only overwritten.
    if (recentgeneration != facechanges) {
        recent.slots.fill(RecentStrike{});
        recentgeneration = facechanges;
    }
    // Replaces whatever other style held the slot; that strike is freed unless the library or a
    // caller still shares it.
    r.strike = library().getstrike(font, size, face);
    r.key = key;
    return r.strike;
}

const std::shared_ptr<Strike>& recentstrike(SInt16 font, SInt16 size, SInt16 face) {
    const std::uint64_t key = strikekey(font, size, face);
    // Faces of one family and size take neighbouring slots.
    const unsigned slot = (unsigned(UInt16(font)) * 31u + unsigned(UInt16(size)) * 7u + unsigned(UInt16(face))) % 16u;
    RecentStrike& r = recent.slots[slot];
    // The key alone is not enough, since the same family, size and face may be drawn by another
    // font after a change.
    if (r.key == key && recentgeneration == facechanges) return r.strike;
    return fillrecent(r, key, font, size, face);
}

} // namespace

// Returns a share of its own, so this strike stays usable after the slot is refilled or the fonts
// change.
std::shared_ptr<Strike> strike(SInt16 font, SInt16 size, SInt16 face) {
    return recentstrike(font, size, face);
}

const Strike& measuringstrike(SInt16 font, SInt16 size, SInt16 face) {
    // No share is taken, which saves the counting; the slot alone is sure to keep the strike
    // alive, and a later request may refill it.
    return *recentstrike(font, size, face);
}

// A face activated from memory has no file, so the path is empty for it although the two flags are
// still set. With no font at all, the path is empty and both flags are false.
std::string facepath(SInt16 font, SInt16 face, bool* synthbold, bool* synthitalic) {
    const Resolved r = library().resolvefamily(font, face);
    if (synthbold) *synthbold = r.file && r.synthbold;
    if (synthitalic) *synthitalic = r.file && r.synthitalic;
    return r.file ? r.file->path : std::string();
}

// Works in two passes over the text: the first finds the extent of all ink so that the mask can be
// sized once, the second draws into it. Both use the same rounded pen positions, which keeps the
// second inside the mask.
void rendertext(Strike& s, std::span<const UInt8> text, Fixed slop, RunMask& out) {
    const size_t n = text.size();
    // One more place than there are characters: the last is the pen position after the text, from
    // which the run's advance is taken.
    std::vector<Fixed> locs(n + 1);
    textlayout::charlocations(s.advances(), text, slop, {}, locs);
    const FontInfo& info = s.info();
    const SInt32 advance = textlayout::roundfixed(locs[n]);
    const SInt16 face = s.face();
    // The styles below grow the ink, and dilate() cannot reach past the mask, so the room has to
    // be there beforehand.
    const int margin = (face & shadow) ? 2 : (face & outline) ? 1 : 0;

    // Extent of the line box and of all ink, relative to the pen.
    int minx = 0, maxx = std::max(0, advance), top = info.ascent, bottom = info.descent;
    // The underline may lie below the font's descent; without this its rows would fall outside the
    // mask.
    if (face & underline) bottom = std::max(bottom, s.underlineoffset() + s.underlinethickness());
    for (size_t i = 0; i < n; ++i) {
        const Glyph& g = s.glyph(text[i]);
        if (g.coverage.empty()) continue;
        int x = textlayout::roundfixed(locs[i]) + g.left;
        minx = std::min(minx, x);
        maxx = std::max(maxx, x + g.width);
        top = std::max(top, g.top);
        // The part below the baseline: a glyph 10 rows high with its top 7 above the baseline
        // reaches 3 below.
        bottom = std::max(bottom, g.height - g.top);
    }
    minx -= margin;
    maxx += margin;
    top += margin;
    bottom += margin;

    // Never above 0, as minx starts at the pen, so glyphs that hang out to the left move the
    // mask's edge and not the text.
    out.left = minx;
    out.top = top;
    out.width = std::max(0, maxx - minx);
    out.height = std::max(0, top + bottom);
    out.advance = advance;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    // An empty mask has no first element to point at, so the drawing below must not be reached.
    if (out.coverage.empty()) return;
    const int w = out.width;

    for (size_t i = 0; i < n; ++i) {
        const Glyph& g = s.glyph(text[i]);
        if (g.coverage.empty()) continue;
        int x0 = textlayout::roundfixed(locs[i]) + g.left - minx;
        int y0 = top - g.top;
        for (int y = 0; y < g.height; ++y) {
            const UInt8* src = &g.coverage[size_t(y) * size_t(g.width)];
            UInt8* dst = &out.coverage[size_t(y0 + y) * size_t(w) + size_t(x0)];
            // Takes the stronger value where glyphs overlap, so adding up cannot overflow a byte
            // and a faint edge cannot erase ink already there.
            for (int x = 0; x < g.width; ++x) dst[x] = std::max(dst[x], src[x]);
        }
    }
    if ((face & underline) && advance > 0) {
        for (int t = 0; t < s.underlinethickness(); ++t) {
            // Column -minx is the pen's start, so the line runs from there across the advance and
            // not under ink that overhangs it. Being drawn before the next step, it is outlined or
            // shadowed along with the letters.
            UInt8* row = &out.coverage[size_t(top + s.underlineoffset() + t) * size_t(w) + size_t(-minx)];
            std::memset(row, 255, size_t(advance));
        }
    }
    if (face & (outline | shadow)) {
        std::vector<UInt8> grown = dilate(out.coverage, w, out.height);
        if (face & shadow) {
            std::vector<UInt8> cast = dilate(grown, w, out.height);
            // The shadow falls one pixel right and down of the outline.
            for (int y = out.height - 1; y >= 1; --y)
                for (int x = w - 1; x >= 1; --x) {
                    UInt8 v = cast[size_t(y - 1) * size_t(w) + size_t(x - 1)];
                    UInt8& d = grown[size_t(y) * size_t(w) + size_t(x)];
                    d = std::max(d, v);
                }
        }
        // Taking the original ink away from the grown shape leaves the letters hollow: a full
        // pixel gives 255 - 255 = 0, while an empty one beside it keeps 255. A grey 100 next to
        // full ink becomes 155.
        for (size_t i = 0; i < grown.size(); ++i)
            out.coverage[i] = UInt8(std::max(0, int(grown[i]) - int(out.coverage[i])));
    }
}

} // namespace fonts

// --- families ---------------------------------------------------------------

using fonts::library;

// Answers 0 for an unknown name, which is also Chicago's number, so a caller cannot tell the two
// apart by the number alone.
void GetFNum(ConstStr255Param name, SInt16* familyID) {
    if (!familyID) return;
    *familyID = 0;
    if (!name) return;
    // A Pascal string: its first byte is the length and the text follows without a closing zero.
    std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    if (const fonts::Family* f = library().registry().find(text)) *familyID = f->id;
}

namespace {

// The PostScript and full names of the installed faces (lower-cased) and the
// family of each; made on first use, again when test mode changes.
struct FaceNames {
    // The mode the tables were made in, compared at each use to see whether they still apply.
    bool test = false;
    std::unordered_map<std::string, std::string> postscript, full;
};

const FaceNames& facenames() {
    static std::optional<FaceNames> names;
    const bool test = library().test();
    if (names && names->test == test) return *names;
    // Drops the old tables before the new ones are filled, so names from one mode never mix with
    // those of the other.
    names.emplace();
    names->test = test;
    // Without fontconfig the tables stay empty and are kept that way, so face names are simply not
    // found.
    if (!vellazy::available(vellazy::library::fontconfig)) return *names;
    const auto add = [&](FcPattern* face, const std::string& family) {
        FcChar8* value = nullptr;
        // A face can carry several names, for instance in different languages, so each index is
        // read until there is none. emplace keeps the first family that claimed a name.
        for (int i = 0; FcPatternGetString(face, FC_POSTSCRIPT_NAME, i, &value) == FcResultMatch; ++i)
            if (value) names->postscript.emplace(fonts::lower(reinterpret_cast<const char*>(value)), family);
        for (int i = 0; FcPatternGetString(face, FC_FULLNAME, i, &value) == FcResultMatch; ++i)
            if (value) names->full.emplace(fonts::lower(reinterpret_cast<const char*>(value)), family);
    };
    if (test) {
        // Only the fixed files, whatever else is installed.
        for (const fonts::FixedFamily& f : fonts::fixedfamilies)
            for (const char* file : f.files) {
                int count = 0;
                FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file), 0, nullptr, &count);
                if (!face) continue;
                add(face, f.family);
                FcPatternDestroy(face);
            }
        return *names;
    }
    // Asks fontconfig directly and not through the kept answers, so the first lookup of a face
    // name in a run bears the cost of starting it.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FULLNAME, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // The first family name is the one the registry lists installed fonts under, so
            // FamilyOfFaceName() can find the family by it.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                add(set->fonts[i], reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return *names;
}

} // namespace

// PostScript names are tried before full names, without regard to case. A hit counts only if the
// registry knows the family; otherwise the next table is tried, and 0 means neither helped.
SInt16 FamilyOfFaceName(ConstStr255Param name) {
    if (!name || !name[0]) return 0;
    const std::string text = fonts::lower(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
    const FaceNames& names = facenames();
    for (const auto* table : {&names.postscript, &names.full}) {
        const auto it = table->find(text);
        if (it == table->end()) continue;
        if (const fonts::Family* f = library().registry().find(it->second)) return f->id;
    }
    return 0;
}

void GetFontName(SInt16 familyID, Str255 name) {
    if (!name) return;
    // Cleared first, so an unknown number gives an empty string rather than whatever the buffer
    // held.
    name[0] = 0;
    const fonts::Family* f = library().registry().find(familyID);
    if (!f) return;
    // A length byte holds at most 255, so a longer name would be cut there.
    size_t n = std::min<size_t>(f->name.size(), 255);
    name[0] = UInt8(n);
    std::memcpy(name + 1, f->name.data(), n);
}

Boolean RealFont(SInt16 fontNum, SInt16 size) {
    // Any size from 0 up counts as real for a known family, because strikes are scaled to whatever
    // size is asked for.
    return size >= 0 && library().registry().find(fontNum) != nullptr;
}

SInt16 GetAppFont() { return fonts::appfontid; }
SInt16 GetSysFont() { return systemFont; }
// The same 12 that effectivesize() puts in place of size 0; the two must agree.
SInt16 GetDefFontSize() { return 12; }
ScriptCode FontToScript(SInt16) { return smRoman; }

// Copies the metrics out at once, since the measuring strike behind them is only borrowed.
OSErr FetchFontInfo(SInt16 fontID, SInt16 fontSize, SInt16 fontStyle, FontInfo* info) {
    if (!info) return paramErr;
    *info = fonts::measuringstrike(fontID, fontSize, fontStyle).info();
    return noErr;
}

UInt32 QDSwapTextFlags(UInt32 newFlags) {
    const UInt32 old = fonts::textflags;
    // With kQDDontChangeFlags the call only reads the current flags. The generation need not move
    // on a change: advances and metrics do not depend on the flags, and strikes keep glyphs of
    // both kinds.
    if (newFlags != kQDDontChangeFlags) fonts::textflags = newFlags;
    return old;
}
