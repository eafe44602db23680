// Picture data and picture info of graphics and image wells: the picture
// installed from its sources, handed between parts, and the key = value
// settings of pictureInfo and its single keys.
#include "properties/pictures.h"

#include "card/cardwindow.h"
#include "commands/move.h"
#include "externals/imagedata.h"
#include "externals/pictures.h"
#include "externals/projectpictures.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/scrap.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/locations.h"
#include "properties/properties.h"
#include "render/geometry.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace props {

// Sets the pictures and picture settings of graphics and image wells from script statements. The
// part reference is resolved once to find where the value starts, given back, and resolved again
// once the value is evaluated. Picture sources become one handle plus a flag telling data from a
// path text; a move between parts hands over the alternate-data handle instead. Settings pass
// through one PictInfo record whose mask names the fields given. Old bounds must be taken before
// an entry changes, and the entry stored before the redraw, which reads it back from the list.
bool takespicture(const spot& s, bool imagewell) {
    if (s.cls == classgraphic)
        return s.style == 100 || s.style == 101 || s.style == 102 || s.style == 104 || s.style == 106 ||
               s.style == 107;
    return imagewell && s.cls == classbutton && s.style == 211;
}

namespace {

// Guards the loadentry calls that follow a resolved reference: it must name a part, have a list,
// and hold an index from 0 to one below the entry count.
bool inrange(const objread& ref) {
    return ref.kind == objpart && ref.partlist && ref.partindex >= 0 && ref.partindex < entrycount<spot>(ref.partlist);
}

// Puts a message in the script's result, if there is one. The callers here then return 0, so a
// picture that can't be had is reported as text and not as a script error.
void setresulttext(SInt16 n) {
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// Redraws the union of the part's old and new drawn bounds where it shows.
void redrawpart(const objread& ref, const Rect& before) {
    // The entry is read from the list again, so the caller must have stored its change first; the
    // before rectangle has to come from the time before that change.
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    // Nothing is drawn when the reference isn't showing or the part itself is hidden.
    if (!showsref(ref) || !spotshown(s)) return;
    Rect after{}, both{};
    calcspot(ref.partlist, ref.partindex, &after);
    UnionRect(&before, &after, &both);
    drawedit(&ref.location, &both);
}

// Reports the record that owns the part as changed. An error goes to noteerr and not to the
// caller, which carries on with its change already stored.
void markowner(const objread& ref) {
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
}

// A token holds only an offset and a length, so the text passed here must be the one the tokens
// were made from.
std::string tokentext(const atom& a, const UInt8* text) {
    return std::string(reinterpret_cast<const char*>(text + a.offset), a.length);
}

// Skips leading blanks, tabs and quotes, then takes characters up to the next blank, tab, comma,
// return or quote: a quoted "fit", with more after the comma gives fit. Text with nothing but
// skipped characters gives an empty string.
std::string firstword(std::string s) {
    std::size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t' || s[a] == '"')) ++a;
    std::size_t b = a;
    while (b < s.size() && s[b] != ' ' && s[b] != '\t' && s[b] != ',' && s[b] != '\r' && s[b] != '"') ++b;
    return s.substr(a, b - a);
}

// The aspect of a word; no other word names one (2).
SInt16 aspectofword(const std::string& w, UInt32* aspect) {
    struct row {
        const char* word;
        UInt32 aspect;
    };
    // The word reset shares the aspect of fill; readkey tells the two apart by comparing the word
    // again.
    static constexpr row rows[] = {{"clip", aspectclip},   {"fit", aspectfit},       {"fill", aspectfill},
                                   {"reset", aspectfill},  {"center", aspectcenter}, {"repeat", aspectrepeat}};
    for (const row& r : rows)
        if (sameword(w, r.word)) {
            *aspect = r.aspect;
            return 0;
        }
    return errsyntax;
}

// Leaves the output alone when the word is neither true nor false, so callers must test the error
// before using it.
SInt16 booleanword(const std::string& w, bool* out) {
    if (sameword(w, "true")) *out = true;
    else if (sameword(w, "false")) *out = false;
    else return errnotboolean;
    return 0;
}

// The text of a value operand or expression.
SInt16 valuetext(fred* value, std::string* out) {
    // The value is converted to a temporary handle, copied into the string with its full length,
    // and the handle is disposed of here.
    Handle t{};
    if (SInt16 err = fredtonewh(value, &t)) return err;
    out->assign(reinterpret_cast<const char*>(derefread(t)), std::size_t(GetHandleSize(t)));
    DisposeHandle(t);
    return 0;
}

// One operand (or a whole expression) of the statement as text.
SInt16 operandtext(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* i, bool whole, std::string* out) {
    heldvalue v;
    SInt32 used = 0;
    // A whole expression takes operators too, while factor stops after one operand, which leaves
    // the following tokens to be read as the next key. The index moves on only when the evaluation
    // succeeds.
    const SInt16 err = whole ? expression(h, tokens + *i, text, vars, &used, &v.value)
                             : factor(h, tokens + *i, text, vars, &used, &v.value);
    if (err) return err;
    *i += used;
    return valuetext(&v.value, out);
}

// Asks for at most one number and accepts only a count of exactly 1, so text from which no number
// is read gives errnotinteger.
SInt16 integerof(const std::string& s, SInt32* n) {
    SInt32 count = 0;
    if (SInt16 err = literalints(reinterpret_cast<const UInt8*>(s.data()), SInt32(s.size()), n, 1, &count)) return err;
    return count == 1 ? 0 : errnotinteger;
}

// The words that may start a setting. The ignored keys belong here too, since lowsetpictureinfo
// answers any other word with errsyntax.
bool iskey(UInt16 token) {
    switch (token) {
    case tkaspect:
    case tkclickthrough:
    case tkclickthroughlevel:
    case tkdontcachebits:
    case tkmagnify:
    case tkopcolor:
    case tkopacity:
    case tkquad:
    case tkrotation:
    case tksourcerect:
    case tkimagerect:
    case tkdestrect:
    case tkfilters:
    case tkpictdata:
    case tkpictpath: return true;
    default: return false;
    }
}

// Stores one key's value (its text in line mode; read from the statement
// otherwise) into the setting record.
SInt16 readkey(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* i, UInt16 key, bool linemode,
               PictInfo* info) {
    // In line mode the value is the rest of the line, read as data.
    std::string line;
    if (linemode) {
        // Finds the end of the line. The index is moved there before the value is examined, so in
        // line mode a bad value still leaves the reader at the next line.
        SInt32 j = *i;
        while (!atend(tokens[j].token)) ++j;
        if (j > *i) {
            // Spans from the start of the first token to the end of the last, which keeps the
            // original characters between them. With no tokens the value stays empty.
            const SInt32 from = tokens[*i].offset, to = tokens[j - 1].offset + tokens[j - 1].length;
            line.assign(reinterpret_cast<const char*>(text + from), std::size_t(to - from));
        }
        *i = j;
    }
    auto ints = [&](SInt32* out, SInt32 max, SInt32* count) {
        return literalints(reinterpret_cast<const UInt8*>(line.data()), SInt32(line.size()), out, max, count);
    };
    switch (key) {
    case tkaspect: {
        std::string w = line;
        if (!linemode)
            if (SInt16 err = operandtext(h, tokens, text, vars, i, true, &w)) return err;
        // Only the first word counts; anything after it in the value is dropped.
        const std::string first = firstword(w);
        if (SInt16 err = aspectofword(first, &info->aspect)) return err;
        // A reset also puts the offset back to zero and sets its own mask bit, which later makes
        // setpictureinfo call ChangeSpotRect.
        if (sameword(first, "reset")) {
            info->offset = Point{0, 0};
            info->fieldMask |= maskreset;
        }
        info->fieldMask |= maskaspect;
        return 0;
    }
    case tkclickthrough:
    case tkdontcachebits: {
        std::string w = line;
        if (!linemode)
            if (SInt16 err = operandtext(h, tokens, text, vars, i, false, &w)) return err;
        bool on = false;
        if (SInt16 err = booleanword(firstword(w), &on)) return err;
        // Both switches are single bits of pictFlags, so the other bits are kept. The mask bit is
        // set for false as well as true, because it says that the key was given and not what its
        // value was.
        const UInt32 flag = key == tkclickthrough ? pictclickthrough : pictdontcache;
        info->pictFlags = on ? info->pictFlags | flag : info->pictFlags & ~flag;
        info->fieldMask |= key == tkclickthrough ? maskclickthrough : maskdontcache;
        return 0;
    }
    case tkclickthroughlevel:
    case tkrotation:
    case tkopacity: {
        std::string w = line;
        // Opacity takes a whole expression; the other two take one operand, so a further key can
        // follow them directly.
        if (!linemode)
            if (SInt16 err = operandtext(h, tokens, text, vars, i, key == tkopacity, &w)) return err;
        SInt32 n = 0;
        if (SInt16 err = integerof(w, &n)) return err;
        if (key == tkclickthroughlevel) {
            // Out-of-range levels are pulled to the nearest limit and give no error: 300 becomes
            // 255 and -5 becomes 0.
            info->clickThroughLevel = UInt16(std::clamp<SInt32>(n, 0, 255));
            info->fieldMask |= maskclickthroughlevel;
        } else if (key == tkrotation) {
            // The remainder keeps the sign of the number: 450 becomes 90 and -450 becomes -90. It
            // also brings the value within the range of an SInt16.
            info->rotation = SInt16(n % 360);
            info->fieldMask |= maskrotation;
        } else {
            // Limited to 0 to 100 and stored as given, with no inversion: 130 becomes 100.
            info->transparency = UInt16(std::clamp<SInt32>(n, 0, 100));
            info->fieldMask |= maskopacity;
        }
        return 0;
    }
    case tkmagnify: {
        std::string w = line;
        if (!linemode)
            if (SInt16 err = operandtext(h, tokens, text, vars, i, false, &w)) return err;
        const std::string s = firstword(w);
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The conversion must use up the whole word, so 1.5 is taken but 1.5x gives errnotnumber,
        // as does an empty word, for which strtod would just return 0.
        if (s.empty() || *end) return errnotnumber;
        info->magnify = float(d);
        info->fieldMask |= maskmagnify;
        return 0;
    }
    case tkopcolor: {
        SInt32 c[3] = {};
        SInt32 count = 0;
        if (linemode) {
            if (SInt16 err = ints(c, 3, &count)) return err;
        } else {
            // Reads up to three operands separated by commas. For 10,20 the first pass stores 10
            // and steps over the comma, the second stores 20, finds no comma, raises the count to
            // 2 and leaves the loop.
            for (; count < 3; ++count) {
                std::string w;
                if (SInt16 err = operandtext(h, tokens, text, vars, i, false, &w)) return err;
                if (SInt16 err = integerof(w, &c[count])) return err;
                // The loop's own increment is skipped by the break, so the value just read is
                // counted here.
                if (count < 2 && tokens[*i].token != tkcomma) {
                    ++count;
                    break;
                }
                if (count < 2) ++*i;
            }
        }
        if (count > 3 || count < 2) return errsyntax;
        info->opColor.red = UInt16(c[0]);
        info->opColor.green = UInt16(c[1]);
        // Two numbers set red and green only; the mask bit is set when blue is given too.
        if (count == 3) {
            info->opColor.blue = UInt16(c[2]);
            info->fieldMask |= maskopcolor;
        }
        return 0;
    }
    case tkquad: {
        // Corners are kept as four pairs, horizontal before vertical. In line mode up to nine
        // numbers are asked for, one more than needed, and a count other than 8 is refused.
        SInt32 v[9] = {};
        SInt32 count = 0;
        if (linemode) {
            if (SInt16 err = ints(v, 9, &count)) return err;
            if (count != 8) return errsyntax;
        } else {
            Handle list{};
            SInt32 used = 0;
            if (SInt16 err = getloclist(h, tokens + *i, text, vars, &used, &list)) return err;
            *i += used;
            // The location list belongs to this code once getloclist succeeds; the guard frees it
            // on the size error as well as on success.
            HandleGuard g(list);
            const Size n = GetHandleSize(list) / Size(sizeof(Point));
            if (n != 4) return errsyntax;
            const Point* p = derefas<Point>(list);
            // The comma joins both assignments into the one loop body, so each corner fills two
            // places, h and then v, in the same order as line mode.
            for (int k = 0; k < 4; ++k) v[2 * k] = p[k].h, v[2 * k + 1] = p[k].v;
        }
        // A Point is built with v first, so each pair is turned round: the numbers 10,20 become v
        // 20 and h 10.
        for (int k = 0; k < 4; ++k) info->quad[k] = Point{SInt16(v[2 * k + 1]), SInt16(v[2 * k])};
        info->fieldMask |= maskquad;
        return 0;
    }
    case tksourcerect:
    case tkimagerect:
    case tkdestrect: {
        Rect r{};
        if (linemode) {
            SInt32 v[4] = {};
            SInt32 count = 0;
            if (SInt16 err = ints(v, 4, &count)) return err;
            if (count != 4) return errnocomma;
            // The text gives left, top, right, bottom, but a Rect is built as top, left, bottom,
            // right: 10,20,110,70 becomes top 20, left 10, bottom 70, right 110.
            r = Rect{SInt16(v[1]), SInt16(v[0]), SInt16(v[3]), SInt16(v[2])};
        } else {
            SInt32 used = 0;
            if (SInt16 err = getrect(h, tokens + *i, text, vars, &used, &r)) return err;
            *i += used;
        }
        // Only the source rectangle is kept. The other two are parsed so that the index gets past
        // them.
        if (key == tksourcerect) {
            info->sourceRect = r;
            info->fieldMask |= masksourcerect;
        }
        return 0;
    }
    default: {
        // filters, pictureData, picturePath: evaluated and ignored.
        if (linemode) return 0;
        // The operand is evaluated just to step over it, so any effects of evaluating it still
        // happen.
        std::string w;
        return operandtext(h, tokens, text, vars, i, false, &w);
    }
    }
}

} // namespace

SInt16 lowsetpictureinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* index, PictInfo* info,
                         bool linemode) {
    info->fieldMask = 0;
    // Line mode runs over many lines and so stops only at the end of the text; statement mode
    // stops at the end of its one line.
    const UInt16 end = linemode ? tkendoftext : tkendofline;
    SInt32 i = *index;
    SInt16 remembered = 0;
    for (;;) {
        // Steps over line ends between settings, so blank lines in the text are allowed.
        if (linemode)
            while (tokens[i].token == tkendofline) ++i;
        if (tokens[i].token == end || tokens[i].token == tkendoftext) break;
        const UInt16 key = tokens[i].token;
        // An unknown word ends the parse at once. On this and the other early returns the caller's
        // index is left as it was, while the record may already hold the settings read before it.
        if (!iskey(key)) return errsyntax;
        ++i;
        if (tokens[i].token == tkequal) ++i;
        const bool ignored = key == tkimagerect || key == tkdestrect || key == tkfilters || key == tkpictdata ||
                             key == tkpictpath;
        const SInt16 err = readkey(h, tokens, text, vars, &i, key, linemode, info);
        if (err && !ignored) return err;
        // A success clears an error remembered earlier. In line mode a bad imageRect followed by a
        // good opacity returns 0; in the opposite order the imageRect error is returned.
        remembered = err;
    }
    *index = i;
    return remembered;
}

