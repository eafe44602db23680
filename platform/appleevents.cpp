// Descriptors, lists, records and events kept in their flattened form, with
// every length checked; the coercions between the simple types.
#include "platform/appleevents.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/textutils.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <strings.h>

namespace {

// Keeps Apple event data as flat bytes in a handle and decodes it afresh for each operation. A
// change reads the bytes into a group of items, edits that group in memory and writes the whole of
// it back; a read picks one item, coerces it to the type asked for and hands out a new descriptor
// or fills a buffer. Bytes of container types are checked before a descriptor is made from them
// and again when they are decoded. Tables of installed event handlers and coercions are shared by
// the whole process; dispatch and coercion look them up there.
constexpr UInt32 magiclist = FOUR_CHAR_CODE("VLAL");
constexpr UInt32 magicrecord = FOUR_CHAR_CODE("VLAR");
constexpr UInt32 magicevent = FOUR_CHAR_CODE("VLAE");
// Nesting deeper than this is refused, so hostile data cannot exhaust the stack.
constexpr int deepest = 32;

// The keyword matters in records and events; AEPutDesc stores 0 for the items of a plain list.
struct item {
    AEKeyword keyword = 0;
    DescType type = 0;
    std::string bytes;
};

struct group {
    bool record = false;
    std::vector<item> items;
};

UInt32 be32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
void put32(std::string& s, UInt32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    s.append(b, 4);
}

bool iscontainer(DescType t) { return t == typeAEList || t == typeAERecord || t == typeAppleEvent; }

bool validdata(DescType type, const UInt8* p, std::size_t n, int depth);

// Reads a group's items at p; the number of bytes it took, or 0 on damage.
std::size_t readgroup(const UInt8* p, std::size_t n, group* out, int depth) {
    // A group is a four-byte mark, a four-byte count, then for each item a keyword, a type, a
    // length and that many bytes. A list holding one two-byte item therefore takes 8 + 12 + 2 = 22
    // bytes. With out null, the group is checked without being kept.
    if (n < 8 || depth > deepest) return 0;
    const UInt32 magic = be32(p);
    if (magic != magiclist && magic != magicrecord) return 0;
    const UInt32 count = be32(p + 4);
    std::size_t at = 8;
    if (out) {
        out->record = magic == magicrecord;
        out->items.clear();
    }
    for (UInt32 i = 0; i < count; ++i) {
        // The position never passes n, so the subtraction cannot wrap. Lengths are compared with
        // what is left, not added to the position, so a huge length cannot overflow the sum. A
        // false count needs no check of its own: the loop fails as soon as the bytes run out.
        if (n - at < 12) return 0;
        item it;
        it.keyword = be32(p + at);
        it.type = be32(p + at + 4);
        const UInt32 length = be32(p + at + 8);
        at += 12;
        if (length > n - at) return 0;
        // This and validdata call each other, one level deeper each time, which is how the depth
        // limit takes effect. The outermost group is at depth 0, so a group at depth 32 is still
        // read and one at 33 is refused.
        if (iscontainer(it.type) && !validdata(it.type, p + at, length, depth + 1)) return 0;
        if (out) {
            it.bytes.assign(reinterpret_cast<const char*>(p + at), length);
            out->items.push_back(std::move(it));
        }
        at += length;
    }
    // At least 8 on success, so 0 can stand for damage.
    return at;
}

// Simple types pass whatever their bytes are; a container must use up its bytes exactly, so
// trailing bytes count as damage just as missing ones do.
bool validdata(DescType type, const UInt8* p, std::size_t n, int depth) {
    if (!iscontainer(type)) return true;
    if (n == 0) return true;  // an empty list, record or event
    if (type == typeAppleEvent) {
        if (n < 4 || be32(p) != magicevent) return false;
        const std::size_t a = readgroup(p + 4, n - 4, nullptr, depth);
        if (!a) return false;
        const std::size_t b = readgroup(p + 4 + a, n - 4 - a, nullptr, depth);
        // An event is its own mark followed by two groups, attributes first and then parameters.
        // With both groups empty that is 4 + 8 + 8 = 20 bytes.
        return b && 4 + a + b == n;
    }
    const std::size_t used = readgroup(p, n, nullptr, depth);
    if (!used || used != n) return false;
    // The mark in the bytes must agree with the descriptor's type, so a record's bytes labelled as
    // a list are refused.
    return (be32(p) == magicrecord) == (type == typeAERecord);
}

// Writes the layout readgroup reads; the two must change together.
std::string writegroup(const group& g) {
    std::string s;
    put32(s, g.record ? magicrecord : magiclist);
    put32(s, UInt32(g.items.size()));
    for (const item& it : g.items) {
        put32(s, it.keyword);
        put32(s, it.type);
        put32(s, UInt32(it.bytes.size()));
        s += it.bytes;
    }
    return s;
}

// Returns a copy, so the caller can resize or dispose of the handle afterwards and keep the bytes.
// A null, invalid or empty handle gives an empty string, which the readers take as a container
// with no items.
std::string bytesof(Handle h) {
    if (!h || !IsValidHandle(h)) return {};
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return p && size > 0 ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : std::string();
}

// The handle is resized first and dereferenced afterwards, because resizing may move its block.
// Both the memory error and the resulting size are checked before anything is copied.
OSErr store(Handle h, const std::string& s) {
    SetHandleSize(h, Size(s.size()));
    if (MemError() || GetHandleSize(h) != Size(s.size())) return memFullErr;
    if (!s.empty()) std::memcpy(deref(h), s.data(), s.size());
    return noErr;
}

OSErr newdesc(DescType type, const std::string& bytes, AEDesc* result) {
    return AECreateDesc(type, bytes.data(), Size(bytes.size()), result);
}

// An event's two groups.
struct eventparts {
    group attributes{true, {}}, parameters{true, {}};
};

// The whole event is validated before either group is kept, so the two reads that follow cannot
// fail and their results need no error check. An event without bytes is not an error: it leaves
// both groups as the caller passed them.
OSErr readevent(const AppleEvent* e, eventparts* out) {
    if (!e || e->descriptorType != typeAppleEvent) return errAEWrongDataType;
    const std::string s = bytesof(e->dataHandle);
    if (s.empty()) return noErr;
    const auto* p = reinterpret_cast<const UInt8*>(s.data());
    if (!validdata(typeAppleEvent, p, s.size(), 0)) return errAECorruptData;
    const std::size_t a = readgroup(p + 4, s.size() - 4, &out->attributes, 0);
    readgroup(p + 4 + a, s.size() - 4 - a, &out->parameters, 0);
    return noErr;
}

OSErr writeevent(AppleEvent* e, const eventparts& parts) {
    std::string s;
    put32(s, magicevent);
    s += writegroup(parts.attributes);
    s += writegroup(parts.parameters);
    return store(e->dataHandle, s);
}

OSErr readlist(const AEDescList* l, group* out) {
    if (!l || (l->descriptorType != typeAEList && l->descriptorType != typeAERecord)) return errAEWrongDataType;
    // Taken from the descriptor's type and not from the bytes, so that a record with no bytes yet
    // still counts as one. AEPutDesc and AEPutKeyDesc decide by this flag whether the container
    // suits them.
    out->record = l->descriptorType == typeAERecord;
    out->items.clear();
    const std::string s = bytesof(l->dataHandle);
    if (s.empty()) return noErr;
    const auto* p = reinterpret_cast<const UInt8*>(s.data());
    if (!validdata(l->descriptorType, p, s.size(), 0)) return errAECorruptData;
    readgroup(p, s.size(), out, 0);
    return noErr;
}

// Replacing in place keeps the order of the items and avoids a second entry for the same keyword.
void putkey(group& g, const item& it) {
    for (item& existing : g.items)
        if (existing.keyword == it.keyword) {
            existing = it;
            return;
        }
    g.items.push_back(it);
}

// The pointer leads into the group, so it holds only while that group is alive and its items are
// unchanged.
const item* findkey(const group& g, AEKeyword keyword) {
    for (const item& it : g.items)
        if (it.keyword == keyword) return &it;
    return nullptr;
}

// The item's bytes as the type asked for.
OSErr coerceitem(const item& it, DescType desired, AEDesc* result) {
    // The item first becomes a descriptor of its own type. If that type will do, its handle passes
    // to the caller; otherwise it is only the source of the coercion and is disposed of here
    // whether or not the coercion worked.
    AEDesc d{};
    if (OSErr err = newdesc(it.type, it.bytes, &d)) return err;
    if (desired == typeWildCard || desired == it.type) {
        *result = d;
        return noErr;
    }
    const OSErr err = AECoerceDesc(&d, desired, result);
    AEDisposeDesc(&d);
    return err;
}

// Copies no more than the buffer holds but reports the full size, and cut data still gives noErr.
// For 10 bytes and a buffer of 4, four are copied and actualSize is 10, so a caller finds out
// about the cut by comparing the two.
OSErr copyout(const AEDesc& d, DescType* type, void* data, Size maxSize, Size* actualSize) {
    const Size n = d.dataHandle ? GetHandleSize(d.dataHandle) : 0;
    if (type) *type = d.descriptorType;
    if (actualSize) *actualSize = n;
    if (data && maxSize > 0 && n > 0) std::memcpy(data, derefread(d.dataHandle), std::size_t(std::min(n, maxSize)));
    return noErr;
}

std::string fourcc(UInt32 v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Spaces at either end are dropped, and text left over after the number makes it fail: " 12 "
// gives 12 while "12a" is refused. Infinities and NaN, which strtod accepts, are refused too.
bool textnumber(const std::string& t, double* out) {
    std::string s = t;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

} // namespace

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
    if (!result || size < 0 || (size && !data)) return paramErr;
    // Container bytes are checked before the handle is made, so damaged ones never get into a
    // descriptor this way. Size 0 skips the check, since an empty container is allowed. On any
    // failure the result is left untouched.
    if (iscontainer(type) && size && !validdata(type, static_cast<const UInt8*>(data), std::size_t(size), 0))
        return errAECorruptData;
    Handle h;
    if (PtrToHand(data, &h, size)) return memFullErr;
    *result = AEDesc{type, h};
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
    if (!desc) return paramErr;
    if (desc->dataHandle && IsValidHandle(desc->dataHandle)) DisposeHandle(desc->dataHandle);
    *desc = AEDesc{typeNull, Handle()};
    return noErr;
}

// The copy gets a handle of its own, and both descriptors have to be disposed of. Since it goes
// through AECreateDesc, a container with damaged bytes gives errAECorruptData and not a copy.
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
    if (!desc || !result) return paramErr;
    return newdesc(desc->descriptorType, bytesof(desc->dataHandle), result);
}

