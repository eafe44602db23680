// Stand-in: the text services of the desktop layer replace this file. No input method exists here:
// documents are numbers that are made, activated and deleted, and no event ever comes from them.
#include "platform/standins.h"
#include "platform/textservices.h"

#include <set>

namespace {

struct documents {
    std::set<TSMDocumentID> live;
    TSMDocumentID next = 0;
    TSMDocumentID active = 0;
};

documents& docs() {
    static documents d;
    return d;
}

} // namespace

OSErr NewTSMDocument(SInt16 interfaceCount, const OSType* interfaceTypes, TSMDocumentID* document,
                     SInt32) {
    VELMORA_STANDIN();
    if (!document || interfaceCount < 1 || !interfaceTypes) return paramErr;
    documents& d = docs();
    if (++d.next == 0) ++d.next;
    d.live.insert(d.next);
    *document = d.next;
    return noErr;
}

OSErr DeleteTSMDocument(TSMDocumentID document) {
    VELMORA_STANDIN();
    documents& d = docs();
    if (!d.live.erase(document)) return paramErr;
    if (d.active == document) d.active = 0;
    return noErr;
}

OSErr ActivateTSMDocument(TSMDocumentID document) {
    VELMORA_STANDIN();
    documents& d = docs();
    if (!d.live.count(document)) return paramErr;
    d.active = document;
    return noErr;
}

OSErr DeactivateTSMDocument(TSMDocumentID document) {
    VELMORA_STANDIN();
    documents& d = docs();
    if (!d.live.count(document)) return paramErr;
    if (d.active == document) d.active = 0;
    return noErr;
}

OSErr FixTSMDocument(TSMDocumentID document) {
    VELMORA_STANDIN();
    return docs().live.count(document) ? OSErr(noErr) : OSErr(paramErr);
}