// Works in three steps: a trial resolve to learn where the value starts, the parse of the value
// into a record, and a second resolve whose part is changed. Nothing is stored in the part until
// the whole value has been parsed without error.
SInt16 setpictureinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    {
        objread trial{};
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 1)) return err;
        const bool part = trial.kind == objpart;
        // The trial reference is given back before its kind is acted on, so both outcomes release
        // it. Evaluating the value then happens with no reference held.
        writeobj(&trial);
        if (!part) return errnopart;
    }
    PictInfo info = tempinfo();
    SetPictInfo_NotValid(&info);
    {
        heldvalue value;
        SInt32 used = 0;
        if (SInt16 err = anyfact(h, tokens + at, text, vars, &used, &value.value)) return err;
        // When the first operand reaches the end of the line, its text is taken as settings, one
        // to a line. Otherwise that trial value is dropped and the same tokens are read again from
        // the start of the value, as keys and operands.
        if (tokens[at + used].token == tkendofline) {
            Handle t{};
            if (SInt16 err = fredtonewh(&value.value, &t)) return err;
            HandleGuard tg(t);
            Handle atoms{};
            // The atoms hold offsets into the text handle, so both handles have to live until the
            // parse is over; the guards see to that on every return.
            if (SInt16 err = tokenize(t, &atoms)) return err;
            HandleGuard ag(atoms);
            SInt32 i = 0;
            if (SInt16 err = lowsetpictureinfo(h, derefas<atom>(atoms), derefread(t), vars, &i, &info, true))
                return err;
        } else {
            SInt32 i = at;
            if (SInt16 err = lowsetpictureinfo(h, tokens, text, vars, &i, &info, false)) return err;
        }
    }
    heldref held;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &held.ref, 1)) return err;
    // Set only after dofront has succeeded, so that a reference that was never resolved isn't
    // released.
    held.held = true;
    objread& ref = held.ref;
    if (!inrange(ref)) return errnopart;
    spot s = loadentry<spot>(ref.partlist, ref.partindex);
    Rect before{};
    calcspot(ref.partlist, ref.partindex, &before);
    // A false result ends the statement with 0 and leaves the entry, its owner and the screen
    // untouched.
    if (!SetAltToPicInfo(&s, &info)) return 0;
    storeentry(ref.partlist, ref.partindex, s);
    // Comes after the entry is stored and before the redraw, so that the union of bounds takes in
    // whatever rectangle the part has then.
    if (info.fieldMask & maskreset) ChangeSpotRect(s.alts, ref.partlist, ref.partindex);
    markowner(ref);
    redrawpart(ref, before);
    return 0;
}