// An empty list is stored as its 8-byte mark and count, not as an empty handle; the readers accept
// both.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result) {
    group g;
    g.record = isRecord;
    return newdesc(isRecord ? typeAERecord : typeAEList, writegroup(g), result);
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, SInt16 returnID,
                         SInt32 transactionID, AppleEvent* result) {
    if (!result) return paramErr;
    eventparts parts;
    const UInt32 c = eventClass, i = eventID;
    // A return id asked to be made is new for each event, never 0 or -1.
    static SInt16 lastmade = 0;
    // Made ids run from 1 to 32767 and then start at 1 again. An id given by the caller is used as
    // it is and does not move the counter.
    if (returnID == kAutoGenerateReturnID) returnID = lastmade = SInt16(lastmade == 32767 ? 1 : lastmade + 1);
    const SInt16 r = returnID;
    const SInt32 t = transactionID;
    // The values go in as they lie in memory, in the machine's own byte order; only the marks,
    // counts, keywords, types and lengths around them are written high byte first. AEDispatchEvent
    // copies the class and id straight back into integers and depends on this.
    parts.attributes.items.push_back({keyEventClassAttr, typeType, std::string(reinterpret_cast<const char*>(&c), 4)});
    parts.attributes.items.push_back({keyEventIDAttr, typeType, std::string(reinterpret_cast<const char*>(&i), 4)});
    parts.attributes.items.push_back({keyReturnIDAttr, typeSInt16, std::string(reinterpret_cast<const char*>(&r), 2)});
    parts.attributes.items.push_back(
        {keyTransactionIDAttr, typeSInt32, std::string(reinterpret_cast<const char*>(&t), 4)});
    // Without a target, or with a null descriptor as target, the event has no address attribute,
    // and asking for it gives errAEDescNotFound.
    if (target && target->descriptorType != typeNull)
        parts.attributes.items.push_back({keyAddressAttr, target->descriptorType, bytesof(target->dataHandle)});
    Handle h = NewHandle(0);
    if (!h) return memFullErr;
    *result = AEDesc{typeAppleEvent, h};
    return writeevent(result, parts);
}

