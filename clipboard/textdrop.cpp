// Text drags over card windows in the browse tools: the tracking step that
// finds the field under the drag, hilites it and places the drop caret, and
// the drops of text and rich text into fields, gathered item by item into a
// scratch record first.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldscrollbar.h"
#include "card/sessionpart.h"
#include "clipboard/dragfavorites.h"
#include "clipboard/draghandlers.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragreceive.h"
#include "clipboard/dragstate.h"
#include "foundation/plists.h"
#include "clipboard/textdrag.h"
#include "files/filetypes.h"
#include "foundation/nomemory.h"
#include "platform/cfstring.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldimport.h"
#include "render/spot.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "shell/layering.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/resbyteorder.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr FlavorType textflavor = FOUR_CHAR_CODE("TEXT");
constexpr FlavorType rtfflavor = FOUR_CHAR_CODE("RTF ");
constexpr FlavorType pictflavor = FOUR_CHAR_CODE("PICT");
constexpr FlavorType movieflavor = FOUR_CHAR_CODE("MooV");
constexpr OSType foldertype = FOUR_CHAR_CODE("fold");
constexpr SInt16 palettekind = 115;

bool controldrag(DragRef drag) {
    return ((dragmodifiers(drag) | SInt16(GetCurrentKeyModifiers())) & controlKey) != 0;
}

bool optiondrag(DragRef drag) {
    SInt16 down = 0, up = 0;
    (void)GetDragModifiers(drag, nullptr, &down, &up);
    return ((down | up) & optionKey) != 0;
}

bool hasflavor(DragRef drag, DragItemRef item, FlavorType type) {
    FlavorFlags flags;
    return GetFlavorFlags(drag, item, type, &flags) == noErr;
}

// The bytes of a flavour in a new handle, after the memory check for their
// size and the margin: 0, -108, or the Drag Manager's error.
OSErr flavorhandle(DragRef drag, DragItemRef item, FlavorType type, Size margin, Handle* out) {
    *out = Handle();
    Size size = 0;
    if (OSErr err = GetFlavorDataSize(drag, item, type, &size)) return err;
    if (nomemory(std::int64_t(size) + margin)) return memFullErr;
    Handle h = NewHandle(size);
    if (!h) return memFullErr;
    if (OSErr err = GetFlavorData(drag, item, type, deref(h), &size, 0)) {
        DisposeHandle(h);
        return err;
    }
    SetHandleSize(h, size);
    *out = h;
    return noErr;
}

struct handleguard {
    Handle h{};
    ~handleguard() {
        if (h) DisposeHandle(h);
    }
};

// A dropped file: where it is and what it is.
struct droppedfile {
    FSRef ref{};
    std::string path;       // POSIX
    std::string extension;  // with its ".", lower case
    std::string name;       // Mac Roman
    OSType type = 0;
    bool folder = false;
};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The file of an item's 'hfs ' flavour; its type corrected by the extension
// when it is 0, '????' (and 'HTML' when html is set).
OSErr readdroppedfile(DragRef drag, DragItemRef item, bool html, droppedfile* file) {
    HFSFlavor flavor{};
    Size size = sizeof flavor;
    if (OSErr err = GetFlavorData(drag, item, flavorTypeHFS, &flavor, &size, 0)) return err;
    if (size < 17 || size < 17 + flavor.name[0]) return cantGetFlavorErr;
    if (OSErr err = FSMakeFSRefPlain(flavor.vRefNum, flavor.parID, flavor.name, &file->ref)) return err;
    if (OSErr err = FSRefPosixPath(&file->ref, &file->path)) return err;
    file->name.assign(reinterpret_cast<const char*>(flavor.name + 1), flavor.name[0]);
    std::error_code ec;
    file->folder = std::filesystem::is_directory(file->path, ec);
    Str255 extension{};
    (void)FSTypeAndExtension(&file->ref, nullptr, nullptr, extension, nullptr, nullptr, false);
    file->extension = lower(std::string(reinterpret_cast<const char*>(extension + 1), extension[0]));
    file->type = flavor.fileType;
    if ((file->type == 0 || file->type == FOUR_CHAR_CODE("????") || (html && file->type == FOUR_CHAR_CODE("HTML"))) &&
        extension[0])
        file->type = FileTypeFromExtension(extension);
    if (file->folder) file->type = foldertype;
    return noErr;
}

