// Global properties: the player-wide settings held in mainglobals. The flags
// and numbers that are only stored are read and set from their rows
// (properties/propertyrows.h); here are the acts that follow some of them,
// and the structured values (delimiters, serial settings, ignored keys, dock
// menu).
#include "properties/globals.h"
#include "properties/actingglobals.h"
#include "properties/backdrop.h"
#include "script/operands.h"

#include "clipboard/dragflavors.h"
#include "commands/mediacommands.h"
#include "commands/putting.h"
#include "externals/processes.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/cfprefs.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "platform/textutils.h"
#include "properties/heldref.h"
#include "properties/locations.h"
#include "properties/properties.h"
#include "properties/propertyrows.h"
#include "properties/valuewords.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/objtext.h"
#include "script/tokenizer.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr DescType folderdesctype = FOUR_CHAR_CODE("fss ");
// The editor application reads and writes the name under this key too.
constexpr const char* editorkey = "Runtime Editor Name";
// Players before kept it under this key: moved to the one above the first
// time the name is read or set, unless that one already holds a name.
constexpr const char* oldeditorkey = "editorName";

void moveoldeditorname() {
    const auto old = prefs::get(kVelmoraPreferencesDomain, oldeditorkey);
    if (!old) return;
    if (old->kind == prefs::Value::string && !prefs::get(kVelmoraPreferencesDomain, editorkey))
        prefs::set(kVelmoraPreferencesDomain, editorkey, old);
    prefs::set(kVelmoraPreferencesDomain, oldeditorkey, std::nullopt);
    (void)prefs::synchronize(kVelmoraPreferencesDomain);  // unwritten, the move is made again next run
}

// The authoring editor's name: the player's preference (kept in UTF-8),
// else the application's string 128, else empty.
std::string geteditorname() {
    moveoldeditorname();
    if (auto v = prefs::get(kVelmoraPreferencesDomain, editorkey); v && v->kind == prefs::Value::string) {
        std::string name;
        (void)Utf8ToMacRoman(v->bytes, name, '?');  // a character Mac Roman lacks is a "?"
        return name.substr(0, 255);
    }
    if (Handle h = GetString(128)) {
        const UInt8* p = derefread(h);
        return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    return {};
}

void seteditorname(const std::string& name) {
    moveoldeditorname();
    prefs::Value v;
    v.kind = prefs::Value::string;
    v.bytes = MacRomanToUtf8(name.substr(0, 255));
    prefs::set(kVelmoraPreferencesDomain, editorkey, v);
    (void)prefs::synchronize(kVelmoraPreferencesDomain);  // unwritten, the name holds for this run
}

void releasefolder() {
    AEDesc& d = mainglobals.defaultfolder;
    if (d.dataHandle) DisposeHandle(d.dataHandle);
    d = AEDesc{};
}

// The default folder as an HFS path ending with a colon; "none" without one.
SInt16 defaultfolderval(fred* value) {
    AEDesc& d = mainglobals.defaultfolder;
    if (!d.dataHandle) return textonewfred("none", value);
    if (d.descriptorType != folderdesctype || GetHandleSize(d.dataHandle) != Size(sizeof(FSSpec))) {
        releasefolder();
        return textonewfred("none", value);
    }
    const FSSpec spec = loadrec<FSSpec>(derefread(d.dataHandle));
    FSRef ref{};
    Handle path{};
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakeHFSPath(&ref, &path) != noErr || !path) return errfilesystem;
    const SInt16 err = handtonewfred(path, value);
    DisposeHandle(path);
    return err;
}

SInt16 setdefaultfolder(atom* tokens, fred* value) {
    if (tokens[0].token == tkempty || tokens[0].token == tknone) {
        releasefolder();
        return 0;
    }
    Handle path{};
    if (SInt16 err = fredtonewh(value, &path)) return err;
    HandleGuard held(path);
    if (GetHandleSize(path) == 0) {
        releasefolder();
        return 0;
    }
    UInt32 dirid = 0;
    SInt16 vref = 0;
    if (!dirthere(path, &dirid, &vref)) {
        // Short of memory the result keeps its earlier text.
        if (mainglobals.result) (void)stringtohand(resultstr(resultnotfolder), mainglobals.result);
        return 0;
    }
    FSSpec spec{};
    spec.vRefNum = vref;
    spec.parID = SInt32(dirid);
    Handle data{};
    if (PtrToHand(&spec, &data, sizeof spec) != noErr) return errnomemory;
    releasefolder();
    mainglobals.defaultfolder = AEDesc{folderdesctype, data};
    return 0;
}

