// The functions of one argument: text conversions, tests, the digest,
// character codes, the handler's parameters, evaluation of a text, random
// numbers and a few queries of the system.
#include "commands/funforms.h"
#include "commands/merge.h"
#include "commands/sysfun.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/base64.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/md5.h"
#include "foundation/misc.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/textsearch.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "state/windloc.h"
#include "storage/records.h"
#include "storage/star.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The list of instrument names: 128 programs, then the seven drum kits.
constexpr SInt16 instrumentlist = 2000;
// Entries 1 to 128 of the list are programs and entries 129 to 135 are kits, so kit k of the table
// below sits at entry 129 + k. Both lookups count on that layout.
constexpr int programcount = 128;
// In the order of the list's kit entries: 16385 goes with entry 129 and 16433 with entry 135. A
// change of order here changes the answers in both directions.
constexpr SInt32 kitnumbers[] = {16385, 16393, 16401, 16409, 16410, 16429, 16433};

// An object reference held by a function, given back on every path.
bool isblank(UInt8 c) { return c == 32 || (c >= 9 && c <= 13); }
// Bytes above 127 pass unchanged, so accented Mac Roman letters keep their case. The instrument
// lookup folds case with MacRomanUpperTable instead.
UInt8 upperascii(UInt8 c) { return c >= 'a' && c <= 'z' ? UInt8(c - 32) : c; }
UInt8 lowerascii(UInt8 c) { return c >= 'A' && c <= 'Z' ? UInt8(c + 32) : c; }

// The first 255 bytes of the value as a string.
void shortstring(fred* v, Str255 out) {
    SInt32 size;
    const UInt8* p = fredbytes(v, &size);
    // The length must fit the leading byte of a Str255. The rest is dropped without an error, so a
    // test made on this string judges a long text by its first 255 bytes.
    size = std::min<SInt32>(size, 255);
    out[0] = UInt8(size);
    if (size > 0) std::memcpy(out + 1, p, std::size_t(size));
}

SInt16 answerbytes(const void* p, std::size_t size, fred* value) {
    return charstonewfred(p, UInt32(size), value);
}

SInt16 answerbool(bool b, fred* value) { return booltonewfred(b ? 1 : 0, value); }

// Allocates a block and gives it back at once, so that a caller can answer errnomemory before it
// builds a std::string, which reports a lack of memory by throwing. Nothing stays reserved
// afterwards.
bool roomfor(std::size_t bytes) {
    Handle probe = NewHandle(Size(std::min<std::size_t>(bytes, 0x7FFFFFFF)));
    if (!probe) return false;
    DisposeHandle(probe);
    return true;
}