// Reads count bytes of an open fork from offset into a new handle.
OSErr readfork(SInt16 fork, SInt64 offset, SInt64 count, Handle* out) {
    *out = Handle();
    Handle h = NewHandle(Size(count));
    if (!h) return memFullErr;
    ByteCount got = 0;
    const OSErr err = count ? FSReadFork(fork, fsFromStart, offset, ByteCount(count), deref(h), &got) : OSErr(noErr);
    if (err && err != eofErr) {
        DisposeHandle(h);
        return err;
    }
    SetHandleSize(h, Size(got));
    *out = h;
    return noErr;
}

OSErr openfork(const FSRef& ref, SInt16* fork) { return FSOpenFork(&ref, 0, nullptr, 1, fork); }

// The whole data fork of a file.
OSErr readwholefile(const FSRef& ref, Size margin, Handle* out) {
    SInt16 fork = 0;
    if (OSErr err = openfork(ref, &fork)) return err;
    SInt64 length = 0;
    OSErr err = FSGetForkSize(fork, &length);
    if (!err && nomemory(length + margin)) err = memFullErr;
    if (!err) err = readfork(fork, 0, length, out);
    (void)FSCloseFork(fork);  // the fork was only read
    return err;
}

// Every "\r\n" and then every "\n" becomes "\r", in 8-bit text.
void returnsonly(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    std::vector<UInt8> out;
    out.reserve(std::size_t(n));
    for (Size i = 0; i < n; ++i) {
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else {
            out.push_back(p[i] == '\n' ? UInt8('\r') : p[i]);
        }
    }
    SetHandleSize(h, Size(out.size()));
    if (!out.empty()) std::memcpy(deref(h), out.data(), out.size());
}

// The same in UTF-16 text, into a new string.
CFStringRef returnsonly(CFStringRef s) {
    const CFIndex n = CFStringGetLength(s);
    std::vector<UniChar> in(static_cast<std::size_t>(n)), out;
    if (n) CFStringGetCharacters(s, CFRangeMake(0, n), in.data());
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out.push_back('\r');
            ++i;
        } else {
            out.push_back(in[i] == '\n' ? UniChar('\r') : in[i]);
        }
    }
    return CFStringCreateWithCharacters(nullptr, out.data(), CFIndex(out.size()));
}

bool texttype(OSType type, bool control) {
    return type == textflavor || type == FOUR_CHAR_CODE("ttxt") || type == FOUR_CHAR_CODE("ttro") ||
           type == FOUR_CHAR_CODE("utxt") || type == FOUR_CHAR_CODE("UTF8") ||
           (control && type == FOUR_CHAR_CODE("HTML"));
}

// The first style scrap ('styl' resource) of a file's resource fork,
// detached for the caller; null when there is none.
Handle forkstyles(const FSRef& ref) {
    HFSUniStr255 fork{};
    if (FSGetResourceForkName(&fork)) return Handle();
    SInt16 refnum = -1;
    if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdPerm, &refnum) || refnum == -1) return Handle();
    const SInt16 saved = CurResFile();
    UseResFile(refnum);
    constexpr ResType styl = FOUR_CHAR_CODE("styl");
    Handle styles = Count1Resources(styl) > 0 ? Get1IndResource(styl, 1) : Handle();
    if (styles) {
        DetachResource(styles);
        // Resources hold the scrap in its classic byte order.
        Size size = 0;
        void* bytes = derefsize(styles, &size);
        endianswaptestylscrap(bytes, size, 0);
    }
    CloseResFile(refnum);
    UseResFile(saved);
    return styles;
}

void toend(WEReference we) {
    const SInt32 length = WEGetTextLength(we);
    WESetSelection(length, length, we);
}