SInt16 soundvolumeval(fred* value) {
    UInt32 level = 0;
    (void)GetDefaultOutputVolume(&level);  // the default volume stays without a device
    const UInt16 low = UInt16(level & 0xFFFF), high = UInt16(level >> 16);
    if (low == high) return longtonewfred(low, value);
    const std::string s = std::to_string(low) + "," + std::to_string(high);
    return charstonewfred(s.data(), UInt32(s.size()), value);
}

// A pair a,b: a the high half, b the low; one number: both halves.
SInt16 setsoundvolume(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt32 a = 0, b = 0, used = 0;
    if (getloc(h, tokens, text, vars, &used, &a, &b) == 0 && tokens[used].token == tkendofline) {
        a = std::clamp<SInt32>(a, 0, 256);
        b = std::clamp<SInt32>(b, 0, 256);
        (void)SetDefaultOutputVolume(UInt32(a) << 16 | UInt32(b));  // the level is always kept
        return 0;
    }
    fred value{};
    if (SInt16 err = expression(h, tokens, text, vars, &used, &value)) return err;
    SInt32 n = 0;
    const SInt16 err = fredtolong(&value, &n);
    disposfred(&value);
    if (err) return err;
    if (tokens[used].token != tkendofline) return errextrawords;
    n = std::clamp<SInt32>(n, 0, 256);
    (void)SetDefaultOutputVolume(UInt32(n) << 16 | UInt32(n));  // the level is always kept
    return 0;
}

// The userModify setting: read by nothing else in the player yet.
SInt16 usermodify = 0;

SInt16 settingword(int n) {
    if (!mainglobals.stat || GetHandleSize(mainglobals.stat) < Size(sizeof(statrec))) return kStatDefaults.word[n];
    return loadrec<statrec>(derefread(mainglobals.stat)).word[n];
}

bool restricted() { return mainglobals.curwind.plugin != 0; }

SInt16 flagvalue(SInt32 flag, fred* value) { return booltonewfred(flag ? 1 : 0, value); }

SInt16 textvalue(const std::string& s, fred* value) {
    return charstonewfred(s.data(), UInt32(s.size()), value);
}

// A text setting reads as its first 255 characters less trailing NULs,
// whatever length it keeps for its own use.
SInt16 handvalue(Handle h, fred* value) {
    Str255 s;
    (void)handtostring(h, s);
    return stringtonewfred(s, value);
}

SInt16 delimvalue(UInt16 d, fred* value) {
    UInt8 c[2] = {UInt8(d & 0xFF), UInt8(d >> 8)};
    const UInt32 n = settingword(statIntlText) && c[1] ? 2 : 1;
    return charstonewfred(c, n, value);
}

// The serial settings table: code and word, by rows.
struct serialrow {
    SInt16 code;
    const char* word;
};
constexpr serialrow serial[] = {
    {1, "stop10"}, {2, "stop15"}, {3, "stop20"},
    {0, "none"}, {1, "odd"}, {2, "none"}, {3, "even"},
    {0, "5"}, {1, "7"}, {2, "6"}, {3, "8"},
    {380, "300"}, {189, "600"}, {94, "1200"}, {62, "1800"}, {46, "2400"}, {30, "3600"}, {22, "4800"},
    {14, "7200"}, {10, "9600"}, {4, "19200"}, {2, "28800"}, {1, "38400"}, {0, "57600"},
    {1, "true"}, {0, "false"},
    {1, "printer"}, {0, "modem"},
};
struct sercontrolrow {
    int first, last, shift;
    UInt32 mask;
};
constexpr sercontrolrow sercontrol[] = {
    {11, 23, 0, 0x3FF}, {7, 10, 10, 0xC00}, {3, 6, 12, 0x3000},
    {0, 2, 14, 0xC000}, {24, 25, 16, 0x10000}, {26, 27, 17, 0x20000},
};

