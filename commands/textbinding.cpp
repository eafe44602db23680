// The text-services binding: the three plug-ins loaded once, their functions
// found by name, and the run's spell document.
#include "commands/textbinding.h"

#include "foundation/errors.h"
#include "foundation/system.h"
#include "platform/cfbundle.h"
#include "platform/cfstring.h"
#include "platform/memory.h"
#include "state/mainglobals.h"

#include <cstdlib>
#include <ctime>

cocoagluerecord* sp = nullptr;

namespace {

// 0: bound or not tried yet; 211: binding under way or failed, for good.
SInt16 abortstatus = 0;
// Set once InitializeCocoa has answered true, so that it runs once a run.
SInt16 cocoaready = 0;
// The plug-ins loaded this process, held for its whole life (a function of
// theirs may have been handed out, even by a binding that failed afterwards).
CFBundleRef keptbundles[3] = {};

struct gluename {
    glue slot;
    const char* name;
    bool required;  // the binding fails without it
};

// The spelling functions of glueone; the tag is made once they are found.
constexpr gluename onespelling[] = {
    {glue::CloseSpellDocumentWithTag, "CloseSpellDocumentWithTag", true},
    {glue::CheckSpellingOfString, "CheckSpellingOfString", true},
    {glue::CheckSpellingOfStringWithOptions, "CheckSpellingOfStringWithOptions", true},
    {glue::IgnoreWord, "IgnoreWord", true},
    {glue::GuessesForWord, "GuessesForWord", true},
    {glue::CompletionsForWord, "CompletionsForWord", true},
    {glue::CopyIgnoredWordsInSpellDocumentWithTag, "CopyIgnoredWordsInSpellDocumentWithTag", true},
    {glue::SetIgnoredWords, "SetIgnoredWords", true},
    {glue::UniqueSpellDocumentTag, "UniqueSpellDocumentTag", true},
    {glue::CountWords, "CountWords", true},
    {glue::NSValueToCFRange, "NSValueToCFRange", true},
    {glue::GetLanguage, "GetLanguage", false},
    {glue::SetLanguage, "SetLanguage", false},
};

// The rest of glueone: the document conversions and the poof.
constexpr gluename oneconversions[] = {
    {glue::CreateRTFDPackageFromWordXML, "CreateRTFDPackageFromWordXML", true},
    {glue::CreateRTFDPackageFromPDF, "CreateRTFDPackageFromPDF", true},
    {glue::CreateRTFDPackageFromHTML, "CreateRTFDPackageFromHTML", true},
    {glue::CreateRTFDPackageFromHTMLAndBase, "CreateRTFDPackageFromHTMLAndBase", true},
    {glue::CreateRTFDPackageFromWebArchive, "CreateRTFDPackageFromWebArchive", true},
    {glue::CreateRTFDPackageFromWebArcData, "CreateRTFDPackageFromWebArcData", true},
    {glue::CreateRTFDPackageFromWordData, "CreateRTFDPackageFromWordData", true},
    {glue::CreateRawTextFromPDFData, "CreateRawTextFromPDFData", true},
    {glue::CreateRawTextFromWordData, "CreateRawTextFromWordData", true},
    {glue::CreateRawTextFromWordXMLData, "CreateRawTextFromWordXMLData", true},
    {glue::CreateRawTextFromRTFData, "CreateRawTextFromRTFData", true},
    {glue::CreateRawTextFromHTML, "CreateRawTextFromHTML", false},
    {glue::CreateRawTextFromWebArchive, "CreateRawTextFromWebArchive", true},
    {glue::CreateHTMLFromRTFData, "CreateHTMLFromRTFData", true},
    {glue::CreateHTMLFromRTFDPackage, "CreateHTMLFromRTFDPackage", true},
    {glue::CreateRTFDataFromHTML, "CreateRTFDataFromHTML", true},
    {glue::CreateRTFDataFromPDFData, "CreateRTFDataFromPDFData", true},
    {glue::CreateRTFDataFromWordData, "CreateRTFDataFromWordData", true},
    {glue::CreateRTFDataFromWordXMLData, "CreateRTFDataFromWordXMLData", true},
    {glue::CreateWebArchiveFromRTFData, "CreateWebArchiveFromRTFData", true},
    {glue::CreateWebArchiveFromRTFDPackage, "CreateWebArchiveFromRTFDPackage", true},
    {glue::CreateWordDataFromRTFData, "CreateWordDataFromRTFData", true},
    {glue::CreateWordDataFromRTFDPackage, "CreateWordDataFromRTFDPackage", true},
    {glue::CreateWordXMLFromRTFData, "CreateWordXMLFromRTFData", true},
    {glue::CreateWordXMLFromRTFDPackage, "CreateWordXMLFromRTFDPackage", true},
    {glue::ShowAnimationEffect, "ShowAnimationEffect", true},
    {glue::TempRTFDPathName, "TempRTFDPathName", true},
};

constexpr gluename twonames[] = {
    {glue::CheckGrammarOfStringWithOptions, "CheckGrammarOfStringWithOptions", true},
    {glue::LearnWord, "LearnWord", true},
    {glue::UnLearnWord, "UnLearnWord", true},
    {glue::HasLearnedWord, "HasLearnedWord", true},
    {glue::AvailableLanguages, "AvailableLanguages", true},
};

constexpr gluename threenames[] = {
    {glue::GuessesForWordWithOptions, "GuessesForWordWithOptions", true},
    {glue::PreferredLanguages, "PreferredLanguages", true},
    {glue::GetAutoIdentify, "GetAutoIdentify", true},
    {glue::SetAutoIdentify, "SetAutoIdentify", true},
};

void* lookup(CFBundleRef bundle, const char* name) {
    CFStringRef n = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    void* address = n ? CFBundleGetFunctionPointerForName(bundle, n) : nullptr;
    if (n) CFRelease(n);
    return address;
}

// Stores each name's function in its slot (null when missing); true when
// every required one was found.
template <std::size_t N> bool bindall(CFBundleRef bundle, const gluename (&names)[N]) {
    bool found = true;
    for (const gluename& n : names) {
        sp->slots[int(n.slot)] = lookup(bundle, n.name);
        if (n.required && !(*sp)[n.slot]) found = false;
    }
    return found;
}

// A plug-in is loaded once a process: a record made again (globals prepared
// anew) binds the bundle already held.
bool loadinto(const char* file, glue slot) {
    CFBundleRef& kept = keptbundles[int(slot) - int(glue::bundleone)];
    if (!kept) {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, file, kCFStringEncodingUTF8);
        LoadPrivateFrameworkBundle(name, &kept);
        if (name) CFRelease(name);
    }
    sp->slots[int(slot)] = kept;
    return kept != nullptr;
}