// The text of a dropped text file: a '.txtn' file's counted text after its
// 12-byte header (never more than the file holds after it), a binary
// property list as XML, else the whole file.
OSErr readtextfile(const droppedfile& file, bool control, Handle* text) {
    SInt16 fork = 0;
    if (OSErr err = openfork(file.ref, &fork)) return err;
    SInt64 length = 0;
    OSErr err = FSGetForkSize(fork, &length);
    if (!err && nomemory(length + 40000)) err = memFullErr;
    SInt64 from = 0, count = length;
    bool plist = false;
    if (!err && !control && file.extension == ".txtn" && length >= 12) {
        UInt8 head[12] = {};
        ByteCount got = 0;
        if (FSReadFork(fork, fsFromStart, 0, 12, head, &got) == noErr && got == 12 && head[0] == 0 && head[1] == 0 &&
            std::memcmp(head + 4, "utxt", 4) == 0) {
            const UInt32 stated = UInt32(head[8]) << 24 | UInt32(head[9]) << 16 | UInt32(head[10]) << 8 | head[11];
            from = 12;
            count = std::min<SInt64>(stated, length - 12);
        }
    } else if (!err && file.extension == ".plist" && length >= 8) {
        UInt8 head[8] = {};
        ByteCount got = 0;
        plist = FSReadFork(fork, fsFromStart, 0, 8, head, &got) == noErr && got == 8 &&
                std::memcmp(head, "bplist00", 8) == 0;
    }
    if (!err) err = readfork(fork, from, count, text);
    (void)FSCloseFork(fork);  // the fork was only read
    if (!err && plist) {
        err = convertbinaryplist(*text, nullptr);
        if (err) {
            DisposeHandle(*text);
            *text = Handle();
        }
    }
    return err;
}

// Inserts text bytes at the selection: as Unicode text of the encoding they
// are guessed to be in, with single returns; raw (with the style scrap) with
// the control key or when they make no string.
OSErr inserttext(Handle text, Handle styles, bool control, WEReference we) {
    toend(we);
    if (!control) {
        const UInt32 encoding = sniffEncoding(text);
        Size n = 0;
        const UInt8* p = derefreadsize(text, &n);
        CFStringRef s = CFStringCreateWithBytes(nullptr, p, CFIndex(n),
                                                encoding ? CFStringEncoding(encoding) : kCFStringEncodingMacRoman, false);
        if (s) {
            CFStringRef single = returnsonly(s);
            CFRelease(s);
            const SInt32 at = WEGetTextLength(we);
            const OSErr err = single ? WEPutCFString(at, at, single, 0, we) : OSErr(memFullErr);
            CFRelease(single);
            if (!err) toend(we);
            return err;
        }
    }
    Size n = 0;
    const std::vector<UInt8> bytes = [&] {
        const UInt8* p = derefreadsize(text, &n);
        return std::vector<UInt8>(p, p + n);
    }();
    const OSErr err = WEInsert(bytes.data(), SInt32(bytes.size()), styles, Handle(), we);
    toend(we);
    return err;
}

// The rich-text reader over a record, at its selection.
OSErr readrtf(Handle rtf, WEReference we) { return OSErr(readrtfatselection(we, rtf, 0, nullptr)); }

OSErr readrtffile(const FSRef& file, const FSSpec* package, WEReference we) {
    SInt16 fork = 0;
    if (OSErr err = openfork(file, &fork)) return err;
    const OSErr err = OSErr(readrtfatselection(we, Handle(), fork, package));
    (void)FSCloseFork(fork);  // the fork was only read
    return err;
}

// Reads the "TXT.rtf" of an RTFD package folder, with its attachments.
OSErr readpackage(const std::string& folder, WEReference we) {
    FSRef folderref, textref;
    Boolean isfolder = false;
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderref, &isfolder))
        return err;
    const std::string text = folder + "/TXT.rtf";
    if (OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), &textref, nullptr)) return err;
    // The reader finds the attachments in the folder holding the file the
    // record names: the package itself, through its "TXT.rtf".
    FSSpec package{};
    if (FSGetCatalogInfo(&textref, 0, nullptr, nullptr, &package, nullptr) != noErr) return errnofolder;
    return readrtffile(textref, &package, we);
}

// A converter's temporary package (its path in the handle, up to the NUL
// that may end it) read, then deleted.
OSErr readconverted(Handle path, WEReference we) {
    const char* p = reinterpret_cast<const char*>(derefread(path));
    const std::string folder(p, strnlen(p, std::size_t(GetHandleSize(path))));
    if (folder.empty()) return badDragFlavorErr;
    const OSErr err = readpackage(folder, we);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return err;
}

} // namespace

