// The rtfMerge command: RTF and RTFD documents joined, optionally with a
// separator item after each, into one styled text written to a file or put
// into a container.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/fred.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "properties/heldref.h"
#include "render/fieldconfig.h"
#include "render/fieldimport.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The texts of a file-list line, the joined title and a separator item are
// held in 255-character buffers: longer ones are cut.
constexpr std::size_t maxtext = 255;

std::string cut(std::string s) {
    if (s.size() > maxtext) s.resize(maxtext);
    return s;
}

// The three new-object words, saved and restored on every path.
struct newobjsaved {
    Handle data = mainglobals.newobjdata;
    SInt32 kind = mainglobals.newobjkind;
    SInt32 extra = mainglobals.newobjextra;
    newobjsaved() { clear(); }
    ~newobjsaved() { restore(); }
    newobjsaved(const newobjsaved&) = delete;
    newobjsaved& operator=(const newobjsaved&) = delete;
    static void clear() {
        mainglobals.newobjdata = Handle();
        mainglobals.newobjkind = 0;
        mainglobals.newobjextra = 0;
    }
    void restore() const {
        mainglobals.newobjdata = data;
        mainglobals.newobjkind = decltype(mainglobals.newobjkind)(kind);
        mainglobals.newobjextra = decltype(mainglobals.newobjextra)(extra);
    }
};

struct screenheld {
    bool held = false;
    ~screenheld() {
        if (held) (void)unlockscreen();
    }
};

struct recordheld {
    WEReference we = newscratchrecord();
    ~recordheld() { disposescratchrecord(we); }
};

std::string handtext(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    return std::string(reinterpret_cast<const char*>(p), std::size_t(n));
}

// The path of a name in a folder, when something is there.
bool presentin(SInt16 vref, SInt32 dirid, const std::string& name, std::string* path) {
    if (name.empty() || name.size() > maxtext) return false;
    Str255 s{};
    s[0] = UInt8(name.size());
    std::memcpy(s + 1, name.data(), name.size());
    if (fsitempath(vref, dirid, s, path) != noErr) return false;
    std::error_code ec;
    return fs::exists(*path, ec);
}

// A path text as the name in its folder: 0, 37 without memory, or
// errnofolder when it names no folder.
SInt16 splitpath(const std::string& text, Str255 name, SInt16* vref, SInt32* dirid) {
    Handle h = NewHandle(Size(text.size()));
    if (!h) return errnomemory;
    HandleGuard g(h);
    std::memcpy(deref(h), text.data(), text.size());
    return decomposepath(h, name, vref, dirid) == 0 ? 0 : errnofolder;
}

bool presentpath(const std::string& line, std::string* path) {
    Str255 name{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (splitpath(line, name, &vref, &dirid) != 0) return false;
    return presentin(vref, dirid, std::string(reinterpret_cast<const char*>(name + 1), name[0]), path);
}

// A document found as a path itself, in the default folder, or in the folder
// of the current window's project.
bool finddocument(const std::string& line, std::string* path) {
    if (presentpath(line, path)) return true;
    if (presentin(mainglobals.defvol, mainglobals.defdir, line, path)) return true;
    return presentpath(":" + line, path);
}

// Reads one document at the end of the record: 0, 37 or 191.
SInt16 readdocument(const std::string& path, EngineTextTarget& target) {
    std::error_code ec;
    std::string file = path;
    FSSpec package{};
    const FSSpec* folder = nullptr;
    if (fs::is_directory(path, ec)) {
        // The reader looks for the attachments in the folder that holds the
        // file it is given: "TXT.rtf", inside the package.
        file = path + "/TXT.rtf";
        if (!fs::is_regular_file(file, ec)) return errrichtext;
        Boolean isfolder = false;
        if (FSPosixPathMakeFSSpec(file.c_str(), &package, &isfolder) != noErr) return errnofolder;
        folder = &package;
    }
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) != noErr) return errrichtext;
    SInt16 fork = 0;
    if (FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork) != noErr) return errrichtext;
    SInt64 length = 0;
    if (FSGetForkSize(fork, &length) != noErr) {
        (void)FSCloseFork(fork);  // the fork was only read
        return errrichtext;
    }
    const SInt32 end = target.TextLength();
    target.SetSelection(end, end);
    const long err = RTFReadFileCrutch(end, end, target, fork, folder);
    (void)FSCloseFork(fork);  // the fork was only read
    if (err == -108 || err == -117) return errnomemory;
    return err ? errrichtext : 0;
}