OSErr AECountItems(const AEDescList* list, SInt32* count) {
    group g;
    if (OSErr err = readlist(list, &g)) return err;
    if (count) *count = SInt32(g.items.size());
    return noErr;
}

// Indexes count from 1. With three items, 1 to 3 replace an item, 0 and 4 both append, and 5 is
// refused because it would leave a gap. Records are refused, as their items need a keyword.
OSErr AEPutDesc(AEDescList* list, SInt32 index, const AEDesc* desc) {
    if (!desc) return paramErr;
    group g;
    if (OSErr err = readlist(list, &g)) return err;
    if (g.record) return errAEWrongDataType;
    if (index < 0 || index > SInt32(g.items.size()) + 1) return errAEBadListItem;
    item it{0, desc->descriptorType, bytesof(desc->dataHandle)};
    if (index == 0 || index == SInt32(g.items.size()) + 1) g.items.push_back(it);
    else g.items[std::size_t(index - 1)] = it;
    // A list without a handle was read as empty, so it needs a handle before there is somewhere to
    // store the bytes.
    if (!list->dataHandle) list->dataHandle = NewHandle(0);
    return store(list->dataHandle, writegroup(g));
}

OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size) {
    AEDesc d{};
    if (OSErr err = AECreateDesc(type, data, size, &d)) return err;
    const OSErr err = AEPutDesc(list, index, &d);
    // The list has taken a copy of the bytes, so the temporary descriptor can go whether or not
    // the put succeeded.
    AEDisposeDesc(&d);
    return err;
}

