// The text and rtfText of a styled field set as a whole: from a value, the
// clipboard, another field, or a file read as text in any of the common
// encodings, as RTF, as an RTFD package or through a package made from a
// document. The field keeps its text when anything fails before the new text
// is in place.
#include "properties/fieldtext.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "foundation/plists.h"
#include "commands/putting.h"
#include "externals/extdata.h"
#include "files/filelayer.h"
#include "files/filetypes.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/scrap.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/fieldimport.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace props {

bool importsViaRTFD(SInt16 kind) { return kind == 13 || (kind >= 18 && kind <= 22); }

namespace {

namespace fs = std::filesystem;

enum : SInt16 {
    kindtext = 9,
    kindrtf = 10,
    kindrtfd = 11,
    kindhtml = 13,
    kindutf16 = 14,
    kindutf8 = 15,
    kindraw = 17,
    kindword = 18,
    kindpdf = 23,
    kindfield = 24,
    kindunknown = 25,
};

SInt16 kindofword(UInt16 token) {
    switch (token) {
    case tktext: return kindtext;
    case tkrtf: return kindrtf;
    case tkrtfd: return kindrtfd;
    case tkhtml: return kindhtml;
    case tkutxt: return kindutf16;
    case tkutf8: return kindutf8;
    case tkraw: return kindraw;
    case tkword_98: return 18;
    case tkword_xml: return 19;
    case tkwebarchive: return 20;
    case tkpdf: return kindpdf;
    default: return 0;
    }
}

bool styledfield(const spot& s) { return s.cls == classfield && (s.style == 300 || s.style == 301); }

void setresulttext(SInt16 n) {
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// The target of the statement, resolved and held, and its part.
struct target {
    heldref held;
    spot part{};
    SInt32 at = 0; // the atom after "to"
};

// Names the field of the reference as the one that receives "newFieldObject"
// for each object a read of rich text makes in it (as a paste does), until
// the read is over.
struct objectowner {
    explicit objectowner(const objread& owner) {
        mainglobals.newobjdata = owner.partlist;
        mainglobals.newobjkind = decltype(mainglobals.newobjkind)(owner.partindex);
        mainglobals.newobjextra = owner.location.window.id;
    }
    ~objectowner() {
        mainglobals.newobjdata = Handle();
        mainglobals.newobjkind = 0;
        mainglobals.newobjextra = 0;
    }
    objectowner(const objectowner&) = delete;
    objectowner& operator=(const objectowner&) = delete;
};

SInt16 resolve(hier* h, atom* tokens, const UInt8* text, Handle vars, target* t) {
    t->held.release();
    if (SInt16 err = dofront(h, tokens, text, vars, &t->at, &t->held.ref, 1)) return err;
    t->held.held = true;
    const objread& ref = t->held.ref;
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
        return errnopart;
    t->part = loadentry<spot>(ref.partlist, ref.partindex);
    if (!styledfield(t->part)) return errwrongfieldstyle;
    return 0;
}

// Writes the changed part back, marks its record and closes nothing else.
void storepart(const target& t) {
    const objread& ref = t.held.ref;
    storeentry(ref.partlist, ref.partindex, t.part);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
}

void redraw(const target& t, bool now) {
    const objread& ref = t.held.ref;
    if (!showsref(ref) || !spotshown(t.part)) return;
    invalspot(ref.partlist, ref.partindex);
    if (now) drawread(&ref);
}

// Closes the open field when it is the target.
SInt16 closeiftarget(const target& t) {
    if (!readisfield(&t.held.ref)) return 0;
    return putdownfield();
}

// ---- files ------------------------------------------------------------------

struct located {
    Str255 name{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    std::string path; // POSIX
};

bool present(SInt16 vref, SInt32 dirid, ConstStr255Param name, located* out) {
    std::string path;
    if (fsitempath(vref, dirid, name, &path) != noErr) return false;
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    std::memcpy(out->name, name, std::size_t(name[0]) + 1);
    out->vref = vref;
    out->dirid = dirid;
    out->path = path;
    return true;
}

// A file named by a path, or a name looked up in the default folder, the
// current project's folder and, with more, the application's and the
// documents folders.
bool locatefile(Handle given, bool more, located* out) {
    HandleGuard copy;
    {
        Handle h = given;
        if (HandToHand(&h) != noErr) return false;
        copy.reset(h);
    }
    Str255 name{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (handispath(copy.get()) && decomposepath(copy.get(), name, &vref, &dirid) == 0 &&
        present(vref, dirid, name, out))
        return true;
    const Size n = GetHandleSize(given);
    if (n <= 0 || n > 254) return false;
    Str255 plain{};
    plain[0] = UInt8(n);
    std::memcpy(plain + 1, derefread(given), std::size_t(n));
    if (present(mainglobals.defvol, mainglobals.defdir, plain, out)) return true;
    {
        // A relative path is in the current project's folder.
        Handle rel = NewHandle(n + 1);
        if (!rel) return false;
        HandleGuard g(rel);
        deref(rel)[0] = ':';
        std::memcpy(deref(rel) + 1, derefread(given), std::size_t(n));
        if (decomposepath(rel, name, &vref, &dirid) == 0 && present(vref, dirid, name, out)) return true;
    }
    if (!more) return false;
    return present(mainglobals.appvol, mainglobals.appdir, plain, out) ||
           present(mainglobals.docsvol, mainglobals.docsdir, plain, out);
}

std::string extensionof(Handle name) {
    std::string s(reinterpret_cast<const char*>(derefread(name)), std::size_t(GetHandleSize(name)));
    const std::size_t slash = s.find_last_of(":/");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const std::size_t dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return {};
    return s.substr(dot + 1);
}

// Whether the path names an item inside the folder.
bool inside(const std::string& folder, const std::string& path) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec || base.empty()) return false;
    const fs::path item = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const auto rel = item.lexically_relative(base);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// Deletes a temporary package, but only one that lies inside the player's
// private temporary folder.
void deletepackage(const std::string& path) {
    std::error_code ec;
    if (inside(FSTemporaryFolder(), path)) fs::remove_all(path, ec);
}

// Reads an RTF file, or the "TXT.rtf" of an RTFD package folder, into the
// field.
SInt16 readrtffile(target& t, const located& file) {
    std::error_code ec;
    located rtf = file;
    FSSpec package{};
    const bool folder = fs::is_directory(file.path, ec);
    if (folder) {
        // The attachments are looked up in the folder the file record's
        // parent names: the package itself, as for the "TXT.rtf" inside it.
        SInt16 vref = 0;
        SInt32 dirid = 0;
        if (FSMakeFSSpec(file.vref, file.dirid, file.name, &package) != noErr ||
            fsfolderid(file.path, &vref, &dirid) != noErr)
            return errnofolder;
        package.vRefNum = vref;
        package.parID = dirid;
        std::memcpy(package.name, "\x07TXT.rtf", 8);
        const std::string inner = file.path + "/TXT.rtf";
        if (!fs::is_regular_file(inner, ec)) return errrichtext;
        rtf.path = inner;
    }
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(rtf.path.c_str()), &ref, nullptr) != noErr) return errnofolder;
    SInt16 fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) return errrichtext;
    const objectowner named(t.held.ref);
    const SInt16 err = importrtf(&t.part, Handle(), fork, folder ? &package : nullptr);
    (void)FSCloseFork(fork);  // the fork was only read
    return err;
}