// The RTF bytes written to a file at the path, or for an RTFD package to
// "TXT.rtf" inside the folder of that name.
SInt16 writefile(const std::string& given, bool package, Handle rtf) {
    Str255 name{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    if (const SInt16 err = splitpath(given, name, &vref, &dirid)) return err;
    std::string path;
    if (fsitempath(vref, dirid, name, &path) != noErr) return errnofolder;
    std::error_code ec;
    if (package) {
        fs::create_directory(path, ec);
        if (!fs::is_directory(path, ec)) return errrichtext;
        path += "/TXT.rtf";
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return errrichtext;
    Size n = 0;
    const UInt8* p = derefreadsize(rtf, &n);
    const bool ok = std::fwrite(p, 1, std::size_t(n), f) == std::size_t(n);
    return std::fclose(f) == 0 && ok ? 0 : errrichtext;
}

// An item of the texts around a document title.
std::string indstring(SInt16 index) {
    Str255 s{};
    GetIndString(s, 1014, index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

bool styledfield(const spot& s) { return s.cls == classfield && (s.style == 300 || s.style == 301); }

// The merged RTF into the field the tokens name: 210 for a part of another
// style, which keeps what it holds.
SInt16 intofield(hier* path, atom* tokens, const UInt8* text, Handle vars, Handle rtf) {
    props::heldref held;
    SInt32 used = 0;
    if (SInt16 err = readobj(path, tokens, text, vars, &used, &held.ref)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 ||
        ref.partindex >= entrycount<spot>(ref.partlist))
        return errnopart;
    if (readisfield(&ref))
        if (SInt16 err = putdownfield()) return err;
    spot part = loadentry<spot>(ref.partlist, ref.partindex);
    if (!styledfield(part)) return errnotapplicable;
    mainglobals.newobjdata = ref.partlist;
    mainglobals.newobjkind = ref.partindex;
    mainglobals.newobjextra = ref.location.window.id;
    if (SInt16 err = importrtf(&part, rtf, 0, nullptr)) return err;
    storeentry(ref.partlist, ref.partindex, part);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    if (props::showsref(ref) && spotshown(part)) {
        invalspot(ref.partlist, ref.partindex);
        drawread(&ref);
    }
    return 0;
}

} // namespace

SInt16 comRTFmerge(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    UpdateWatchCursor();
    SInt32 at = 1, used = 0;
    HandleGuard list;
    {
        fred value{};
        if (SInt16 err = expression(path, atoms + at, text, vars, &used, &value)) return err;
        at += used;
        Handle h{};
        const SInt16 err = fredtonewh(&value, &h);
        disposfred(&value);
        if (err) return err;
        list.reset(h);
    }
    newobjsaved saved;

    std::string title;
    bool separated = false;
    std::string separators;
    bool tofile = false, package = false, into = false;
    std::string filepath;
    SInt32 destat = 0;
    while (atoms[at].token != tkendofline) {
        const UInt16 word = atoms[at].token;
        ++at;
        fred value{};
        if (word == tktitle || word == tkusing) {
            if (SInt16 err = expression(path, atoms + at, text, vars, &used, &value)) return err;
            at += used;
            Handle h{};
            const SInt16 err = fredtonewh(&value, &h);
            disposfred(&value);
            if (err) return err;
            HandleGuard g(h);
            if (word == tktitle) {
                title = cut(indstring(1) + handtext(h) + indstring(2));
            } else {
                separated = true;
                separators = handtext(h);
            }
        } else if (word == tkinto) {
            objread r{};
            if (whichobj(atoms + at, nullptr) == objpart) {
                if (SInt16 err = readobj(path, atoms + at, text, vars, &used, &r)) return err;
                writeobj(&r);
            } else {
                if (SInt16 err = destination(path, atoms + at, text, vars, &used, &r, 1, 0)) return err;
                writeobj(&r);
            }
            destat = at;
            at += used;
            into = true;
            tofile = false;
        } else if (word == tkto) {
            package = false;
            if (atoms[at].token == tkrtf || atoms[at].token == tkrtfd) {
                package = atoms[at].token == tkrtfd;
                ++at;
                if (atoms[at].token != tkfile) return errnodataorfile;
            } else if (atoms[at].token != tkfile) {
                if (SInt16 err = expression(path, atoms + at, text, vars, &used, &value)) return err;
                at += used;
                Handle words{};
                const SInt16 err = tokenizefred(&value, &words);
                disposfred(&value);
                if (err) return err;
                HandleGuard g(words);
                const UInt16 kind = GetHandleSize(words) >= Size(sizeof(atom))
                                        ? reinterpret_cast<const atom*>(derefread(words))->token
                                        : UInt16(0);
                if (kind == tkrtfd)
                    package = true;
                else if (kind != tkrtf)
                    return errsyntax;
                if (atoms[at].token != tkfile) return errnodataorfile;
            }
            ++at;
            if (SInt16 err = expression(path, atoms + at, text, vars, &used, &value)) return err;
            at += used;
            Handle h{};
            const SInt16 err = fredtonewh(&value, &h);
            disposfred(&value);
            if (err) return err;
            HandleGuard g(h);
            filepath = handtext(h);
            tofile = true;
            into = false;
        } else {
            return errextrawords;
        }
    }
    if (!tofile && !into) return errnoto;

    // Every document is found before any is read.
    std::vector<std::string> documents;
    {
        const std::string all = handtext(list.get());
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t stop = all.find('\r', start);
            if (stop == std::string::npos) stop = all.size();
            const std::string line = cut(all.substr(start, stop - start));
            start = stop + 1;
            if (line.empty()) continue;
            std::string found;
            if (!finddocument(line, &found)) return errnofolder;
            documents.push_back(found);
        }
    }

    recordheld scratch;
    if (!scratch.we) return errnomemory;
    // The documents' pictures and links come in as objects; a field that
    // takes no objects drops them when the merged text is read into it.
    SetAllowObjectsFlag(scratch.we, true);
    WEInstallObjectHandlers(scratch.we);
    EngineTextTarget merged(scratch.we);
    (void)merged.FeatureFlag(weFInhibitRecal, 1);
    screenheld screen;
    (void)lockscreen();
    screen.held = true;

    // The separator items: the last one ends with the return appended to
    // the text and is used for every document after the items run out.
    std::vector<std::string> items;
    if (separated) {
        const std::string all = separators + "\r";
        const char delimiter = char(mainglobals.itemdel);
        std::size_t start = 0;
        for (;;) {
            const std::size_t stop = all.find(delimiter, start);
            if (stop == std::string::npos) {
                items.push_back(cut(all.substr(start)));
                break;
            }
            items.push_back(cut(all.substr(start, stop - start)));
            start = stop + 1;
        }
    }
    std::size_t next = 0;
    for (const std::string& document : documents) {
        if (SInt16 err = readdocument(document, merged)) return err;
        if (separated) {
            const std::string& item = items[std::min(next, items.size() - 1)];
            if (next < items.size()) ++next;
            const SInt32 end = merged.TextLength();
            merged.SetSelection(end, end);
            if (!item.empty() && merged.Put(item.data(), SInt32(item.size())) != noErr) return errnomemory;
        }
    }
    saved.restore();
    (void)merged.FeatureFlag(weFInhibitRecal, 0);
    linefeedstoreturns(scratch.we);

    // A file and a variable get a document whose last paragraph ends with a
    // paragraph mark. A field is given the merged text itself: its RTF gets
    // no mark the text lacks, which reading it back would add as a return.
    const bool intopart = !tofile && whichobj(atoms + destat, nullptr) == objpart;
    Handle rtf = NewHandle(0);
    if (!rtf) return errnomemory;
    HandleGuard rtfheld(rtf);
    {
        const long err = RTFWriteHandleCrutch(0, merged.TextLength(), merged, rtf,
                                              title.empty() ? nullptr : title.c_str(), intopart ? 0 : 1);
        if (err) return err == -108 || err == -117 ? errnomemory : errrichtext;
    }
    if (tofile) return writefile(filepath, package, rtf);

    if (intopart) {
        // The objects of the merged text are announced once it is the field's.
        heldannouncements announced;
        const SInt16 err = intofield(path, atoms + destat, text, vars, rtf);
        saved.restore();
        if (err) announced.drop();
        return err;
    }
    objread r{};
    if (SInt16 err = destination(path, atoms + destat, text, vars, &used, &r, 1, 0)) return err;
    fred value{};
    if (r.contkind == 1) {
        // A variable receives the RTF text.
        if (SInt16 err = handtonewfred(rtf, &value)) {
            writeobj(&r);
            return err;
        }
    } else {
        // The message box and the selection receive the merged plain text.
        HandleGuard plain(NewHandle(0));
        if (!plain.get() || merged.StreamText(0, merged.TextLength(), plain.get()) != noErr) {
            writeobj(&r);
            return errnomemory;
        }
        if (SInt16 err = handtonewfred(plain.get(), &value)) {
            writeobj(&r);
            return err;
        }
    }
    return pututil(&r, &value, putinto);
}