OSErr AEGetNthDesc(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    group g;
    if (OSErr err = readlist(list, &g)) return err;
    if (index < 1 || index > SInt32(g.items.size())) return errAEBadListItem;
    const item& it = g.items[std::size_t(index - 1)];
    if (keyword) *keyword = it.keyword;
    return coerceitem(it, desiredType, result);
}

OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, DescType* type,
                  void* data, Size maxSize, Size* actualSize) {
    AEDesc d{};
    if (OSErr err = AEGetNthDesc(list, index, desiredType, keyword, &d)) return err;
    // The type reported is that of the coerced descriptor, so with typeWildCard the caller learns
    // the item's own type.
    copyout(d, type, data, maxSize, actualSize);
    AEDisposeDesc(&d);
    return noErr;
}

OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc) {
    if (!desc) return paramErr;
    group g;
    if (OSErr err = readlist(record, &g)) return err;
    if (!g.record) return errAEWrongDataType;
    // Putting a keyword that is already there replaces its value, unlike AEPutDesc with index 0,
    // which adds another item.
    putkey(g, item{keyword, desc->descriptorType, bytesof(desc->dataHandle)});
    if (!record->dataHandle) record->dataHandle = NewHandle(0);
    return store(record->dataHandle, writegroup(g));
}

OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    group g;
    if (OSErr err = readlist(record, &g)) return err;
    const item* it = findkey(g, keyword);
    return it ? coerceitem(*it, desiredType, result) : OSErr(errAEDescNotFound);
}