OSErr CollectOneDraggedTextItem(DragRef drag, UInt16 number, WEReference we) {
    DragItemRef item = 0;
    if (OSErr err = GetDragItemReferenceNumber(drag, number, &item)) return err;
    const SInt32 length = WEGetTextLength(we);
    if (_WEReceiveDragItem(drag, item, length, we) == noErr) {
        toend(we);
        return noErr;
    }
    // What a failed reading put in goes before the item is read again.
    if (const SInt32 end = WEGetTextLength(we); end > length)
        if (OSErr err = WEPut(length, end, nullptr, 0, 0xFFF, 0, 0, nullptr, nullptr, we)) return err;
    const bool control = controldrag(drag);
    handleguard text, styles;
    if (!hasflavor(drag, item, textflavor)) {
        droppedfile file;
        if (OSErr err = readdroppedfile(drag, item, true, &file)) return err;
        if (file.folder || !texttype(file.type, control)) return noErr;
        if (OSErr err = readtextfile(file, control, &text.h)) return err;
        if (file.type != textflavor) styles.h = forkstyles(file.ref);
    } else {
        if (OSErr err = flavorhandle(drag, item, textflavor, 40000, &text.h)) return err;
        if (hasflavor(drag, item, FOUR_CHAR_CODE("styl"))) {
            if (OSErr err = flavorhandle(drag, item, FOUR_CHAR_CODE("styl"), 40000, &styles.h)) return err;
        }
    }
    return inserttext(text.h, styles.h, control, we);
}

OSErr CollectOneRTFItemIntoWERec(DragRef drag, UInt16 number, WEReference we) {
    DragItemRef item = 0;
    if (OSErr err = GetDragItemReferenceNumber(drag, number, &item)) return err;
    const bool raw = controldrag(drag);
    handleguard data;
    if (hasflavor(drag, item, rtfflavor)) {
        if (OSErr err = flavorhandle(drag, item, rtfflavor, 100000, &data.h)) return err;
        if (raw) {
            returnsonly(data.h);
            const std::vector<UInt8> bytes(derefread(data.h), derefread(data.h) + GetHandleSize(data.h));
            return WEInsert(bytes.data(), SInt32(bytes.size()), Handle(), Handle(), we);
        }
        return readrtf(data.h, we);
    }
    droppedfile file;
    if (OSErr err = readdroppedfile(drag, item, false, &file)) return err;
    OSType type = file.type;
    // The extension table calls HTML and web archives rich text; they are
    // read as what they are.
    if (type == rtfflavor && (file.extension == ".htm" || file.extension == ".html")) type = FOUR_CHAR_CODE("HTML");
    if (type == rtfflavor && file.extension == ".webarchive") type = FOUR_CHAR_CODE("weba");
    const bool word = type == FOUR_CHAR_CODE("W8BN") || type == FOUR_CHAR_CODE("WDBN");
    if (word || type == FOUR_CHAR_CODE("DOCX")) {
        if (OSErr err = readwholefile(file.ref, 0, &data.h)) return err == memFullErr ? OSErr(-41) : err;
        const OSErr converted = documenttortfd(word ? 18 : 19, data.h);
        if (converted) return badDragFlavorErr;
        return readconverted(data.h, we);
    }
    if (!raw && type == FOUR_CHAR_CODE("HTML")) {
        if (OSErr err = readwholefile(file.ref, 0, &data.h)) return err;
        // Relative references (pictures) resolve against the file's folder.
        const std::string folder = std::filesystem::path(file.path).parent_path().string();
        handleguard base;
        if (PtrToHand(folder.data(), &base.h, Size(folder.size())) != noErr) return memFullErr;
        if (htmlandbasetortfd(data.h, base.h)) return badDragFlavorErr;
        return readconverted(data.h, we);
    }
    if (!raw && type == FOUR_CHAR_CODE("weba")) {
        if (OSErr err = readwholefile(file.ref, 0, &data.h)) return err;
        if (documenttortfd(20, data.h)) return badDragFlavorErr;
        return readconverted(data.h, we);
    }
    if (!raw && type == FOUR_CHAR_CODE("PDF ")) {
        if (OSErr err = readwholefile(file.ref, 0, &data.h)) return err;
        if (!pdftortf(data.h)) return badDragFlavorErr;
        const float scale = mainglobals.rtfscale;
        mainglobals.rtfscale = 1.3333334f;
        const OSErr err = readrtf(data.h, we);
        mainglobals.rtfscale = scale;
        return err;
    }
    const bool package = type == foldertype && file.name.size() > 5 && lower(file.name).ends_with(".rtfd");
    if (type != rtfflavor && type != FOUR_CHAR_CODE("RTFD") && !package) return noErr;
    if (file.folder) {
        if (raw) {
            FSRef textref;
            const std::string text = file.path + "/TXT.rtf";
            if (FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), &textref, nullptr)) return errnofolder;
            if (OSErr err = readwholefile(textref, 100000, &data.h)) return err;
        } else {
            return readpackage(file.path, we);
        }
    } else if (raw) {
        if (OSErr err = readwholefile(file.ref, 100000, &data.h)) return err;
    } else {
        return readrtffile(file.ref, nullptr, we);
    }
    returnsonly(data.h);
    const std::vector<UInt8> bytes(derefread(data.h), derefread(data.h) + GetHandleSize(data.h));
    return WEInsert(bytes.data(), SInt32(bytes.size()), Handle(), Handle(), we);
}