// The POSIX path of the temporary package a conversion left in the handle
// (a terminator may follow it).
std::string packagepathof(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    std::string path(reinterpret_cast<const char*>(p), std::size_t(n));
    return path.substr(0, path.find('\0'));
}

// Reads the temporary RTFD package of the handle into the field, and deletes
// the package whatever the reading gave.
SInt16 readtemporarypackage(target& t, Handle pathhandle) {
    const std::string path = packagepathof(pathhandle);
    SInt16 err = 0;
    located package;
    package.path = path;
    const fs::path where(path);
    const std::string leaf = where.filename().string();
    std::string name;
    std::error_code ec;
    if (!inside(FSTemporaryFolder(), path) || !fs::is_directory(path, ec)) {
        // The conversion left no package of its own there.
        return errrichtext;
    } else if (leaf.empty() || !FSNameFromDisk(leaf, &name) || name.size() > 255 ||
        fsfolderid(where.parent_path().string(), &package.vref, &package.dirid) != noErr) {
        err = errnofolder;
    } else {
        package.name[0] = UInt8(name.size());
        std::memcpy(package.name + 1, name.data(), name.size());
        err = readrtffile(t, package);
    }
    deletepackage(path);
    if (err) return err;
    storepart(t);
    redraw(t, false);
    return 0;
}