// The code of the first row in first..last whose word begins with the n
// characters given, case aside ("96" is 9600, "ev" even); -1 for none.
SInt16 getservalue(const UInt8* s, SInt32 n, int first, int last) {
    for (int r = first; r <= last; ++r) {
        const auto* word = reinterpret_cast<const UInt8*>(serial[r].word);
        if (n <= SInt32(std::strlen(serial[r].word)) && equalchars(s, word, n)) return serial[r].code;
    }
    return -1;
}

std::string serialtext(UInt32 bits) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        const sercontrolrow& c = sercontrol[i];
        const SInt16 code = SInt16((bits & c.mask) >> c.shift);
        if (i) out += ',';
        for (int r = c.first; r <= c.last; ++r)
            if (serial[r].code == code) {
                out += serial[r].word;
                break;
            }
    }
    return out;
}

SInt32 clamp(SInt32 n, SInt32 lo, SInt32 hi) { return std::min(std::max(n, lo), hi); }

// What a stored setting does besides being stored.
void afterset(UInt16 token) {
    mainglobalsrec& g = mainglobals;
    switch (token) {
    case tkwysiwygfontmenu:
        // The font menu shows its faces, or stops, at once.
        WysiwygFontMenu(g.wysiwygfontmenu);
        buildmenubar();
        drawmenubar();
        break;
    case tkidleticks: g.nextidle = TickCount() + g.idleticks; break;
    default: break;
    }
}

// Sets a delimiter field from a value.
SInt16 getchardel(fred* value, UInt16* field, UInt8 level::*copy) {
    SInt16 err = 0;
    if (value->format == fredlong) {
        *field = UInt16(value->integer & 0xFFFF);
    } else if (value->format == freddouble && value->dbl == SInt32(value->dbl)) {
        // A number written in the script is held as a real: a whole one is a character code.
        *field = UInt16(SInt32(value->dbl) & 0xFFFF);
    } else if (value->format == freddouble || value->format == fredbool || value->format == fredfool) {
        err = errsyntax;
    } else {
        Handle text{};
        err = fredtonewh(value, &text);
        if (!err) {
            const Size n = GetHandleSize(text);
            const UInt8* p = derefread(text);
            if (n == 0) err = errsyntax;
            else if (settingword(statIntlText)) {
                if (n == 1) *field = p[0];
                else if (n == 2) *field = UInt16(p[0] | (p[1] << 8));
                else err = errsyntax;
            } else {
                *field = p[0];
            }
            DisposeHandle(text);
        }
    }
    if (mainglobals.localdelims)
        if (level* l = toplevel()) l->*copy = UInt8(*field & 0xFF);
    return err;
}

// The serialControl items from the atoms into the bits: an empty item leaves
// its field, a word of the item's rows replaces it, another word leaves it.
// After an item comes a comma or the end (after the fifth any one atom).
[[nodiscard]] SInt16 serialitems(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt32* bits) {
    SInt32 at = 0;
    for (int i = 0; i < 6; ++i) {
        if (atend(tokens[at].token)) break;
        if (tokens[at].token != tkcomma) {
            fred item{};
            SInt32 used = 0;
            if (SInt16 err = expression(h, tokens + at, text, vars, &used, &item)) return err;
            at += used;
            Str255 s;
            fredtostring(&item, s);
            disposfred(&item);
            const sercontrolrow& c = sercontrol[i];
            const SInt16 code = getservalue(s + 1, s[0], c.first, c.last);
            if (code >= 0) *bits = (*bits & ~c.mask) | ((UInt32(code) << c.shift) & c.mask);
        }
        if (atend(tokens[at].token)) break;
        if (i != 4 && tokens[at].token != tkcomma) return errnocomma;
        ++at;
    }
    return 0;
}

// serialControl: the items written in the statement, or, when one expression
// is all of it, the items its text holds.
SInt16 setserial(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    UInt32 bits = mainglobals.serialcontrol;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens, text, vars, &used, &value)) return err;
    if (!atend(tokens[used].token)) {
        disposfred(&value);
        if (SInt16 err = serialitems(h, tokens, text, vars, &bits)) return err;
    } else {
        Handle t{};
        SInt16 err = fredtonewh(&value, &t);
        disposfred(&value);
        if (err) return err;
        HandleGuard textguard(t);
        Handle atoms{};
        if ((err = tokenize(t, &atoms))) return err;
        HandleGuard atomguard(atoms);
        if ((err = serialitems(h, derefas<atom>(atoms), derefread(t), vars, &bits))) return err;
    }
    mainglobals.serialcontrol = bits;
    return 0;
}