void weAdjustInsertPtForMove(SInt32* insertion) {
    const WEReference we = mainglobals.fieldwe;
    if (!werec(we)) return;
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    _WEIntelligentCut(&start, &end, we);
    const SInt32 length = WEGetTextLength(we);
    auto blank = [&](SInt32 at) {
        const SInt16 c = WEGetChar(at, we);
        return c == 13 || c == ' ';
    };
    // A whole word moved from between blanks takes the space after it along.
    const bool wordstart = start == 0 || blank(start - 1);
    if (wordstart && end > start && !blank(start) && !blank(end - 1) && end < length && WEGetChar(end, we) == ' ')
        ++end;
    if (start < *insertion) *insertion -= std::min(end, *insertion) - start;
    if (wefeature(werec(we), weFUndo)) (void)_WEModify(start, end, 0, weAKDrag, weSaveAll, we);
    if (_WEDeleteRange(start, end, we) == noErr) (void)_WERedraw(start, start, we);
    mainglobals.fieldchanged = 1;
    SetWERecDirtyFlag(we, 1);
}

namespace {

// The gathered drop copied out of its scratch record: text, style scrap,
// objects, paragraph formats and rulers, inserted together.
struct transfer {
    Handle text{}, styles{}, soup{}, paras{}, rulers{};
    ~transfer() {
        for (Handle h : {text, styles, soup, paras, rulers})
            if (h) DisposeHandle(h);
    }
};

// The items of the drag gathered into a scratch record and copied out.
// Dropped text that brings no style of its own takes the style of the
// target's text at the insertion offset (that of the character before it,
// as typing there would); only what needs another font to be kept (Greek
// letters, dingbats) carries a font of its own.
OSErr gather(DragRef drag, bool rich, const spot& target, WEReference targetrecord, SInt32 insertion,
             transfer* out) {
    WEReference scratch;
    const LongRect none{0, 0, 0, 0};
    if (OSErr err = WENew(&none, &none, 0, &scratch)) return err;
    WEFeatureFlag(weFInhibitRedraw, weBitSet, scratch);
    WEFeatureFlag(weFInhibitRecal, weBitSet, scratch);
    if (!rich && werec(targetrecord)) {
        WERunAttributes run;
        _WEGetExtRunInfo(insertion - 1, &run, targetrecord);
        WEStyle style = run.runAttrs;
        style.tsObject = Handle();
        // Short of memory the scratch keeps its own style.
        (void)_WESetStyleRange(0, 0, weDoAllStyle, &style, scratch);
    }
    SetAllowObjectsFlag(scratch, allowsobjects(&target));
    // Links made while the items are read become field objects here, so that
    // they reach the field through the object soup (a link record never does).
    if (allowsobjects(&target)) WEInstallObjectHandlers(scratch);
    UInt16 items = 0;
    (void)CountDragItems(drag, &items);
    OSErr err = noErr;
    for (UInt16 i = 1; i <= items && !err; ++i) {
        if (rich) {
            toend(scratch);
            err = CollectOneRTFItemIntoWERec(drag, i, scratch);
        } else {
            err = CollectOneDraggedTextItem(drag, i, scratch);
        }
    }
    if (!err) {
        for (Handle* h : {&out->text, &out->styles, &out->soup, &out->paras, &out->rulers}) *h = NewHandle(0);
        const SInt32 length = WEGetTextLength(scratch);
        err = WECopyRange(0, length, out->text, out->styles, out->soup, scratch);
        if (!err) (void)WEStreamRange(0, length, FOUR_CHAR_CODE("WEpf"), 0, out->paras, scratch);
        if (!err) (void)WEStreamRange(0, length, FOUR_CHAR_CODE("WEru"), 0, out->rulers, scratch);
    }
    WEDispose(scratch);
    return err;
}

// "mouseDrop " and the insertion offset to the target field; a script
// error is reported when report is set.
dropverdict askfield(Handle list, SInt16 index, SInt32 offset, WindowRef window, bool report = true) {
    if (mainglobals.lockmessages) return dropverdict::perform;
    const std::string text = "mouseDrop " + std::to_string(offset);
    Str255 message;
    message[0] = UInt8(text.size());
    std::memcpy(message + 1, text.data(), text.size());
    return askdrop([&] { return spotsend(0, list, index, message, window); }, report);
}

// What a drop into a field brings: text, rich text, or the picture of its
// one item, embedded as an object.
enum class dropped { text, rich, picture };

struct pictureguard {
    PicHandle p{};
    ~pictureguard() {
        if (p) KillPicture(p);
    }
};

bool receivetext(WindowRef window, DragRef drag, dropped kind) {
    const bool rich = kind == dropped::rich, picture = kind == dropped::picture;
    // The front card window: the message box and palettes float above it.
    const WindowRef front = topwindow();
    gDrag.topbeforedrag = front;
    // The drop comes after the drag left the window: the finders look at it again.
    gDrag.dragwindow = window;
    Point mouse{0, 0};
    (void)GetDragMouse(drag, &mouse, nullptr);
    Handle list{};
    SInt16 index = -1;
    WEReference target;
    const bool open = DragIsInOpenField(mouse, &list, &index, &target);
    const bool other = !open && DragIsInOtherField(mouse, &list, &index, &target);
    bool taken = false;
    auto finish = [&] {
        windloc w{};
        if (getwind(window, &w)) {
            PortGuard guard(GetWindowPort(window));
            if (mainglobals.fieldwe && mainglobals.fieldwind == window) {
                if ((rich || picture) && taken) {
                    WESelView(mainglobals.fieldwe);
                    updatewescrollbar(mainglobals.fieldspots, mainglobals.fieldidx, nullptr, nullptr, nullptr,
                                      mainglobals.fieldwe);
                }
                (void)WECalText(mainglobals.fieldwe);
            }
            // Drawn from wherever the drop leaves the current window.
            drawedit(&w, nullptr);
        }
        return taken;
    };
    if ((!open && !other) || !gDrag.canaccept || (open && gDrag.insertposition == -1)) return finish();
    const spot targetpart = gDrag.targetobj;
    // Pictures go only into styled-text fields.
    if (picture && !usesnewtext(&targetpart)) return finish();
    PortGuard guard(GetWindowPort(window));
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    DragAttributes attributes = 0;
    (void)GetDragAttributes(drag, &attributes);
    bool move = false;
    DragItemRef item = 0;
    pictureguard image;
    // A picture of a 'PICT' flavour may move within its field; one read
    // from a file is always a copy, and its handler's errors go unreported.
    bool rawpicture = false;
    if (picture) {
        if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return finish();
        rawpicture = hasflavor(drag, item, pictflavor);
    }
    if (open && (attributes & kDragInsideSenderWindow) && !gDrag.isspot && (!picture || rawpicture)) {
        SInt32 start = 0, end = 0;
        WEGetSelection(&start, &end, target);
        if (start != end && gDrag.insertposition >= start && gDrag.insertposition <= end) return finish();
        move = !optiondrag(drag);
    }
    transfer t;
    SInt32 insertion = gDrag.insertposition;
    if (insertion < 0) insertion = WEGetTextLength(target);
    if (picture) {
        const SInt16 err = droppedpicture(drag, item, &image.p);
        if (err > 0) showerrordialog(err);
        if (err) return finish();
    } else if (gather(drag, rich, targetpart, target, insertion, &t) != noErr || GetHandleSize(t.text) == 0) {
        return finish();
    }
    // The field is held by its ID: a handler of "mouseDrop" (or of the
    // messages of closing and opening fields below) may delete it, delete
    // another part of its list, change it or go elsewhere. Then the drop is
    // the handler's, and ends.
    const sessionpart held(open ? mainglobals.fieldwind : window, list, index);
    auto holds = [&](WEReference we) { return held.holds(we, &list, &index); };
    const dropverdict verdict = askfield(list, index, insertion, window, !picture || rawpicture);
    if (!holds(target) || (open && (mainglobals.fieldwe != target || mainglobals.fieldidx != index))) {
        taken = true;
        return finish();
    }
    if (gDrag.caretoffset != -1) erasedropcaret(target);
    if (verdict == dropverdict::taken) {
        taken = true;
        return finish();
    }
    if (verdict != dropverdict::perform) return finish();
    if (attributes & kDragHasLeftSenderWindow) myHideDragHilite();
    bool action = false;
    if (move && wefeature(werec(target), weFUndo)) {
        if (WEBeginAction(target) != noErr) return finish();
        action = true;
        weAdjustInsertPtForMove(&insertion);
    }
    if (!open) {
        (void)putdownfield();  // its handler's error was reported; the drop goes on when the field is still there
        if (!held.find(&list, &index) || putupfield(window, list, index) != noErr || !holds(mainglobals.fieldwe) ||
            mainglobals.fieldidx != index || mainglobals.fieldspots != list) {
            if (action) (void)WEEndAction(weAKDrag, target);
            return finish();
        }
        mainglobals.fieldchanged = 1;
    }
    const WEReference field = mainglobals.fieldwe;
    WESetSelection(insertion, insertion, field);
    OSErr err = noErr;
    if (picture) {
        // The field's own handlers make the object: they read its owner here.
        mainglobals.newobjdata = mainglobals.fieldspots;
        mainglobals.newobjkind = mainglobals.fieldidx;
        mainglobals.newobjextra = mainglobals.fieldwind.id;
        Rect frame;
        QDGetPictureBounds(image.p, &frame);
        const Point size{SInt16(frame.bottom - frame.top), SInt16(frame.right - frame.left)};
        err = WEInsertObject(pictflavor, Handle(image.p.id), size, field);
        if (!err) image.p = PicHandle();  // the field's object owns it now
        mainglobals.newobjdata = Handle();
        mainglobals.newobjkind = 0;
        mainglobals.newobjextra = 0;
    } else {
        const std::vector<UInt8> bytes(derefread(t.text), derefread(t.text) + GetHandleSize(t.text));
        if (rich) setParsingRTF(true);
        err = WEInsertFormattedText(bytes.data(), SInt32(bytes.size()), t.styles, t.soup, t.paras, t.rulers, field);
        if (rich) setParsingRTF(false);
    }
    // A new object's handler may have taken the field away.
    if (!holds(field) || mainglobals.fieldwe != field) {
        if (action) (void)WEEndAction(weAKDrag, target);
        taken = true;
        return finish();
    }
    if (!err) {
        if (kind == dropped::text) {
            SInt32 start = 0, end = 0;
            WEGetSelection(&start, &end, field);
            WESetSelection(insertion, end, field);
            updatewescrollbar(mainglobals.fieldspots, mainglobals.fieldidx, nullptr, nullptr, nullptr, field);
        }
        mainglobals.fieldchanged = 1;
        SetWERecDirtyFlag(field, 1);
        if (window != front && GetWindowKind(window) != palettekind) {
            WEFeatureFlag(weFOutlineHilite, weBitSet, field);
            WEDeactivate(field);
        }
        taken = true;
    }
    if (action) (void)WEEndAction(weAKDrag, target);
    return finish();
}

bool textlike(FlavorType flavor) {
    return flavor == textflavor || flavor == rtfflavor || flavor == pictflavor || flavor == movieflavor;
}

bool wantsobjects(FlavorType flavor) { return flavor == pictflavor || flavor == movieflavor; }

// Takes the caret off the previous target when the target changes.
void leavetarget(WEReference next) {
    if (gDrag.targetrec && gDrag.targetrec != next.id) erasedropcaret(WEReference(gDrag.targetrec));
}

void notarget() {
    myHideDragHilite();
    gDrag.targetq = Handle();
    gDrag.targetidx = -1;
    gDrag.cursorincontent = false;
    SetThemeCursor(kThemeArrowCursor);
}

} // namespace

