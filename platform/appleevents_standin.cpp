// Stand-in: replaced by the inter-application event module of the desktop layer; an event keeps its parameters as a list of typed byte strings and converts none of them.

#include "platform/appleevents.h"
#include "platform/eventhandlers.h"
#include "platform/memory.h"
#include "platform/standins.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One parameter: keyword, type, length (native order), bytes.
struct Param {
    AEKeyword keyword;
    DescType type;
    std::string bytes;
};

// Copies the block into a string, so callers keep no pointer into the handle. A null handle, an
// unreadable block and a size of zero each give an empty string, which readparams takes as an
// event with no parameters.
std::string bytesof(Handle h) {
    if (!h) return {};
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return p && size > 0 ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : std::string();
}

// The parameters of an event's data; false when the data are damaged.
bool readparams(const std::string& data, std::vector<Param>& out) {
    std::size_t at = 0;
    while (at < data.size()) {
        // Keyword, type and length take 4 bytes each, so an entry with 5 bytes of data fills 17
        // and the next one starts at offset 17.
        if (data.size() - at < 12) return false;
        Param p;
        UInt32 length;
        std::memcpy(&p.keyword, data.data() + at, 4);
        std::memcpy(&p.type, data.data() + at + 4, 4);
        std::memcpy(&length, data.data() + at + 8, 4);
        at += 12;
        // Compared with the bytes left, since at never passes the end and the subtraction cannot
        // wrap, as a sum with a huge length might.
        if (length > data.size() - at) return false;
        p.bytes = data.substr(at, length);
        at += length;
        out.push_back(std::move(p));
    }
    return true;
}

} // namespace

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
    VELMORA_STANDIN();
    // Null data is accepted only with a size of zero.
    if (!result || size < 0 || (size && !data)) return paramErr;
    Handle h;
    if (PtrToHand(data, &h, size)) return memFullErr;
    *result = AEDesc{type, h};
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
    VELMORA_STANDIN();
    if (!desc) return paramErr;
    DisposeHandle(desc->dataHandle);
    *desc = AEDesc{typeNull, Handle()};
    return noErr;
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    VELMORA_STANDIN();
    if (!event || !desc || event->descriptorType != typeAppleEvent || !event->dataHandle) return paramErr;
    std::vector<Param> params;
    // Parsing comes before any change, so damaged data leave the event as it was.
    if (!readparams(bytesof(event->dataHandle), params)) return paramErr;
    // Dropping the old entry first keeps one entry per keyword; the replacement goes to the end of
    // the list.
    std::erase_if(params, [&](const Param& p) { return p.keyword == keyword; });
    params.push_back(Param{keyword, desc->descriptorType, bytesof(desc->dataHandle)});
    std::string data;
    for (const Param& p : params) {
        const UInt32 length = UInt32(p.bytes.size());
        data.append(reinterpret_cast<const char*>(&p.keyword), 4);
        data.append(reinterpret_cast<const char*>(&p.type), 4);
        data.append(reinterpret_cast<const char*>(&length), 4);
        data += p.bytes;
    }
    SetHandleSize(event->dataHandle, Size(data.size()));
    // The size is read back to learn whether the resize worked. The handle is dereferenced only
    // afterwards, because resizing may move the block.
    if (GetHandleSize(event->dataHandle) != Size(data.size())) return memFullErr;
    if (!data.empty()) std::memcpy(deref(event->dataHandle), data.data(), data.size());
    return noErr;
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    VELMORA_STANDIN();
    if (!event || !result || event->descriptorType != typeAppleEvent) return paramErr;
    *result = AEDesc{typeNull, Handle()};
    // From here on, every failure leaves the caller a null descriptor.
    std::vector<Param> params;
    if (!readparams(bytesof(event->dataHandle), params)) return errAEDescNotFound;
    for (const Param& p : params) {
        if (p.keyword != keyword) continue;
        // The first entry with the keyword settles the answer, and a type mismatch ends the
        // search.
        if (desiredType != typeWildCard && desiredType != p.type) return errAECoercionFail;
        // The result gets its own copy of the bytes, which the caller releases with AEDisposeDesc.
        Handle h;
        if (PtrToHand(p.bytes.data(), &h, Size(p.bytes.size()))) return memFullErr;
        *result = AEDesc{p.type, h};
        return noErr;
    }
    return errAEDescNotFound;
}