// Turns a statement about one key into a pictureinfo statement and runs that. With key K, "the K
// of graphic 1 to 50" becomes "the pictureinfo of graphic 1 to K=50", so parsing, storing and
// redrawing are those of setpictureinfo.
SInt16 spotgrcproc(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 i = tokens[0].token == tkthe ? 1 : 0;
    // The key is kept by reference and used further on, once the target has been copied: it moves
    // from before "of" to after "to".
    const atom& key = tokens[i];
    ++i;
    if (tokens[i].token != tkof) return errnoof;
    // The statement is rebuilt whole, however long its values are.
    std::string statement = "the pictureinfo ";
    for (;; ++i) {
        // Copies from "of" up to and including the first "to", with one blank after each token. A
        // line that ends before a "to" gives errnoto.
        const atom& a = tokens[i];
        if (atend(a.token)) return errnoto;
        statement += tokentext(a, text) + " ";
        if (a.token == tkto) break;
    }
    ++i;
    statement += tokentext(key, text) + "=";
    for (; !atend(tokens[i].token); ++i) statement += tokentext(tokens[i], text) + " ";
    while (!statement.empty() && statement.back() == ' ') statement.pop_back();
    // The rebuilt text needs a handle of its own, since the new atoms point into it and not into
    // the caller's text.
    Handle t{};
    if (PtrToHand(statement.data(), &t, Size(statement.size())) != noErr) return errnomemory;
    HandleGuard tg(t);
    Handle atoms{};
    if (SInt16 err = tokenize(t, &atoms)) return err;
    HandleGuard ag(atoms);
    return setpictureinfo(h, derefas<atom>(atoms), derefread(t), vars, tkpictinfo);
}