namespace {

// Attributes and parameters share this path and differ only in the group that is edited. Both
// groups are read and written back, so the one not being changed survives.
OSErr putpart(AppleEvent* event, bool attribute, AEKeyword keyword, const AEDesc* desc) {
    if (!event || !desc || event->descriptorType != typeAppleEvent) return paramErr;
    eventparts parts;
    if (OSErr err = readevent(event, &parts)) return err;
    putkey(attribute ? parts.attributes : parts.parameters, item{keyword, desc->descriptorType, bytesof(desc->dataHandle)});
    if (!event->dataHandle) event->dataHandle = NewHandle(0);
    return writeevent(event, parts);
}

OSErr getpart(const AppleEvent* event, bool attribute, AEKeyword keyword, DescType desired, AEDesc* result) {
    if (!event || !result || event->descriptorType != typeAppleEvent) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    eventparts parts;
    // A damaged event is reported as lacking the item, so callers have one error to handle for a
    // value they cannot get.
    if (OSErr err = readevent(event, &parts)) return err == errAECorruptData ? OSErr(errAEDescNotFound) : err;
    const item* it = findkey(attribute ? parts.attributes : parts.parameters, keyword);
    return it ? coerceitem(*it, desired, result) : OSErr(errAEDescNotFound);
}

// A parameter or attribute from a buffer, through a descriptor.
OSErr putpartptr(AppleEvent* event, bool attribute, AEKeyword keyword, DescType type, const void* data, Size size) {
    AEDesc d{};
    if (OSErr err = AECreateDesc(type, data, size, &d)) return err;
    const OSErr err = putpart(event, attribute, keyword, &d);
    AEDisposeDesc(&d);
    return err;
}

// A parameter or attribute into a buffer, through a descriptor.
OSErr getpartptr(const AppleEvent* event, bool attribute, AEKeyword keyword, DescType desired, DescType* type,
                 void* data, Size maxSize, Size* actualSize) {
    AEDesc d{};
    if (OSErr err = getpart(event, attribute, keyword, desired, &d)) return err;
    copyout(d, type, data, maxSize, actualSize);
    AEDisposeDesc(&d);
    return noErr;
}

} // namespace

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    return putpart(event, false, keyword, desc);
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size) {
    return putpartptr(event, false, keyword, type, data, size);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    return getpart(event, false, keyword, desiredType, result);
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* type, void* data,
                    Size maxSize, Size* actualSize) {
    return getpartptr(event, false, keyword, desiredType, type, data, maxSize, actualSize);
}

OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword) {
    eventparts parts;
    if (OSErr err = readevent(event, &parts)) return err;
    auto& items = parts.parameters.items;
    const std::size_t before = items.size();
    // Removes every parameter with the keyword, should the event's bytes hold more than one. If
    // none was there the event is not rewritten, and attributes are not searched.
    std::erase_if(items, [&](const item& it) { return it.keyword == keyword; });
    if (items.size() == before) return errAEDescNotFound;
    return writeevent(event, parts);
}

OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    return putpart(event, true, keyword, desc);
}

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size) {
    return putpartptr(event, true, keyword, type, data, size);
}

OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    return getpart(event, true, keyword, desiredType, result);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* type, void* data,
                        Size maxSize, Size* actualSize) {
    return getpartptr(event, true, keyword, desiredType, type, data, maxSize, actualSize);
}