// ignoredKeys: the comma-separated values joined into one text, whose items
// are evaluated as whole numbers of 0 to 255, one key code each. The codes
// read before an item that fails are kept.
SInt16 setignoredkeys(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    auto release = [] {
        if (mainglobals.ignoredkeys) DisposeHandle(mainglobals.ignoredkeys);
        mainglobals.ignoredkeys = Handle();
    };
    if (tokens[0].token == tkempty || tokens[0].token == tknone) {
        release();
        return 0;
    }
    Handle joined{};
    SInt32 used = 0;
    if (SInt16 err = listonewh(h, tokens, text, vars, &used, &joined)) return err;
    HandleGuard textguard(joined);
    if (!atend(tokens[used].token)) return errextrawords;
    std::string bytes;
    SInt16 err = 0;
    if (GetHandleSize(joined) > 0) {
        Handle atoms{};
        if ((err = tokenize(joined, &atoms))) return err;
        HandleGuard atomguard(atoms);
        atom* items = derefas<atom>(atoms);
        SInt32 at = 0;
        while (!atend(items[at].token)) {
            fred item{};
            if ((err = expression(h, items + at, derefread(joined), vars, &used, &item))) break;
            at += used;
            SInt32 n = 0;
            err = fredtolong(&item, &n);
            disposfred(&item);
            if (err) break;
            // A key code is a byte: a number past either end is no key.
            if (n < 0 || n > 255) {
                err = errsyntax;
                break;
            }
            bytes += char(n);
            if (atend(items[at].token)) break;
            if (items[at].token != tkcomma) {
                err = errsyntax;
                break;
            }
            ++at;
        }
    }
    release();
    if (!bytes.empty()) {
        Handle h2{};
        if (PtrToHand(bytes.data(), &h2, Size(bytes.size())) != noErr) return errnomemory;
        mainglobals.ignoredkeys = h2;
    }
    return err;
}

} // namespace