// ---- picture data -----------------------------------------------------------

SInt16 lowsetpicturedata(objread* ref, Handle picture, SInt16 isdata) {
    // The hold takes over the caller's reference, so it is released on every return and the caller
    // must not use or release it afterwards.
    heldref held;
    held.ref = *ref;
    held.held = true;
    // Frees the picture on the early returns; ownership passes on only at SetPictInfoHandle,
    // through release.
    HandleGuard owned(picture);
    if (!inrange(held.ref)) return errnopart;
    Handle list = held.ref.partlist;
    const SInt16 index = held.ref.partindex;
    spot s = loadentry<spot>(list, index);
    if (!takespicture(s, true)) return errnopicturestyle;
    Rect before{};
    calcspot(list, index, &before);
    // The cached rendering shows the old picture, so it is dropped before the data changes.
    killpictbuffer(&s);
    if (!picture && isdata) {
        DeletePictInfo(&s);
    } else {
        const bool had = s.alts && GetPictDataHandle(s.alts);
        if (!New_PictInfoHandle(&s)) return errnomemory;
        if (had) {
            // When a picture is being replaced, a block is allocated and freed at once to test for
            // room. If sizespot gives 1000, the new picture has 5000 bytes and sizealt gives 4000,
            // the test asks for 2 * 2000 = 4000 bytes. A need of zero or less skips it.
            const Size need = 2 * (Size(sizespot(list, 2)) + GetHandleSize(picture) - Size(sizealt(s.alts)));
            Handle probe = need > 0 ? NewHandle(need) : Handle();
            if (need > 0 && !probe) return errnomemory;
            if (probe) DisposeHandle(probe);
        }
        SetPictInfoHandle(&s, owned.release(), isdata ? 1 : 0);
    }
    storeentry(list, index, s);
    markowner(held.ref);
    redrawpart(held.ref, before);
    return 0;
}