namespace {

struct installedhandler {
    AEEventHandlerProcPtr proc;
    SRefCon refcon;
};
struct installedcoercion {
    AECoercionHandlerProcPtr proc;
    SRefCon refcon;
};
// Keyed by event class and id. The table is made on first use, so handlers can be installed during
// static initialisation. A wildcard is stored like any other key; AEDispatchEvent gives it its
// meaning.
std::map<std::pair<UInt32, UInt32>, installedhandler>& handlers() {
    static std::map<std::pair<UInt32, UInt32>, installedhandler> table;
    return table;
}
// Keyed by the type converted from and the type converted to, in that order.
std::map<std::pair<UInt32, UInt32>, installedcoercion>& coercions() {
    static std::map<std::pair<UInt32, UInt32>, installedcoercion> table;
    return table;
}

// A file URL's path with its escapes decoded; empty when it is not one.
std::string urlpath(const std::string& url) {
    static const char scheme[] = "file://";
    if (url.compare(0, sizeof scheme - 1, scheme) != 0) return {};
    std::string rest = url.substr(sizeof scheme - 1), out;
    if (!rest.empty() && rest[0] != '/') {
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos || rest.compare(0, slash, "localhost") != 0) return {};
        rest = rest.substr(slash);
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits after the percent sign. One that is cut short or
        // malformed is kept as plain characters, so "/50%" stays as it is.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(UInt8(rest[i + 1])) && std::isxdigit(UInt8(rest[i + 2]))) {
            out += char(std::strtol(rest.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

// The 'fsrf' of the existing file a path or file URL names.
OSErr fileref(DescType from, const std::string& bytes, AEDesc* result) {
    std::string path;
    // An alias of this system holds the path of its file.
    if (from == typeUTF8Text || from == FOUR_CHAR_CODE("alis")) path = bytes;
    else if (from == typeChar) path = MacRomanToUtf8(bytes);
    else if (from == FOUR_CHAR_CODE("furl")) path = urlpath(bytes);
    else return errAECoercionFail;
    // A null byte, which a URL can bring in as %00, would end the C string passed below and so
    // name a different file.
    if (path.empty() || path.find('\0') != std::string::npos) return errAECoercionFail;
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return errAECoercionFail;
    return newdesc(FOUR_CHAR_CODE("fsrf"), std::string(reinterpret_cast<const char*>(&ref), sizeof ref), result);
}

} // namespace

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr handler, SRefCon refcon,
                            Boolean) {
    if (!handler) return paramErr;
    // A second handler for the same class and id replaces the first.
    handlers()[{eventClass, eventID}] = installedhandler{handler, refcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr handler, Boolean) {
    auto& table = handlers();
    const auto at = table.find({eventClass, eventID});
    // A null handler removes whatever is installed for the pair; otherwise it must be the one
    // installed, so a caller cannot remove a handler that has since been replaced.
    if (at == table.end() || (handler && at->second.proc != handler)) return errAEHandlerNotFound;
    table.erase(at);
    return noErr;
}

OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercionHandlerProcPtr handler, SRefCon refcon,
                               Boolean, Boolean) {
    if (!handler) return paramErr;
    coercions()[{fromType, toType}] = installedcoercion{handler, refcon};
    return noErr;
}

OSErr AEDispatchEvent(const AppleEvent* event, AppleEvent* reply) {
    if (!event || event->descriptorType != typeAppleEvent) return errAEEventNotHandled;
    UInt32 c = 0, id = 0;
    if (AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &c, 4, nullptr) != noErr ||
        AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr) != noErr)
        return errAEEventNotHandled;
    const auto& table = handlers();
    // Tried from the most to the least specific: exact class and id, any id of the class, any
    // class with the id, then anything. The first match has the final word, and an error it
    // returns does not pass the event on to a broader handler.
    for (const auto& key : {std::pair<UInt32, UInt32>{c, id}, {c, typeWildCard}, {typeWildCard, id},
                            {typeWildCard, typeWildCard}}) {
        const auto at = table.find(key);
        if (at != table.end()) {
            // A copy: the handler may install or remove handlers.
            const installedhandler h = at->second;
            return h.proc(event, reply, h.refcon);
        }
    }
    return errAEEventNotHandled;
}