// The bytes of a file as raw data.
SInt16 readbytes(const located& file, Handle* data) {
    SInt16 type = kindraw;
    const SInt16 err = getextdata(file.name, file.vref, file.dirid, &type, data);
    return err;
}

// ---- downloads ----------------------------------------------------------------

// Whether a file name is a URL: a scheme, then "://".
bool isurl(Handle name) {
    Size n = 0;
    const UInt8* p = derefreadsize(name, &n);
    const std::string_view s(reinterpret_cast<const char*>(p), std::size_t(n));
    const std::size_t colon = s.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '+' && s[i] != '-' && s[i] != '.') return false;
    return true;
}

// The content a URL names arrives in blocks: RTF is decoded as it comes
// (the record's output then holds the text in the older stored form), any
// other kind is kept as its bytes. The record's kind is the kind given, or
// the one the URL's extension names. Only this machine's files can be had
// ("file" URLs): anything else is 186, as a file that is not there.
SInt16 download(Handle name, urlrecord* record, Handle* bytes) {
    *bytes = Handle();
    Size n = 0;
    const UInt8* p = derefreadsize(name, &n);
    std::string scheme(reinterpret_cast<const char*>(p), std::size_t(n));
    scheme.erase(scheme.find("://"));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "file") return errnofolder;
    CFURLRef url = CFURLCreateWithBytes(nullptr, p, CFIndex(n), kCFStringEncodingUTF8, nullptr);
    if (!url) return errnofolder;
    const std::string path = CFURLPosixPath(url);
    CFRelease(url);
    if (path.empty()) return errnofolder;
    FSRef ref;
    Boolean folder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &folder) != noErr || folder)
        return errnofolder;
    if (record->type == 0) {
        const std::string leaf = fs::path(path).filename().string();
        const std::size_t dot = leaf.rfind('.');
        Str255 extension{};
        if (dot != std::string::npos && dot > 0) {
            extension[0] = UInt8(std::min<std::size_t>(leaf.size() - dot - 1, 255));
            std::memcpy(extension + 1, leaf.data() + dot + 1, extension[0]);
        }
        url_set_type(record, extension);
    }
    SInt16 fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) return errcantreadfile;
    HandleGuard raw(NewHandle(0));
    std::vector<char> block(65536 + 1);
    SInt16 err = raw.get() ? SInt16(0) : SInt16(errnomemory);
    url_set_buf(record, nullptr, 0);
    for (bool started = false; !err;) {
        ByteCount got = 0;
        const OSErr read = FSReadFork(fork, fsAtMark, 0, block.size() - 1, block.data(), &got);
        if (read != noErr && read != eofErr) err = errcantreadfile;
        if (err || got == 0) break;
        block[got] = 0;  // the decoder reads up to a terminator
        url_set_buf(record, block.data(), UInt32(got));
        if (!started && (err = url_decompress_init(record)) != 0) break;
        started = true;
        if (record->type == kindrtf)
            err = url_decompress(record);
        else if (GetHandleSize(raw.get()) + Size(got) > 50000000)
            err = errnomemory;
        else if (PtrAndHand(block.data(), raw.get(), Size(got)) != noErr)
            err = errnomemory;
        if (read == eofErr) break;
    }
    (void)FSCloseFork(fork);  // the fork was only read
    if (err) return err;
    if (record->type == kindrtf) {
        // The decoded text is the caller's; done releases what the decoder kept.
        *bytes = record->output;
        record->output = Handle();
        return record->decoder ? url_decompress_done(record) : SInt16(0);
    }
    *bytes = raw.release();
    return url_decompress_done(record);
}