SInt16 lowmovepicturedata(objread* ref, Handle alts, UInt32 sourceid, UInt32 destid, SInt16, SInt16 redraw) {
    heldref held;
    held.ref = *ref;
    held.held = true;
    if (!inrange(held.ref)) return errnopart;
    Handle list = held.ref.partlist;
    const SInt16 index = held.ref.partindex;
    spot s = loadentry<spot>(list, index);
    // Image wells are refused here, unlike in lowsetpicturedata.
    if (!takespicture(s, false)) return errnopicturestyle;
    Rect before{};
    calcspot(list, index, &before);
    killpictbuffer(&s);
    // The part's own picture info goes first, since the next assignment overwrites the handle that
    // leads to it.
    DeletePictInfo(&s);
    s.alts = alts;
    if (alts) {
        (void)swapictbuffer(&s, sourceid, destid, 1, showsref(held.ref)); // a cache miss only costs a new rendering
        // The rectangles inside the moved data still fit the part they came from, so they are
        // shifted from that frame to this part's rectangle.
        const Rect from = pictureframe(s), to = s.rect;
        offsetpicturerects(&s, &from, &to);
    }
    storeentry(list, index, s);
    markowner(held.ref);
    if (redraw) redrawpart(held.ref, before);
    return 0;
}

SInt16 shufflepicture(objread* ref, SInt16 from, SInt16 to, SInt16 redraw) {
    // The list is chosen by comparing handles: a reference that isn't to the background list works
    // on the card's list.
    const bool card = ref->partlist != ref->location.backspots;
    Handle list = card ? ref->location.cardspots : ref->location.backspots;
    const SInt32 n = list ? entrycount<spot>(list) : 0;
    // Checked before either entry is loaded; a missing list counts as 0 entries, so every index
    // then fails.
    if (from < 0 || from >= n || to < 0 || to >= n) return errnopart;
    spot a = loadentry<spot>(list, from);
    const spot b = loadentry<spot>(list, to);
    if (a.cls != classgraphic || b.cls != classgraphic) return errnotgraphic;
    if (!takespicture(a, false) || !takespicture(b, false)) return errnopicturestyle;
    const SInt16 isdata = a.alts && GetPictDataHandle(a.alts) ? 1 : 0;
    Rect before{};
    calcspot(list, from, &before);
    // The handle is taken out of the source and the emptied entry stored before the destination
    // gets it, so two entries never hold the same handle.
    Handle alts = a.alts;
    a.alts = Handle();
    storeentry(list, from, a);
    // Copies of the caller's reference aimed at each part. They are not held, so the caller keeps
    // its reference and releases it.
    objread src = *ref;
    src.partlist = list;
    src.partindex = from;
    if (redraw) redrawpart(src, before);
    objread dst = *ref;
    dst.partlist = list;
    dst.partindex = to;
    // The destination reference is the caller's: lowmovepicturedata must not give it back.
    const SInt16 err = [&] {
        // Loaded only now, after the source was emptied. If from and to are the same part, the
        // entry has no alternate data at this point and simply gets its own handle back.
        spot s = loadentry<spot>(list, to);
        Rect old{};
        calcspot(list, to, &old);
        killpictbuffer(&s);
        DeletePictInfo(&s);
        s.alts = alts;
        if (alts) {
            (void)swapictbuffer(&s, a.id, b.id, 1, showsref(dst));
            const Rect f = pictureframe(s), t = s.rect;
            offsetpicturerects(&s, &f, &t);
        }
        storeentry(list, to, s);
        // One call covers both parts, as source and destination are copies of one reference and so
        // have the same owner.
        markowner(dst);
        if (redraw) redrawpart(dst, old);
        return SInt16(0);
    }();
    (void)isdata;
    return err;
}