// The timeout and the other arguments are ignored: the call brings this process to the front at
// once and returns the result of that.
OSErr AEInteractWithUser(SInt32, void*, void*) {
    ProcessSerialNumber self{0, kCurrentProcess};
    return SetFrontProcess(&self);
}

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
    if (!desc || !result) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    const DescType from = desc->descriptorType;
    if (toType == typeWildCard || toType == from) return AEDuplicateDesc(desc, result);
    {
        const auto& table = coercions();
        const auto at = table.find({from, toType});
        if (at != table.end()) {
            const installedcoercion h = at->second;
            const OSErr err = h.proc(desc, toType, h.refcon, result);
            // errAECoercionFail from an installed handler means that it declines, and the built-in
            // conversions get their turn after the result is cleared again. Success or any other
            // error is final.
            if (err != errAECoercionFail) return err;
            *result = AEDesc{typeNull, Handle()};
        }
    }
    const std::string b = bytesof(desc->dataHandle);
    if (toType == FOUR_CHAR_CODE("fsrf")) return fileref(from, b, result);
    // A list of one item is that item.
    if (from == typeAEList) {
        group g;
        if (OSErr err = readlist(desc, &g)) return err;
        if (g.items.size() != 1) return errAECoercionFail;
        // Goes back through this function, so a list of one inside another list of one is
        // unwrapped as well.
        return coerceitem(g.items[0], toType, result);
    }
    // To text.
    std::string text;
    // Text in Mac Roman is the middle step for all simple types, which saves a conversion for each
    // pair: a 16-bit 42 becomes "42" and then a 32-bit 42. It also sets the limits. A boolean
    // becomes "true", which is no number, so it does not coerce to an integer, and UTF-8 text that
    // Mac Roman cannot hold is refused.
    bool hastext = true;
    if (from == typeChar) text = b;
    else if (from == typeUTF8Text) {
        if (!Utf8ToMacRoman(b, text)) return errAECoercionFail;
    } else if (from == typeSInt16 && b.size() == 2) {
        SInt16 v;
        std::memcpy(&v, b.data(), 2);
        text = std::to_string(v);
    } else if (from == typeSInt32 && b.size() == 4) {
        SInt32 v;
        std::memcpy(&v, b.data(), 4);
        text = std::to_string(v);
    } else if (from == typeIEEE64BitFloatingPoint && b.size() == 8) {
        double v;
        std::memcpy(&v, b.data(), 8);
        char buf[64];
        // Fifteen significant digits keep decimal values as people write them: 0.1 gives "0.1" and
        // not the long tail of its binary form.
        std::snprintf(buf, sizeof buf, "%.15g", v);
        text = buf;
    } else if (from == typeBoolean && b.size() == 1) {
        text = b[0] ? "true" : "false";
    } else if (from == typeTrue || from == typeFalse) {
        text = from == typeTrue ? "true" : "false";
    } else if ((from == typeType || from == typeEnumerated) && b.size() == 4) {
        UInt32 v;
        std::memcpy(&v, b.data(), 4);
        text = fourcc(v);
    } else {
        hastext = false;
    }
    if (!hastext) return errAECoercionFail;
    if (toType == typeChar) return newdesc(typeChar, text, result);
    if (toType == typeUTF8Text) return newdesc(typeUTF8Text, MacRomanToUtf8(text), result);
    if (toType == typeBoolean) {
        // Case does not matter, but only the two words count; "1" or "yes" is refused.
        if (strcasecmp(text.c_str(), "true") && strcasecmp(text.c_str(), "false")) return errAECoercionFail;
        const char v = strcasecmp(text.c_str(), "true") == 0;
        return newdesc(typeBoolean, std::string(1, v), result);
    }
    if (toType == typeType || toType == typeEnumerated) {
        if (text.size() != 4) return errAECoercionFail;
        // Reads the characters high byte first, the reverse of fourcc, so "abcd" becomes
        // 0x61626364 and turns back into the same text. The number is then stored in the machine's
        // own order like other values.
        const UInt32 v = be32(reinterpret_cast<const UInt8*>(text.data()));
        return newdesc(toType, std::string(reinterpret_cast<const char*>(&v), 4), result);
    }
    double x;
    if (!textnumber(text, &x)) return errAECoercionFail;
    if (toType == typeIEEE64BitFloatingPoint) return newdesc(toType, std::string(reinterpret_cast<const char*>(&x), 8), result);
    if (toType == typeSInt32 || toType == typeSInt16) {
        // Fractions are refused, not rounded: "3.0" gives 3 and "2.5" fails.
        if (x != std::floor(x)) return errAECoercionFail;
        if (toType == typeSInt32) {
            // The range is checked while the value is still a double, because converting one that
            // does not fit is undefined in C++. The same goes for the 16-bit case below, where
            // 70000 fails though it fits 32 bits.
            if (x < -2147483648.0 || x > 2147483647.0) return errAECoercionFail;
            const SInt32 v = SInt32(x);
            return newdesc(toType, std::string(reinterpret_cast<const char*>(&v), 4), result);
        }
        if (x < -32768 || x > 32767) return errAECoercionFail;
        const SInt16 v = SInt16(x);
        return newdesc(toType, std::string(reinterpret_cast<const char*>(&v), 2), result);
    }
    return errAECoercionFail;
}

// An 8-byte header of type and length, high byte first, precedes the data. A descriptor without a
// handle is written with length 0.
std::vector<UInt8> AEFlatten(const AEDesc& desc) {
    std::string s;
    put32(s, desc.descriptorType);
    const std::string b = bytesof(desc.dataHandle);
    put32(s, UInt32(b.size()));
    s += b;
    return std::vector<UInt8>(s.begin(), s.end());
}

OSErr AEUnflatten(const UInt8* data, std::size_t size, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    if (!data || size < 8) return errAECorruptData;
    const DescType type = be32(data);
    const UInt32 length = be32(data + 4);
    // The length must account for the rest of the buffer exactly: 4 bytes of data need a 12-byte
    // buffer. The size check above keeps the subtraction from wrapping.
    if (length != size - 8) return errAECorruptData;
    if (!aevalid(type, data + 8, length)) return errAECorruptData;
    return AECreateDesc(type, data + 8, Size(length), result);
}

bool aevalid(DescType type, const UInt8* data, std::size_t size) { return validdata(type, data, size, 0); }