SInt16 fail() {
    if ((*sp)[glue::bundleone]) {
        sp->slots[int(glue::bundleone)] = nullptr;
        sp->slots[int(glue::bundletwo)] = nullptr;
        sp->slots[int(glue::bundlethree)] = nullptr;
    }
    return abortstatus;
}

} // namespace

SInt16 InitCocoaBundles() {
    if (abortstatus) return abortstatus;
    if (!mainglobals.cocoaglue) {
        // initglobs makes the record; a caller before it (a tool, a test) gets one here.
        mainglobals.cocoaglue = NewHandleClear(Size(sizeof(cocoagluerecord)));
        if (!mainglobals.cocoaglue) return errnomemory;
    }
    sp = reinterpret_cast<cocoagluerecord*>(deref(mainglobals.cocoaglue));
    if ((*sp)[glue::bundleone]) return 0;
    abortstatus = errnotextservices;
    if (!loadinto("glueone.bundle", glue::bundleone)) return fail();
    // The plug-ins name their temporary packages with random().
    srandom(unsigned(std::time(nullptr)));
    auto one = static_cast<CFBundleRef>((*sp)[glue::bundleone]);
    if (!cocoaready) {
        void* init = lookup(one, "InitializeCocoa");
        sp->slots[int(glue::InitializeCocoa)] = init;
        if (!init) return fail();
        cocoaready = reinterpret_cast<decltype(&::InitializeCocoa)>(init)() ? 1 : 0;
        if (!cocoaready) return fail();
    }
    const bool spelling = bindall(one, onespelling);
    const bool conversions = bindall(one, oneconversions);
    if (!spelling) return fail();
    const SInt32 tag = GLUEFN(UniqueSpellDocumentTag)();
    sp->settag(tag);
    if (!tag) return fail();
    if (!conversions) return fail();
    if (RunningOnCarbonXdotfive()) {
        if (!loadinto("gluetwo.bundle", glue::bundletwo)) return fail();
        if (!bindall(static_cast<CFBundleRef>((*sp)[glue::bundletwo]), twonames)) return fail();
        if (RunningOnCarbonXdotsix()) {
            if (!loadinto("gluethree.bundle", glue::bundlethree)) return fail();
            if (!bindall(static_cast<CFBundleRef>((*sp)[glue::bundlethree]), threenames)) return fail();
        }
    }
    abortstatus = 0;
    return 0;
}

SInt16 MyKillSpellChecker() {
    if (!mainglobals.cocoaglue) return 0;
    auto* record = reinterpret_cast<cocoagluerecord*>(deref(mainglobals.cocoaglue));
    if (!record) return 0;
    auto close = reinterpret_cast<decltype(&::CloseSpellDocumentWithTag)>((*record)[glue::CloseSpellDocumentWithTag]);
    if ((*record)[glue::bundleone] && record->tag() && close) {
        close(record->tag());
        record->settag(0);
    }
    return 0;
}