namespace {

// Maps the word after "as" in the display form to the type handed to importimagedata.
struct imagetype {
    const char* word;
    OSType type;
};
// Several words may share a type, as pict and picture do; the search takes the first row whose
// word matches.
constexpr imagetype imagetypes[] = {
    {"pict", FOUR_CHAR_CODE("PICT")},  {"picture", FOUR_CHAR_CODE("PICT")}, {"jpeg", FOUR_CHAR_CODE("JPEG")},
    {"gif", FOUR_CHAR_CODE("GIFf")},   {"png", FOUR_CHAR_CODE("PNGf")},     {"tiff", FOUR_CHAR_CODE("TIFF")},
    {"bmp", FOUR_CHAR_CODE("BMPf")},   {"Photoshop", FOUR_CHAR_CODE("8BPS")}, {"sgi", FOUR_CHAR_CODE(".SGI")},
    {"targa", FOUR_CHAR_CODE("TPIC")}, {"tga", FOUR_CHAR_CODE("TPIC")},     {"qtif", FOUR_CHAR_CODE("qtif")},
    {"MacPaint", FOUR_CHAR_CODE("PNTG")}};

void normaliseframe(PicHandle pic) {
    // A picture starts with a 2-byte size and an 8-byte frame, so a handle under 10 bytes has no
    // frame to read or write.
    if (GetHandleSize(pic) < 10) return;
    Rect frame{};
    QDGetPictureBounds(pic, &frame);
    QDSetPictureBounds(pic, &frame);
}

// The value of an expression at i as a new handle; words after it give 19.
SInt16 lastvalue(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 i, Handle* out) {
    heldvalue v;
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + i, text, vars, &used, &v.value)) return err;
    // The value must be the last thing on the line. The new handle then belongs to the caller.
    if (tokens[i + used].token != tkendofline) return errextrawords;
    return fredtonewh(&v.value, out);
}

// Wraps the array because a bare Str255 can't be returned from a function.
struct pstr {
    Str255 s{};
};
pstr pstring(Handle h) {
    pstr p;
    // The length has to fit in the one length byte, so a text of 300 bytes is cut to its first
    // 255.
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    p.s[0] = UInt8(n);
    std::memcpy(p.s + 1, derefread(h), std::size_t(n));
    return p;
}

// Installs through the reference resolved again and kept.
SInt16 install(hier* h, atom* tokens, const UInt8* text, Handle vars, Handle picture, SInt16 isdata) {
    // Owns the picture while the reference is resolved, so it is freed if that fails; after that
    // lowsetpicturedata takes over both the picture and the reference.
    HandleGuard owned(picture);
    objread ref{};
    SInt32 at = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &at, &ref, 1)) return err;
    return lowsetpicturedata(&ref, owned.release(), isdata);
}

} // namespace