bool ReceiveTextDropInBrowseWd(WindowRef window, DragRef drag) { return receivetext(window, drag, dropped::text); }
bool receiverichtextinbrowsewd(WindowRef window, DragRef drag) { return receivetext(window, drag, dropped::rich); }
bool receivepictureinbrowsefield(WindowRef window, DragRef drag) {
    return receivetext(window, drag, dropped::picture);
}

void TrackDragInBrowseWd(WindowRef window, DragRef drag, DragAttributes attributes, FlavorType flavor) {
    if (!drag || !window) return;
    Point mouse{0, 0};
    (void)GetDragMouse(drag, &mouse, nullptr);
    gDrag.inopenfield = false;
    gDrag.isfavorite = false;
    const Point card = dragcardpoint(window, gDrag.targetdesk, mouse);
    PortGuard guard(GetWindowPort(window));
    // Favourites: of the card, background or window (the whole content is
    // the target), then of the part under the mouse (a candidate the field
    // finders below may still take with an insertion point).
    Handle favoritelist{};
    SInt16 favoriteindex = -1;
    spot favoritepart{};
    if (mainglobals.allowfavorites) {
        if (dragiswindowfavorite(drag, gDrag.targetdesk)) {
            if (gDrag.targetrec) erasedropcaret(WEReference(gDrag.targetrec));
            gDrag.targetrec = 0;
            gDrag.targetq = Handle();
            gDrag.targetidx = -1;
            gDrag.insertposition = gDrag.lastoffset = -1;
            HiliteDragWindow(drag, window);
            gDrag.cursorincontent = gDrag.iswindowfavorite = gDrag.isfavorite = true;
            SetThemeCursor(kThemeCopyArrowCursor);
            return;
        }
        if (gDrag.iswindowfavorite) {
            myHideDragHilite();
            gDrag.cursorincontent = false;
        }
        gDrag.iswindowfavorite = false;
        if (DragIsOnFavoritePart(mouse, drag, &favoritelist, &favoriteindex)) {
            favoritepart = gDrag.targetobj;
            gDrag.isfavorite = true;
        }
    }
    const bool favorite = gDrag.isfavorite;
    // A favourite candidate becomes the target with its own band.
    const auto favoritetarget = [&] {
        gDrag.targetobj = favoritepart;
        if (gDrag.targetq == favoritelist && gDrag.targetidx == favoriteindex && gDrag.cursorincontent) {
            SetThemeCursor(kThemeCopyArrowCursor);
            return;
        }
        HiliteDragTarget(drag, favoritepart);
        SetThemeCursor(kThemeCopyArrowCursor);
        gDrag.targetq = favoritelist;
        gDrag.targetidx = favoriteindex;
        gDrag.cursorincontent = true;
    };
    if (!favorite && (!mainglobals.allowautoflavors || !textlike(flavor))) return notarget();
    const bool ownfield = !(attributes & kDragHasLeftSenderWindow) && !gDrag.isspot;
    Handle list{};
    SInt16 index = -1;
    WEReference record;
    if (DragIsInOpenField(mouse, &list, &index, &record) && (!wantsobjects(flavor) || GetAllowObjectsFlag(record))) {
        leavetarget(record);
        SetThemeCursor((optiondrag(drag) || (GetCurrentKeyModifiers() & optionKey)) ? kThemeCopyArrowCursor
                                                                                       : kThemeArrowCursor);
        const bool same = gDrag.targetq == list && gDrag.targetidx == index && gDrag.cursorincontent;
        // The field the drag began in shows no band of its own, but the band
        // of the target it comes from goes all the same.
        if (!same && ownfield) {
            myHideDragHilite();
        } else if (!same) {
            HiliteDragField(drag, gDrag.targetobj);
        }
        gDrag.targetrec = record.id;
        DoInsertCaret(card, list, index, record);
        gDrag.cursorincontent = true;
        gDrag.targetq = list;
        gDrag.targetidx = index;
        return;
    }
    if (DragIsInOtherField(mouse, &list, &index, &record) && (!wantsobjects(flavor) || GetAllowObjectsFlag(record))) {
        leavetarget(record);
        const bool same = gDrag.targetq == list && gDrag.targetidx == index && gDrag.cursorincontent;
        if (!same) HiliteDragField(drag, gDrag.targetobj);
        SetThemeCursor(kThemeCopyArrowCursor);
        gDrag.targetrec = record.id;
        DoInsertCaret(card, list, index, record);
        gDrag.cursorincontent = true;
        gDrag.targetq = list;
        gDrag.targetidx = index;
        return;
    }
    if (gDrag.targetrec) erasedropcaret(WEReference(gDrag.targetrec));
    gDrag.insertposition = gDrag.lastoffset = -1;
    gDrag.targetrec = 0;
    const SInt16 previous = gDrag.targetidx;
    gDrag.targetidx = -1;
    if (favorite) {
        gDrag.targetidx = previous;
        return favoritetarget();
    }
    if (flavor == pictflavor && DragIsInPictureDataContainer(mouse, &list, &index)) {
        if (gDrag.targetq == list && previous == index && gDrag.cursorincontent) {
            gDrag.targetidx = index;
            SetThemeCursor(kThemeCopyArrowCursor);
            return;
        }
        HiliteDragTarget(drag, gDrag.targetobj);
        SetThemeCursor(kThemeCopyArrowCursor);
        gDrag.targetq = list;
        gDrag.targetidx = index;
        gDrag.cursorincontent = true;
        return;
    }
    notarget();
}