// ---- putting the text in ---------------------------------------------------

// Plain text bytes: their encoding detected (marked UTF-16 or UTF-8 when the
// kind says so and nothing else shows), turned into the record's text. The
// open field is closed, whichever it is (a caller closes it before finding
// the target, so that the part holds what the close packed into it).
SInt16 putplain(target& t, Handle bytes, SInt16 kind) {
    if (SInt16 err = putdownfield()) return err;
    dumpfield();
    UInt32 encoding = sniffEncoding(bytes);
    if (encoding == 0 && kind == kindutf8) encoding = kTextEncodingUTF8;
    if (encoding == 0 && kind == kindutf16) encoding = kTextEncodingUTF16BE;
    UInt32 form = 1;
    if (encoding == kTextEncodingUTF8) form = 2;
    else if (encoding == kTextEncodingUTF16BE) form = 4;
    else if (encoding == kTextEncodingUTF16LE) form = 5;
    // Malformed Unicode stays as its bytes.
    const bool utf16 = form != 1 && convertextencoding(bytes, form, 0) == noErr;
    Size n = 0;
    const UInt8* p = derefreadsize(bytes, &n);
    if (SInt16 err = importplaintext(&t.part, p, SInt32(n), utf16)) return err;
    storepart(t);
    redraw(t, true);
    return 0;
}

// RTF data, or what becomes RTF, into the field.
// Data known as a document by its signature alone (its file's name told
// nothing) that no conversion takes goes in as the text of its bytes.
SInt16 putrich(hier* h, atom* tokens, const UInt8* text, Handle vars, target& t, Handle data, SInt16 kind,
               bool bysignature) {
    if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
    if (SInt16 err = closeiftarget(t)) return err;
    if (importsViaRTFD(kind)) {
        Handle copy = data;
        if (HandToHand(&copy) != noErr) return errnomemory;
        HandleGuard g(copy);
        // A conversion that makes nothing leaves the bytes as they were.
        const bool made = documenttortfd(kind, copy) == 0 && GetHandleSize(copy) > 0 &&
                          !(GetHandleSize(copy) == GetHandleSize(data) &&
                            std::memcmp(derefread(copy), derefread(data), std::size_t(GetHandleSize(data))) == 0);
        if (made) return readtemporarypackage(t, copy);
        if (bysignature) return putplain(t, data, kindtext);
    }
    if (kind == kindpdf) {
        if (GetHandleSize(data) >= 8 && std::memcmp(derefread(data), "%PDF-", 5) == 0) (void)pdftortf(data);
    }
    // A field that keeps a live record keeps one holding what was read.
    const bool live = t.part.textrec != 0;
    if (SInt16 err = importrtf(&t.part, data, 0, nullptr)) return err;
    if (live) renewliverecord(&t.part);
    storepart(t);
    redraw(t, true);
    return 0;
}

bool richkind(SInt16 kind) {
    return kind == kindrtf || kind == kindhtml || kind == kindword || kind == 19 || kind == 20 || kind == kindpdf;
}

bool startswith(Handle h, const char* bytes, Size n) {
    return h && GetHandleSize(h) >= n && std::memcmp(derefread(h), bytes, std::size_t(n)) == 0;
}

