// The binding of the three text-services plug-ins (glueone, gluetwo,
// gluethree): loaded by file name from the private plug-in folder on the
// first use of any text service, their functions found by exported name and
// kept in one record for the whole run, with the run's spell document tag.
//
// Every user of a text service calls InitCocoaBundles first: 0 when the
// plug-ins are bound, 211 (errnotextservices) when they are not and never
// will be in this run. The functions are then called through the record:
//
//     if (SInt16 err = InitCocoaBundles()) return err;
//     auto count = GLUEFN(CountWords);   // a pointer typed as textservices/glue.h declares it
//     ... count(string, language) ...
//
// Functions of gluetwo and gluethree may be null once bound (an older
// system, as Gestalt answers): callers test them.
#pragma once

#include "platform/mactypes.h"
#include "textservices/glue.h"

// The record's slots, in order: the three bundles, the spell document tag,
// then the functions under their exported names.
enum class glue : int {
    bundleone,
    bundletwo,
    bundlethree,
    tag,
    InitializeCocoa,
    CloseSpellDocumentWithTag,
    CheckSpellingOfString,
    CheckSpellingOfStringWithOptions,
    CheckGrammarOfStringWithOptions,
    IgnoreWord,
    LearnWord,
    UnLearnWord,
    HasLearnedWord,
    GuessesForWord,
    GuessesForWordWithOptions,
    CompletionsForWord,
    CopyIgnoredWordsInSpellDocumentWithTag,
    SetIgnoredWords,
    UniqueSpellDocumentTag,
    CountWords,
    NSValueToCFRange,
    AvailableLanguages,
    PreferredLanguages,
    GetLanguage,
    SetLanguage,
    GetAutoIdentify,
    SetAutoIdentify,
    CreateRTFDPackageFromWordXML,
    CreateRTFDPackageFromPDF,
    CreateRTFDPackageFromHTML,
    CreateRTFDPackageFromHTMLAndBase,
    CreateRTFDPackageFromWebArchive,
    CreateRTFDPackageFromWebArcData,
    CreateRTFDPackageFromWordData,
    CreateRawTextFromPDFData,
    CreateRawTextFromWordData,
    CreateRawTextFromWordXMLData,
    CreateRawTextFromRTFData,
    CreateRawTextFromHTML,
    CreateRawTextFromWebArchive,
    CreateHTMLFromRTFData,
    CreateHTMLFromRTFDPackage,
    CreateRTFDataFromHTML,
    CreateRTFDataFromPDFData,
    CreateRTFDataFromWordData,
    CreateRTFDataFromWordXMLData,
    CreateWebArchiveFromRTFData,
    CreateWebArchiveFromRTFDPackage,
    CreateWordDataFromRTFData,
    CreateWordDataFromRTFDPackage,
    CreateWordXMLFromRTFData,
    CreateWordXMLFromRTFDPackage,
    ShowAnimationEffect,
    TempRTFDPathName,
    count
};

// The text-services record: 54 pointer-sized slots, held by
// mainglobals.cocoaglue for the whole run (made clear by initglobs).
struct cocoagluerecord {
    void* slots[int(glue::count)];

    void* operator[](glue s) const { return slots[int(s)]; }
    SInt32 tag() const { return SInt32(reinterpret_cast<std::intptr_t>(slots[int(glue::tag)])); }
    void settag(SInt32 t) { slots[int(glue::tag)] = reinterpret_cast<void*>(std::intptr_t(t)); }
};
static_assert(sizeof(cocoagluerecord) == 54 * sizeof(void*));

// The record, set by the first InitCocoaBundles (and kept after a failure);
// null before.
extern cocoagluerecord* sp;

// Binds the plug-ins once: 0 when bound, 211 for the rest of the run when
// a plug-in or a function it must have is missing.
[[nodiscard]] SInt16 InitCocoaBundles();
// Closes the run's spell document at quit (when one was made): 0.
SInt16 MyKillSpellChecker();

// The bound function of a slot, typed as the plug-ins' header declares it.
template <class F> F gluefunction(glue s) { return reinterpret_cast<F>(sp ? (*sp)[s] : nullptr); }
#define GLUEFN(name) gluefunction<decltype(&::name)>(glue::name)