SInt16 lowglobal(SInt16 token, fred* value) {
    const UInt16 t = UInt16(token);
    if (const props::globalrow* r = props::globalrowof(t)) {
        if (props::refusesget(*r) && restricted()) return errrestrictedproperty;
        return props::globalrowvalue(*r, value);
    }
    if (SInt16 status = 0; actingglobal(t, value, &status)) return status;
    mainglobalsrec& g = mainglobals;
    switch (t) {
    case tklinesize: return longtonewfred((SInt32(g.penwidth) + SInt32(g.penheight)) / 2, value);
    case tkhelpballoons: return flagvalue(0, value);
    case tkusermodify: return flagvalue(usermodify, value);
    case tkforeground: return flagvalue(g.suspended == 0, value);
    case tklanguage: return textonewfred("English", value);
    case tktracertextsize: return longtonewfred(clamp(settingword(statWord15), 9, 16), value);
    case tknumberformat:
    case tkfiletype:
    case tkprintlabel:
    case tkdragobject: {
        Handle h = t == tknumberformat ? g.numberformat
                   : t == tkfiletype   ? g.filetype
                   : t == tkprintlabel ? g.printlabel
                                       : g.dragobject;
        return handvalue(h, value);
    }
    case tkitemdel: return delimvalue(g.itemdel, value);
    case tklinedel: return delimvalue(g.linedel, value);
    case tkworddel: return delimvalue(g.worddel, value);
    case tkserialcontrol:
        if (restricted()) return errrestrictedproperty;
        return textvalue(serialtext(g.serialcontrol), value);
    case tkignoredkeys: {
        std::string s;
        if (g.ignoredkeys) {
            const UInt8* p = derefread(g.ignoredkeys);
            for (Size i = 0; i < GetHandleSize(g.ignoredkeys); ++i) {
                if (i) s += ',';
                s += std::to_string(p[i]);
            }
        }
        return textvalue(s, value);
    }
    case tkdockmenu: {
        // "menu ID n of " and the dock menu's project, which may be none.
        std::string s = "menu ID " + std::to_string(g.dockline.project ? g.dockline.idnum : 0) + " of ";
        if (!g.dockline.project) return textvalue(s, value);
        HandleGuard name(NewHandle(0));
        if (!name.get()) return errnomemory;
        buildfilename(g.dockline.project, namelong, name.get());
        s.append(reinterpret_cast<const char*>(derefread(name.get())), std::size_t(GetHandleSize(name.get())));
        return textvalue(s, value);
    }
    case tkplugin: return flagvalue(g.curwind.plugin, value);
    case tkbackdrop: return restricted() ? errrestrictedproperty : props::backdropvalue(value);
    case tktransitionloc: {
        if (restricted()) return errrestrictedproperty;
        const std::string s = std::to_string(g.tranloch) + "," + std::to_string(g.tranlocv);
        return textvalue(s, value);
    }
    case tktextsize: return longtonewfred(g.textsize, value);
    case tktextheight: return g.textheight == -1 ? textonewfred("auto", value) : longtonewfred(g.textheight, value);
    case tktextstyle: {
        Str255 s;
        stylelist(UInt16(g.textstyle), s);
        return stringtonewfred(s, value);
    }
    case tktextalign: {
        static const char* const words[] = {"left", "right", "default", "center", "full"};
        const SInt16 a = g.textalign;
        return textonewfred(a >= -2 && a <= 2 ? words[a + 2] : "default", value);
    }
    case tktextfont: {
        Str255 s;
        GetFontName(g.textfont, s);
        return stringtonewfred(s, value);
    }
    case tkaudiovolume: return restricted() ? errrestrictedproperty : errunavailable;
    case tkbackcolor: return errnorename;
    case tkaddress: {
        Str255 s;
        getaddress(s);
        return stringtonewfred(s, value);
    }
    case tkdefaultfolder: return defaultfolderval(value);
    case tkdragflavors: {
        Handle flavors = ListDragFlavors(g.curdrag);
        if (!flavors) return errnomemory;
        const SInt16 err = handtonewfred(flavors, value);
        DisposeHandle(flavors);
        return err;
    }
    case tkeditorname: return textvalue(settingword(statStandalone) ? std::string() : geteditorname(), value);
    case tksoundvolume: return soundvolumeval(value);
    case tkcursor:
    case tkdefaultcursor: return errsetonly;
    default: return errnoproperty;
    }
}