// The text of another field: its stored text copied over the target's. The
// caller has closed the open field before finding the target.
SInt16 putfieldcopy(target& t, Handle contents, Handle altlist) {
    dropliverecord(&t.part);
    if (t.part.contents) DisposeHandle(t.part.contents);
    t.part.contents = contents;
    if (t.part.alts) dumpalt(t.part.alts);
    t.part.alts = altlist;
    if (altlist) t.part.flags |= 0x4000000;
    storepart(t);
    redraw(t, true);
    return 0;
}

SInt16 fieldtextto(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    target t;
    if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
    // Each source is read with the reference given back, then resolved again.
    t.held.release();
    SInt32 at = t.at;
    SInt16 kind = kindtext;
    bool explicittext = false;
    bool fromfile = false;
    bool bysignature = false;
    if (const SInt16 k = kindofword(tokens[at].token)) {
        if (tokens[at + 1].token != tkdata && tokens[at + 1].token != tkfile) return errnodataorfile;
        kind = k;
        explicittext = k == kindtext;
        ++at;
    }
    HandleGuard data;
    const UInt16 source = tokens[at].token;
    if (source == tkclipboard && tokens[at + 1].token == tkendofline && !kindofword(tokens[t.at].token)) {
        ScrapRef scrap{};
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("TEXT"), &size) != noErr) {
            setresulttext(resultnoclipboardtext);
            return 0;
        }
        Handle h = NewHandle(size);
        if (!h) return errnomemory;
        data.reset(h);
        if (GetScrapFlavorData(scrap, FOUR_CHAR_CODE("TEXT"), &size, deref(h)) != noErr) SetHandleSize(h, 0);
    } else if (source == tkclipboard && !kindofword(tokens[t.at].token)) {
        return errextrawords;
    } else if (source == tkthe && !kindofword(tokens[t.at].token)) {
        if (tokens[at + 1].token != tktext) return errnotextafterthe;
        if (tokens[at + 2].token != tkof) return errnoof;
        heldref from;
        SInt32 used = 0;
        if (SInt16 err = readobj(h, tokens + at + 3, text, vars, &used, &from.ref)) return err;
        from.held = true;
        if (tokens[at + 3 + used].token != tkendofline) return errextrawords;
        const objread& fr = from.ref;
        if (fr.kind != objpart || !fr.partlist || fr.partindex < 0 || fr.partindex >= entrycount<spot>(fr.partlist))
            return errnopart;
        spot src = loadentry<spot>(fr.partlist, fr.partindex);
        if (!styledfield(src)) return errwrongfieldstyle;
        if (src.textrec && GetWERecDirtyFlag(WEReference(src.textrec))) {
            wenewpacktext(&src, WEReference(src.textrec));
            storeentry(fr.partlist, fr.partindex, src);
        }
        Handle contents = src.contents;
        if (contents && HandToHand(&contents) != noErr) return errnomemory;
        if (!contents) {
            contents = newfieldtext();
            if (!contents) return errnomemory;
        }
        HandleGuard cg(contents);
        Handle alt = src.alts;
        if (!usesnewtext(&src)) alt = Handle();
        if (alt && dupealt(&alt) != noErr) return errnomemory;
        from.release();
        // The open field is closed, whichever it is, before the target is
        // found again.
        SInt16 err = putdownfield();
        if (!err) err = resolve(h, tokens, text, vars, &t);
        if (err) {
            if (alt) dumpalt(alt);
            return err;
        }
        return putfieldcopy(t, cg.release(), alt);
    } else if (source == tknone && !kindofword(tokens[t.at].token)) {
        if (tokens[at + 1].token != tkendofline) return errextrawords;
        Handle h = NewHandle(0);
        if (!h) return errnomemory;
        data.reset(h);
    } else {
        if (source == tkdata || source == tkfile) ++at;
        fromfile = source == tkfile;
        heldvalue value;
        SInt32 used = 0;
        if (SInt16 err = expression(h, tokens + at, text, vars, &used, &value.value)) return err;
        if (tokens[at + used].token != tkendofline) return errextrawords;
        Handle hv{};
        if (SInt16 err = fredtonewh(&value.value, &hv)) return err;
        data.reset(hv);
    }

    if (fromfile && GetHandleSize(data.get()) > 0 && isurl(data.get())) {
        // A download: RTF decoded into the stored form of field text goes in
        // as it is; other content goes on as data of its kind.
        urlrecord record{};
        record.type = kind != kindtext || explicittext ? kind : SInt16(0);
        Handle got{};
        if (SInt16 err = download(data.get(), &record, &got)) return err;
        data.reset(got);
        kind = record.type == kindunknown ? SInt16(kindtext) : record.type;
        if (!got || GetHandleSize(got) == 0) return 0;
        if (kind == kindrtf) {
            if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
            if (SInt16 err = closeiftarget(t)) return err;
            if (SInt16 err = importpackedtext(&t.part, got)) return err;
            storepart(t);
            redraw(t, true);
            return 0;
        }
        fromfile = false;
    }
    if (fromfile) {
        Handle name = data.get();
        if (GetHandleSize(name) == 0) {
            setresulttext(resultnofilefound);
            return 0;
        }
        const std::string extension = extensionof(name);
        if (kind == kindtext && !explicittext) {
            if (extension.empty()) {
                kind = kindunknown;
            } else {
                Str255 e{};
                e[0] = UInt8(std::min<std::size_t>(extension.size(), 255));
                std::memcpy(e + 1, extension.data(), e[0]);
                urlrecord record{};
                url_set_type(&record, e);
                kind = record.type;
            }
        }
        located file;
        if (importsViaRTFD(kind)) {
            if (!locatefile(name, false, &file)) return errnofolder;
            Handle bytes{};
            if (kind == 20) {
                // A web archive is converted from its HFS path.
                Handle path = NewHandle(0);
                if (!path || PtrAndHand(file.path.data(), path, Size(file.path.size())) != noErr) return errnomemory;
                posixutf2hfs(path);
                bytes = path;
                kind = 21;
            } else {
                if (SInt16 err = readbytes(file, &bytes)) return err == erremptyfile ? SInt16(0) : errrichtext;
            }
            HandleGuard bg(bytes);
            if (documenttortfd(kind, bytes) != 0 || GetHandleSize(bytes) == 0) return errrichtext;
            SInt16 err = resolve(h, tokens, text, vars, &t);
            if (!err) err = closeiftarget(t);
            if (err) {
                deletepackage(packagepathof(bytes));  // the package goes even when the field cannot take it
                return err;
            }
            return readtemporarypackage(t, bytes);
        }
        if (kind == kindrtf || kind == kindrtfd || (kind == kindraw && extension == "rtfd")) {
            if (!locatefile(name, false, &file)) return errnofolder;
            if (kind == kindraw) {
                std::error_code ec;
                located inner = file;
                if (fs::is_directory(file.path, ec)) {
                    if (!fs::is_regular_file(file.path + "/TXT.rtf", ec)) return errrichtext;
                    if (fsfolderid(file.path, &inner.vref, &inner.dirid) != noErr) return errnofolder;
                    std::memcpy(inner.name, "\x07TXT.rtf", 8);
                }
                Handle bytes{};
                if (SInt16 err = readbytes(inner, &bytes)) return err == erremptyfile ? SInt16(0) : err;
                data.reset(bytes);
            } else {
                if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
                if (SInt16 err = closeiftarget(t)) return err;
                if (SInt16 err = readrtffile(t, file)) return err;
                storepart(t);
                redraw(t, false);
                return 0;
            }
        } else {
            if (!locatefile(name, true, &file)) return errnofolder;
            const bool utf16 = kind == kindutf16 && !explicittext, utf8 = kind == kindutf8 && !explicittext;
            SInt16 type = kind;
            Handle bytes{};
            const SInt16 err = getextdata(file.name, file.vref, file.dirid, &type, &bytes);
            // An empty file leaves the field as it was.
            if (err == erremptyfile) return 0;
            if (err) return err;
            data.reset(bytes);
            if (GetHandleSize(bytes) == 0) return 0;
            kind = type;
            // RTF is known by its signature only where nothing gave a kind:
            // a file named as text, or not named at all, that holds RTF
            // shows the RTF as its text. A PDF or Word document named so is
            // read as the document all the same: its bytes shown as text
            // (or the RTF a sniff made of them) would show nothing of it.
            if (!explicittext) {
                if (kind == 0 && startswith(bytes, "{\\rtf", 5)) {
                    kind = kindrtf;
                } else if (kind == 0 || kind == kindunknown || kind == kindtext) {
                    if (GetHandleSize(bytes) >= 8 && startswith(bytes, "%PDF-", 5)) kind = kindpdf;
                    else if (startswith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) kind = kindword;
                    bysignature = kind == kindword;
                }
            }
            if (startswith(bytes, "bplist00", 8) && GetHandleSize(bytes) > 7) (void)convertbinaryplist(bytes, nullptr);
            if (explicittext) kind = kindtext;
            else if (utf16) kind = kindutf16;
            else if (utf8) kind = kindutf8;
        }
    }

    Handle bytes = data.get();
    if (kind == kindutf8 && startswith(bytes, "bplist00", 8)) {
        (void)convertbinaryplist(bytes, nullptr);
    } else if (richkind(kind)) {
        return putrich(h, tokens, text, vars, t, bytes, kind, bysignature);
    }
    const bool plain = kind == kindtext || kind == kindutf16 || kind == kindutf8 || kind == kindunknown;
    // Plain text closes the open field, whichever it is, before the target
    // is found again.
    if (plain) {
        if (SInt16 err = putdownfield()) return err;
    }
    if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
    if (plain) return putplain(t, bytes, kind);
    // Raw data, pictures and other kinds go in as the put command puts them.
    t.held.release();
    fred value{};
    if (SInt16 err = handtonewfred(bytes, &value)) return err;
    objread container{};
    SInt32 used = 0;
    const SInt32 object = (tokens[0].token == tkthe ? 1 : 0) + 2;
    if (SInt16 err = destination(h, tokens + object, text, vars, &used, &container, 0, 0)) {
        disposfred(&value);
        return err;
    }
    return pututil(&container, &value, putinto);
}

SInt16 rtftextto(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    target t;
    if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
    t.held.release();
    heldvalue value;
    if (SInt16 err = setvalue(h, tokens, text, vars, t.at, &value.value)) return err;
    Handle rtf{};
    if (SInt16 err = fredtonewh(&value.value, &rtf)) return err;
    HandleGuard g(rtf);
    if (SInt16 err = resolve(h, tokens, text, vars, &t)) return err;
    if (SInt16 err = closeiftarget(t)) return err;
    {
        const objectowner named(t.held.ref);
        // The rtfText's line feeds are line ends, as a file's are.
        if (SInt16 err = importrtf(&t.part, rtf, 0, nullptr, true)) return err;
    }
    storepart(t);
    redraw(t, true);
    return 0;
}

} // namespace

// A text read into a field goes into a record of its own, packed into the
// part when the read is over: the objects it brings are announced to the
// field once they are its own, when the part has been written back.
SInt16 setfieldtext(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldannouncements announced;
    const SInt16 err = fieldtextto(h, tokens, text, vars);
    if (err) announced.drop();
    return err;
}

SInt16 setrtftext(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldannouncements announced;
    const SInt16 err = rtftextto(h, tokens, text, vars);
    if (err) announced.drop();
    return err;
}

} // namespace props