// The first word of the value chooses the source. The trial resolve finds that word and confirms
// that the target is a part; most sources then build a handle and go to install, which resolves
// the target again, while "pictureData from" moves the data instead.
SInt16 setpicturedata(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    {
        objread trial{};
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 1)) return err;
        const bool part = trial.kind == objpart;
        writeobj(&trial);
        if (!part) return errnopart;
    }
    const UInt16 first = tokens[at].token;
    if (first == tkempty || first == tknone) {
        if (tokens[at + 1].token != tkendofline) return errextrawords;
        // No handle but the data flag set is the form that makes lowsetpicturedata delete the
        // picture.
        return install(h, tokens, text, vars, Handle(), 1);
    }
    if (first == tkclipboard) {
        if (tokens[at + 1].token != tkendofline) return errextrawords;
        ScrapRef scrap{};
        Size size = 0;
        // A clipboard that can't be opened or has no picture is reported through the result, and
        // the part keeps the picture it had.
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size) != noErr) {
            setresulttext(resultnosuchpicture);
            return 0;
        }
        const PicHandle pic(NewHandle(size));
        if (!pic) return errnomemory;
        if (GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &size, deref(pic)) != noErr) {
            DisposeHandle(pic);
            setresulttext(resultnosuchpicture);
            return 0;
        }
        normaliseframe(pic);
        return install(h, tokens, text, vars, pic, 1);
    }
    if (first == tkdisplay) {
        heldvalue v;
        SInt32 used = 0;
        if (SInt16 err = expression(h, tokens + at + 1, text, vars, &used, &v.value)) return err;
        SInt32 i = at + 1 + used;
        // Without an "as" clause the bytes are taken to be a picture already.
        OSType type = FOUR_CHAR_CODE("PICT");
        if (tokens[i].token == tkas) {
            std::string w;
            ++i;
            if (SInt16 err = operandtext(h, tokens, text, vars, &i, true, &w)) return err;
            const std::string word = firstword(w);
            const imagetype* t = std::find_if(std::begin(imagetypes), std::end(imagetypes),
                                              [&](const imagetype& r) { return sameword(word, r.word); });
            if (t == std::end(imagetypes)) return errsyntax;
            type = t->type;
        }
        if (tokens[i].token != tkendofline) return errextrawords;
        Handle bytes{};
        if (SInt16 err = fredtonewh(&v.value, &bytes)) return err;
        HandleGuard bg(bytes);
        // Too short to hold a picture header, so the part's picture is removed instead.
        if (GetHandleSize(bytes) < 10) return install(h, tokens, text, vars, Handle(), 1);
        // The bytes themselves become the part's picture, hence the release from the guard. For
        // other types the guard frees them once importimagedata has made a new picture.
        if (type == FOUR_CHAR_CODE("PICT")) return install(h, tokens, text, vars, bg.release(), 1);
        PicHandle pic{};
        if (SInt16 err = importimagedata(bytes, type, &pic)) return err;
        return install(h, tokens, text, vars, pic, 1);
    }
    if (first == tkdata) {
        Handle name{};
        if (SInt16 err = lastvalue(h, tokens, text, vars, at + 1, &name)) return err;
        HandleGuard ng(name);
        PicHandle pic{};
        if (!lowpict(pstring(name).s, &pic)) {
            setresulttext(resultnocursor);
            return 0;
        }
        // Nothing beyond the header could be there, so the handle is freed here and the part is
        // left without a picture.
        if (GetHandleSize(pic) <= 9) {
            DisposeHandle(pic);
            return install(h, tokens, text, vars, Handle(), 1);
        }
        return install(h, tokens, text, vars, pic, 1);
    }
    if (first == tkreference) {
        SInt32 i = at + 1;
        if (tokens[i].token == tkfile) ++i;
        Handle path{};
        if (SInt16 err = lastvalue(h, tokens, text, vars, i, &path)) return err;
        // The path text itself is stored, marked by 0 as not being picture data; the file isn't
        // opened here.
        return install(h, tokens, text, vars, path, 0);
    }
    if (first == tkresource) {
        heldvalue v;
        SInt32 used = 0;
        if (SInt16 err = expression(h, tokens + at + 1, text, vars, &used, &v.value)) return err;
        SInt32 i = at + 1 + used;
        Handle which{};
        if (SInt16 err = fredtonewh(&v.value, &which)) return err;
        HandleGuard wg(which);
        // Kept in a local because the name pointer points into it and is used until the resource
        // has been found.
        const pstr whichname = pstring(which);
        const UInt8* name = whichname.s;
        PicHandle pic{};
        if (tokens[i].token == tkof) {
            ++i;
            if (tokens[i].token == tkfile) ++i;
            Handle path{};
            if (SInt16 err = lastvalue(h, tokens, text, vars, i, &path)) return err;
            HandleGuard pg(path);
            Str255 file{};
            SInt16 vref = 0;
            SInt32 dirid = 0;
            SInt32 number = 0;
            // A name that reads as one integer is used as a resource number: "128" passes a null
            // name and the number 128. Other text is passed on as a name.
            const bool isnumber = integerof(std::string(reinterpret_cast<const char*>(name + 1), name[0]), &number) == 0;
            // The path is split first, and getpicture runs only if that worked. Either failure
            // gives the same result text.
            if (decomposepath(path, file, &vref, &dirid) != 0 ||
                getpicture(file, vref, dirid, 1, isnumber ? nullptr : const_cast<UInt8*>(name), number, &pic) != 0) {
                setresulttext(resultnosuchpicture);
                return 0;
            }
        } else {
            if (tokens[i].token != tkendofline) return errextrawords;
            SInt32 number = 0;
            const bool isnumber = integerof(std::string(reinterpret_cast<const char*>(name + 1), name[0]), &number) == 0;
            // With no file named, the Resource Manager searches the open resource files from the
            // current one on.
            Handle res = isnumber ? GetResource(FOUR_CHAR_CODE("PICT"), SInt16(number))
                                  : GetNamedResource(FOUR_CHAR_CODE("PICT"), name);
            if (!res) {
                setresulttext(resultnosuchpicture);
                return 0;
            }
            // Finding a resource doesn't guarantee that its data is in memory, so it is loaded
            // before its size is tested.
            LoadResource(res);
            if (GetHandleSize(res) <= 9) return install(h, tokens, text, vars, Handle(), 1);
            // Until it is detached the handle belongs to the Resource Manager, which would dispose
            // of it when the file closes. Afterwards it can be handed over as the part's own.
            DetachResource(res);
            pic = PicHandle(res);
            normaliseframe(pic);
        }
        return install(h, tokens, text, vars, pic, 1);
    }
    // Two forms share this branch: "of" copies another part's picture, "from" moves it. A lone
    // "the" at the end of the line isn't caught here and goes on to be read as a file path.
    if (first == tkpictdata || (first == tkthe && tokens[at + 1].token != tkendofline)) {
        SInt32 i = at;
        if (first == tkthe) {
            ++i;
            if (tokens[i].token != tkpictdata) return errnopictdataword;
        }
        ++i;
        if (tokens[i].token == tkof) {
            heldref from;
            SInt32 used = 0;
            if (SInt16 err = readobj(h, tokens + i + 1, text, vars, &used, &from.ref)) return err;
            from.held = true;
            if (!inrange(from.ref)) return errnopart;
            const spot src = loadentry<spot>(from.ref.partlist, from.ref.partindex);
            // Any graphic may be the source of a copy, whatever its style, but of the buttons only
            // the image well.
            if (src.cls != classgraphic && !(src.cls == classbutton && src.style == 211)) return errnotgraphic;
            Handle data = src.alts ? GetPictDataHandle(src.alts) : Handle();
            Handle path = src.alts ? GetPictPathHandle(src.alts) : Handle();
            if (!data && !path) return errnodialogresource;
            // Picture data wins over a path when the source has both, and the flag given to
            // install follows the same choice.
            Handle copy = data ? data : path;
            // HandToHand swaps in a duplicate, so the source part keeps its own handle.
            if (HandToHand(&copy) != noErr || !copy) return errnomemory;
            if (data) normaliseframe(PicHandle(copy));
            from.release();
            return install(h, tokens, text, vars, copy, data ? 1 : 0);
        }
        if (tokens[i].token == tkfrom) {
            // The word after "from" is passed over unread.
            const SInt32 r = i + 2;
            const UInt16 w = tokens[r].token;
            // Accepts a graphic with or without card or background before it; other references are
            // refused before being resolved.
            const bool graphicref = w == tkgraphic || ((w == tkcard || w == tkbackground) && tokens[r + 1].token == tkgraphic);
            if (!graphicref) return errnotgraphic;
            heldref from;
            SInt32 used = 0;
            if (SInt16 err = readobj(h, tokens + r, text, vars, &used, &from.ref)) return err;
            from.held = true;
            if (!inrange(from.ref)) return errnopart;
            spot src = loadentry<spot>(from.ref.partlist, from.ref.partindex);
            if (src.cls != classgraphic) return errnotgraphic;
            if (!takespicture(src, false)) return errnopicturestyle;
            Handle data = src.alts ? GetPictDataHandle(src.alts) : Handle();
            Handle path = src.alts ? GetPictPathHandle(src.alts) : Handle();
            if (!data && !path) return errnodialogresource;
            const SInt16 isdata = data ? 1 : 0;
            Rect before{};
            calcspot(from.ref.partlist, from.ref.partindex, &before);
            Handle alts = src.alts;
            src.alts = Handle();
            // The source is emptied and stored before the target is resolved, so that if both are
            // the same part the target is loaded in its emptied state.
            storeentry(from.ref.partlist, from.ref.partindex, src);
            markowner(from.ref);
            redrawpart(from.ref, before);
            const UInt32 sourceid = src.id;
            from.release();
            objread ref{};
            SInt32 a2 = 0;
            if (SInt16 err = dofront(h, tokens, text, vars, &a2, &ref, 1)) {
                // The data no longer belongs to any part at this point, so it has to be disposed
                // of when the target can't be resolved.
                dumpalt(alts);
                return err;
            }
            // Only the id is needed, to re-key the cached rendering. An unusable target gives an
            // empty entry here, and lowmovepicturedata then returns errnopart for it.
            const spot dst = inrange(ref) ? loadentry<spot>(ref.partlist, ref.partindex) : spot{};
            return lowmovepicturedata(&ref, alts, sourceid, dst.id, isdata, 1);
        }
        return errnoof;
    }
    // A picture file of any format the importers know.
    SInt32 i = at;
    // The word "file" is optional; what follows is evaluated as a path.
    if (first == tkfile) ++i;
    Handle path{};
    if (SInt16 err = lastvalue(h, tokens, text, vars, i, &path)) return err;
    HandleGuard pg(path);
    if (GetHandleSize(path) == 0) {
        setresulttext(resultnofilefound);
        return 0;
    }
    PicHandle pic{};
    const SInt16 err = importimage(path, &pic);
    // An unknown format or an unreadable file becomes a result text and the script goes on; any
    // other import error is returned and no picture is installed.
    if (err == errunsupportedformat || err == errnotpict) {
        setresulttext(resultnopicture);
        return 0;
    }
    if (err == errcantreadfile) {
        setresulttext(resultnofilefound);
        return 0;
    }
    if (err) return err;
    return install(h, tokens, text, vars, pic, 1);
}

} // namespace props