namespace props {

SInt16 propglobal(hier*, atom* tokens, const UInt8*, Handle, SInt32* count, fred* value) {
    *count = 2;
    if (tokens[0].token != tkthe) return errneedthe;
    return lowglobal(SInt16(tokens[1].token), value);
}

SInt16 setglobal(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    ++at;
    if (tokens[at].token != tkto) return errnoto;
    ++at;
    mainglobalsrec& g = mainglobals;
    const globalrow* row = globalrowof(word);
    if (row && refusesset(*row) && restricted()) return errrestrictedproperty;
    if (!row || row->set == setting::own)
        if (SInt16 status = 0; setactingglobal(h, tokens, text, vars, at, word, &status)) return status;
    // The words that read their own atoms.
    switch (word) {
    case tkserialcontrol:
        if (restricted()) return errrestrictedproperty;
        return setserial(h, tokens + at, text, vars);
    case tkignoredkeys: return setignoredkeys(h, tokens + at, text, vars);
    case tkbackdrop:
        if (restricted()) return errrestrictedproperty;
        return setbackdrop(h, tokens + at, text, vars);
    case tkdockmenu: return setdockmenu(h, tokens + at, text, vars);
    case tkprintrange: {
        // Two numbers written in the statement, or one value that holds
        // them; the word "all" stands for 0,0, every page.
        fred list{};
        SInt32 used = 0;
        if (tokens[at].token == tkall) {
            used = 1;
            if (SInt16 err = textonewfred("0,0", &list)) return err;
        } else if (SInt16 err = listonewfred(h, tokens + at, text, vars, &used, &list)) {
            return err;
        }
        if (tokens[at + used].token != tkendofline) {
            disposfred(&list);
            return errextrawords;
        }
        const SInt16 err = setprinting(SInt16(word), &list);
        disposfred(&list);
        return err;
    }
    case tkaudiovolume: return restricted() ? errrestrictedproperty : errunavailable;
    case tkbackcolor: return errnorename;
    case tksoundvolume: return setsoundvolume(h, tokens + at, text, vars);
    case tktransitionloc: {
        // A pair: the numbers read back in the order they were written.
        if (restricted()) return errrestrictedproperty;
        SInt32 a = 0, b = 0, used = 0;
        if (SInt16 err = getloc(h, tokens + at, text, vars, &used, &a, &b)) return err;
        if (tokens[at + used].token != tkendofline) return errextrawords;
        g.tranloch = SInt16(a);
        g.tranlocv = SInt16(b);
        return 0;
    }
    default: break;
    }
    heldvalue held;
    fred& value = held.value;
    if (SInt16 err = setvalue(h, tokens, text, vars, at, &value)) return err;
    if (row) {
        if (row->set == setting::ignored) return 0;
        if (row->set == setting::cantset) return errcantset;
        if (SInt16 err = setglobalrow(*row, &value)) return err;
        if (row->set == setting::acts) afterset(word);
        return 0;
    }
    switch (word) {
    case tklinesize: {
        SInt32 n = 0;
        if (SInt16 err = fredtolong(&value, &n)) return err;
        g.penwidth = g.penheight = SInt16(clamp(n, 0, 1000));
        return 0;
    }
    case tkhelpballoons: return 0;
    case tkusermodify: {
        UInt16 b = 0;
        if (SInt16 err = fredtobool(&value, &b)) return err;
        usermodify = SInt16(b);
        return 0;
    }
    case tklanguage: return errcantset;
    case tknumberformat: {
        if (SInt16 err = fredtohand(&value, g.numberformat)) return err;
        decodeformat();
        return 0;
    }
    case tkfiletype: {
        Handle t{};
        if (SInt16 err = fredtonewh(&value, &t)) return err;
        UInt8 type[8];
        const Size n = GetHandleSize(t);
        if (n == 0) std::memset(type, 0, sizeof type);
        else {
            std::memset(type, '?', sizeof type);
            std::memcpy(type, derefread(t), std::size_t(std::min<Size>(n, 8)));
        }
        DisposeHandle(t);
        if (!g.filetype) {
            Handle f{};
            if (PtrToHand(type, &f, 8) != noErr) return errnomemory;
            g.filetype = f;
        } else {
            SetHandleSize(g.filetype, 8);
            if (MemError()) return errnomemory;
            std::memcpy(deref(g.filetype), type, 8);
        }
        return 0;
    }
    case tkprinter:
    case tkprintcopies:
    case tkprintorientation:
    case tkprintrange:
    case tkpapersize: return setprinting(SInt16(word), &value);
    case tkprintlabel: {
        Handle t{};
        if (SInt16 err = fredtonewh(&value, &t)) return err;
        if (g.printlabel) DisposeHandle(g.printlabel);
        g.printlabel = Handle();
        if (GetHandleSize(t) == 0 || derefread(t)[0] == 0) DisposeHandle(t);
        else g.printlabel = t;
        return 0;
    }
    case tkitemdel: return getchardel(&value, &g.itemdel, &level::itemdel);
    case tklinedel: return getchardel(&value, &g.linedel, &level::linedel);
    case tkworddel: return getchardel(&value, &g.worddel, &level::worddel);
    case tkdefaultfolder: return setdefaultfolder(tokens + at, &value);
    case tkeditorname: {
        Str255 name;
        fredtostring(&value, name);
        seteditorname(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        return 0;
    }
    case tkplugin: {
        UInt16 b = 0;
        if (SInt16 err = fredtobool(&value, &b)) return err;
        g.curwind.plugin = SInt16(b);
        windloc* list = g.windlist ? derefas<windloc>(g.windlist) : nullptr;
        for (SInt16 i = 0; list && i < g.windcount; ++i)
            if (list[i].window == g.curwind.window) list[i].plugin = SInt16(b);
        return 0;
    }
    default: return errnoproperty;
    }
}

} // namespace props