// Takes both cases of A to F; -1 marks any other byte, since 0 is a digit's value.
int hexdigit(UInt8 c) {
    c = upperascii(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// These are the unreserved characters of a URL. Everything else is escaped, so a space becomes %20
// and not a plus sign.
bool urlkept(UInt8 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Walks the text one character at a time and refuses stray or missing continuation bytes, overlong
// forms, surrogates and values above 0x10FFFF. An empty text passes.
bool validutf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const UInt8 c = UInt8(s[i]);
        // n is the number of continuation bytes the lead byte announces; -1 means that c cannot
        // begin a character.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // C0 and C1 could begin nothing but overlong forms of ASCII, and a lead byte above F4
        // would pass 0x10FFFF.
        if (n < 0 || (n == 1 && c < 0xC2) || (n == 3 && c > 0xF4)) return false;
        // The last byte of the character must lie inside the text, or the loop below would read
        // past its end.
        if (i + std::size_t(n) >= s.size() && n > 0) return false;
        // The shifted mask keeps the payload bits of the lead byte: five for n = 1, four for n =
        // 2, three for n = 3. E2 82 AC gives 2, then 0x82, then 0x20AC.
        UInt32 cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const UInt8 d = UInt8(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Three bytes must be needed for the value and must not spell a surrogate; four bytes must
        // give 0x10000 to 0x10FFFF. Overlong two-byte forms were already refused by their lead
        // byte.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

// The text percent-escaped in UTF-8.
std::string urlencoded(std::string_view macroman) {
    static const char digits[] = "0123456789ABCDEF";
    // The escapes stand for UTF-8 bytes, so one Mac Roman byte can give several: 8E, an e with an
    // acute accent, becomes C3 A9 and then %C3%A9.
    const std::string utf8 = MacRomanToUtf8(macroman);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // The byte is made unsigned before the shift below; a negative char would index outside
        // the digits.
        const UInt8 c = UInt8(ch);
        if (urlkept(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// A kit number must match exactly; any other number is forced into 1 to 128 and names a program.
// Thus 16393 gives entry 130, 0 gives entry 1 and 5000 gives entry 128.
SInt16 answerinstrument(SInt32 n, fred* value) {
    SInt16 item = 0;
    for (int k = 0; k < 7; ++k)
        if (n == kitnumbers[k]) item = SInt16(programcount + 1 + k);
    if (!item) item = SInt16(std::clamp<SInt32>(n, 1, programcount));
    Str255 name{};
    GetIndString(name, instrumentlist, item);
    // The name starts out empty, so an entry that yields no text ends here as an error instead of
    // an empty answer.
    if (name[0] == 0) return errcantdo;
    return stringtonewfred(name, value);
}

// The reverse of answerinstrument: compares the name with each entry in turn, ignoring case, and
// takes the first match. A match at entry 130 gives kitnumbers[1], 16393; no match gives 0.
SInt32 instrumentnumber(fred* v) {
    Str255 s;
    shortstring(v, s);
    const UInt8* upper = MacRomanUpperTable();
    for (SInt16 i = 1; i <= programcount + 7; ++i) {
        Str255 name{};
        GetIndString(name, instrumentlist, i);
        // Comparing the length bytes first spares the loop below and keeps it within both strings.
        // An empty argument matches nothing.
        if (name[0] == 0 || name[0] != s[0]) continue;
        bool same = true;
        for (int k = 1; k <= s[0] && same; ++k) same = upper[s[k]] == upper[name[k]];
        if (same) return i <= programcount ? i : kitnumbers[i - programcount - 1];
    }
    return 0;
}

// Tokenizes the text and evaluates it as an expression. When the expression ends before the text
// does, the text itself is the answer; an error inside the expression is returned as an error.
SInt16 evaluatevalue(hier* path, Handle vars, fred* operand, fred* value) {
    if (SInt16 err = copyfred(operand)) return err;
    Handle atoms{};
    if (SInt16 err = tokenizefred(operand, &atoms)) return err;
    HandleGuard guard(atoms);
    atom* a = reinterpret_cast<atom*>(deref(atoms));
    // Without a token there is nothing to evaluate, and the answer is empty.
    if (a[0].token == tkendofline) return textonewfred("", value);
    SInt32 used = 0;
    fred result{};
    if (SInt16 err = expression(path, a, deref(operand->text), vars, &used, &result)) return err;
    // The expression must have used up every token. The result then passes to the caller, which is
    // why it is not disposed on this path.
    if (a[used].token == tkendofline) {
        *value = result;
        return 0;
    }
    // A value that covers just the front of the text is dropped before the whole text is answered.
    disposfred(&result);
    SInt32 size;
    const UInt8* p = fredbytes(operand, &size);
    return answerbytes(p, std::size_t(size), value);
}

// Reads its operand as an object reference, which is why funsing sends these two functions here
// before it evaluates a value. It sets the count itself, after the optional parentheses.
SInt16 objectword(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value, int token) {
    SInt32 c;
    bool paren;
    if (SInt16 err = operandstart(atoms, &c, &paren)) return err;
    heldref ref;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref.r)) return err;
    // Marked after scanobj has succeeded, so a failed scan leaves the reference not marked as
    // taken.
    ref.taken = true;
    c += used;
    if (paren) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    if (token == tkiscontrol) {
        bool control = false;
        // The index is checked against the part list before the entry is loaded. An object that is
        // no part, or an index outside the list, answers false.
        if (ref.r.kind == objpart && ref.r.partindex >= 0 && ref.r.partindex < entrycount<spot>(ref.r.partlist)) {
            const spot s = loadentry<spot>(ref.r.partlist, ref.r.partindex);
            control = (s.flags & spotversion4) != 0;
        }
        *count = c;
        return answerbool(control, value);
    }
    // The folder that holds the object's project file; empty when it cannot be found.
    Handle folder{};
    starfile* project = ref.r.location.proj;
    const unsigned char none[1] = {0};
    // An object without a project, or a folder whose path cannot be made, is no error: control
    // falls through to the empty answer.
    if (project && newgetlongpath(none, project->vrefnum, project->parentdirid, &folder, 0, nullptr) == 0 && folder) {
        HandleGuard g(folder);
        *count = c;
        return handtonewfred(folder, value);
    }
    // The call may have left a handle behind although it reported an error.
    if (folder) DisposeHandle(folder);
    *count = c;
    return textonewfred("", value);
}

} // namespace

// Finds the function's token, evaluates the one operand and lets the matching case fill answer.
// The cases that return straight away do so before answer holds anything; the others break to the
// common end, which sets count and value on success and leaves both untouched on an error.
SInt16 funsing(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The function may be written with a leading "the", which puts its own token second.
    const int token = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    if (token == tkiscontrol || token == tkprojpath) return objectword(path, atoms, text, vars, count, value, token);
    tempfred operand;
    SInt32 used = 0;
    if (SInt16 err = oneoperand(path, atoms, text, vars, &used, &operand.v)) return err;
    fred* v = &operand.v;
    fred answer{};
    SInt16 err = 0;
    switch (token) {
    // The operand has been evaluated by now, so an error in it comes before this one.
    case tkaudiotrackinfo: return errprinter;
    case tkchartonum: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        // Just the first byte counts; an empty text gives 0.
        err = longtonewfred(size > 0 ? p[0] : 0, &answer);
        break;
    }
    case tknumtochar: {
        SInt32 n;
        if ((err = fredtolong(v, &n))) return err;
        // The low byte alone is kept: 321 gives 65, the letter A, and -1 gives 255.
        const UInt8 c = UInt8(n & 0xFF);
        err = answerbytes(&c, 1, &answer);
        break;
    }
    case tklength: {
        // A value not held as text is first written out as a string, so that its characters can be
        // counted. readlength leaves the length in v, from where it is read back as a number.
        if (v->format < fredhand) formatfred(v, fredstring);
        readlength(v);
        SInt32 n;
        if ((err = fredtolong(v, &n))) return err;
        err = longtonewfred(n, &answer);
        break;
    }
    case tkupper:
    case tklower:
    case tktitle: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        std::string s(reinterpret_cast<const char*>(p), std::size_t(size));
        if (token == tkupper) {
            for (char& c : s) c = char(upperascii(UInt8(c)));
        } else if (token == tklower) {
            for (char& c : s) c = char(lowerascii(UInt8(c)));
        } else {
            // Up to the first nonblank byte start is true, which lets leading blanks pass. After
            // that a blank capitalises the byte behind it and other bytes are lowered: "heLLO
            // wORLD" becomes "Hello World".
            bool start = true;
            for (std::size_t i = 0; i < s.size(); ++i) {
                const UInt8 c = UInt8(s[i]);
                if (start && !isblank(c)) {
                    s[i] = char(upperascii(c));
                    start = false;
                } else if (isblank(c)) {
                    // A blank at the very end has no following byte to capitalise.
                    if (i + 1 == s.size()) break;
                    s[i + 1] = char(upperascii(UInt8(s[i + 1])));
                    // Steps over the byte just capitalised; the next pass would lower it again.
                    ++i;
                } else {
                    s[i] = char(lowerascii(c));
                }
            }
        }
        err = answerbytes(s.data(), s.size(), &answer);
        break;
    }
    case tkstringtohex: {
        static const char digits[] = "0123456789ABCDEF";
        SInt32 size;
        fredbytes(v, &size);
        // Two digits for each byte, and some room to spare.
        if (!roomfor(std::size_t(size) * 2 + 20000)) return errnomemory;
        // The address is fetched after the probe, because an allocation may move a relocatable
        // block and leave an earlier pointer stale.
        const UInt8* p = fredaddr(v);
        std::string s(std::size_t(size) * 2, '0');
        for (SInt32 i = 0; i < size; ++i) {
            s[std::size_t(i) * 2] = digits[p[i] >> 4];
            s[std::size_t(i) * 2 + 1] = digits[p[i] & 15];
        }
        err = answerbytes(s.data(), s.size(), &answer);
        break;
    }
    case tkhextostring: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        std::string s;
        // A single byte cannot make a pair, so it gives an empty answer without being looked at.
        if (size > 1) {
            s.reserve(std::size_t(size) / 2);
            // Holds the high digit until its partner arrives. With "4F 4b" the pairs 4, 15 and 4,
            // 11 give 79 and 75, which is "OK"; blanks, tabs and line ends may stand anywhere,
            // even inside a pair.
            int pending = -1;
            for (SInt32 i = 0; i < size; ++i) {
                const UInt8 c = p[i];
                if (c == 13 || c == 10 || c == 32 || c == 9) continue;
                const int d = hexdigit(c);
                if (d < 0) return errrange;
                if (pending < 0) {
                    pending = d;
                } else {
                    s.push_back(char(pending * 16 + d));
                    pending = -1;
                }
            }
        }
        err = answerbytes(s.data(), s.size(), &answer);
        break;
    }
    case tkencode: {
        SInt32 size;
        fredbytes(v, &size);
        if (!roomfor(std::size_t(size) * 4)) return errnomemory;
        std::string s(base64encodedsize(std::size_t(size)), '\0');
        const std::size_t n = base64encode(std::span<const UInt8>(fredaddr(v), std::size_t(size)), s.data());
        err = answerbytes(s.data(), n, &answer);
        break;
    }
    case tkdecode: {
        SInt32 size;
        fredbytes(v, &size);
        if (!roomfor(std::size_t(size) + 2)) return errnomemory;
        // Decoded base64 is shorter than its text, so a buffer of the text's size is enough; the
        // answer is cut to the n bytes written.
        std::string s(std::size_t(size) + 2, '\0');
        const std::size_t n = base64decode(
            std::string_view(reinterpret_cast<const char*>(fredaddr(v)), std::size_t(size)),
            std::span<UInt8>(reinterpret_cast<UInt8*>(s.data()), s.size()));
        err = answerbytes(s.data(), n, &answer);
        break;
    }
    case tkdigest: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        // The answer is the digest in hexadecimal digits, not its raw bytes.
        const std::string hex = md5hex(std::span<const UInt8>(p, std::size_t(size)));
        err = answerbytes(hex.data(), hex.size(), &answer);
        break;
    }
    case tkisnumber: {
        Str255 s;
        shortstring(v, s);
        double d;
        err = answerbool(s[0] > 0 && stringtodouble(s, &d) == 0, &answer);
        break;
    }
    case tkisreservedword: {
        Str255 s;
        shortstring(v, s);
        err = answerbool(s[0] > 0 && badname(s) != 0, &answer);
        break;
    }
    case tkmerge:
        // merge works on v in place, so the value goes through copyfred beforehand.
        if ((err = copyfred(v))) return err;
        if ((err = merge(path, atoms, text, vars, v))) return err;
        // The text changes hands here: v is emptied next, so that operand does not release what
        // answer now holds.
        answer = *v;
        *v = fred{};
        break;
    case tkmidinametonum: err = longtonewfred(instrumentnumber(v), &answer); break;
    case tkmidinumtoname: {
        SInt32 n;
        if ((err = fredtolong(v, &n))) return err;
        err = answerinstrument(n, &answer);
        break;
    }
    case tkrandom: {
        SInt32 n, r;
        if ((err = fredtolong(v, &n))) return err;
        // A negative limit is refused before randomrange sees it; zero is passed on.
        if (n < 0) return errsyntax;
        randomrange(n, &r);
        err = longtonewfred(r, &answer);
        break;
    }
    case tkparam: {
        SInt32 n;
        if ((err = fredtolong(v, &n))) return err;
        if (n < 0) return errsyntax;
        // Without variables there are no entries to search, and the answer is empty.
        const Size entries = vars ? GetHandleSize(vars) / Size(sizeof(varentry)) : 0;
        Handle held{};
        // Stops at the first entry whose type equals the number and which has a value; a matching
        // entry without one is passed over.
        for (Size i = 0; i < entries && !held; ++i) {
            const varentry e = loadrec<varentry>(deref(vars) + i * Size(sizeof(varentry)));
            if (e.type == n) held = e.value;
        }
        fred* f = held ? heldfred(held) : nullptr;
        if (f) {
            answer.kind = fredowned;
            err = fredtofred(f, &answer);
        } else {
            err = textonewfred("", &answer);
        }
        break;
    }
    case tkvalue: err = evaluatevalue(path, vars, v, &answer); break;
    case tkurlencode: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        const std::string s = urlencoded(std::string_view(reinterpret_cast<const char*>(p), std::size_t(size)));
        err = answerbytes(s.data(), s.size(), &answer);
        break;
    }
    case tkurldecode: {
        SInt32 size;
        const UInt8* p = fredbytes(v, &size);
        const std::string_view original(reinterpret_cast<const char*>(p), std::size_t(size));
        std::string decoded, macroman;
        // Text that does not decode to proper UTF-8 comes back unchanged, with a message in the
        // result. "%C3%A9" decodes to one letter, while "%C3" alone is a cut-off character and
        // stays as it was.
        if (!percentdecode(MacRomanToUtf8(original), &decoded) || !validutf8(decoded)) {
            // Short of memory the result keeps its earlier text.
            if (mainglobals.result) (void)stringtohand(resultstr(resultbadutf8), mainglobals.result);
            err = answerbytes(original.data(), original.size(), &answer);
            break;
        }
        // Proper UTF-8 that Mac Roman cannot express is an error, unlike the badly formed text
        // above.
        if (!Utf8ToMacRoman(decoded, macroman)) return errnotmacroman;
        err = answerbytes(macroman.data(), macroman.size(), &answer);
        break;
    }
    case tkhfstoposix:
    case tkposixtohfs: {
        Handle h{};
        // The path is rewritten in place, in a new handle of its own, so the operand is not
        // touched.
        if ((err = fredtonewh(v, &h))) return err;
        HandleGuard g(h);
        if (token == tkhfstoposix)
            hfs2posix(h);
        else
            posix2hfs(h);
        err = handtonewfred(h, &answer);
        break;
    }
    case tksupportsexclusivefileaccess: {
        Str255 s;
        shortstring(v, s);
        if (s[0] == 0) return errnofolder;
        // A name without a colon is taken as a volume and gets one at its end. The length byte is
        // raised first and the colon stored at the new last place, which needs a length below 255.
        if (!std::memchr(s + 1, ':', s[0]) && s[0] < 255) s[++s[0]] = ':';
        FSSpec spec{};
        if (FSMakeFSSpec(0, 0, s, &spec) != 0) return errnofolder;
        // Every volume the file layer resolves is a local mount, whose files
        // can be opened for writing by one program alone.
        err = answerbool(true, &answer);
        break;
    }
    default: return errnofunction;
    }
    // Whatever a case had put into answer before it failed is released here.
    if (err) {
        disposfred(&answer);
        return err;
    }
    *count = used;
    *value = answer;
    return 0;
}
