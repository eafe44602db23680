/* A glueone for the binding's tests: it exports every name the binding
   requires of glueone, counts the calls of InitializeCocoa (initcalls) and
   answers false to it when FAKEGLUE_REFUSE is set. Only InitializeCocoa,
   UniqueSpellDocumentTag and CloseSpellDocumentWithTag are ever called. */
#include <stdint.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int initcalls = 0;
EXPORT int closedtag = 0;

EXPORT unsigned char InitializeCocoa(void) {
    ++initcalls;
    return getenv("FAKEGLUE_REFUSE") ? 0 : 1;
}
EXPORT int32_t UniqueSpellDocumentTag(void) { return 7; }
EXPORT void CloseSpellDocumentWithTag(int32_t tag) { closedtag = tag; }

#define UNCALLED(name) EXPORT void name(void) {}
UNCALLED(CheckSpellingOfString)
UNCALLED(CheckSpellingOfStringWithOptions)
UNCALLED(IgnoreWord)
UNCALLED(GuessesForWord)
UNCALLED(CompletionsForWord)
UNCALLED(CopyIgnoredWordsInSpellDocumentWithTag)
UNCALLED(SetIgnoredWords)
UNCALLED(CountWords)
UNCALLED(NSValueToCFRange)
UNCALLED(CreateRawTextFromPDFData)
UNCALLED(CreateRawTextFromWordXMLData)
UNCALLED(CreateRawTextFromWebArchive)
UNCALLED(ShowAnimationEffect)
UNCALLED(CreateRTFDPackageFromWordXML)
UNCALLED(CreateRTFDPackageFromPDF)
UNCALLED(CreateRTFDPackageFromHTML)
UNCALLED(CreateRTFDPackageFromHTMLAndBase)
UNCALLED(CreateRTFDPackageFromWebArchive)
UNCALLED(CreateRTFDPackageFromWebArcData)
UNCALLED(CreateRTFDPackageFromWordData)
UNCALLED(CreateRawTextFromWordData)
UNCALLED(CreateRawTextFromRTFData)
UNCALLED(CreateHTMLFromRTFData)
UNCALLED(CreateHTMLFromRTFDPackage)
UNCALLED(CreateRTFDataFromHTML)
UNCALLED(CreateRTFDataFromPDFData)
UNCALLED(CreateRTFDataFromWordData)
UNCALLED(CreateRTFDataFromWordXMLData)
UNCALLED(CreateWebArchiveFromRTFData)
UNCALLED(CreateWebArchiveFromRTFDPackage)
UNCALLED(CreateWordDataFromRTFData)
UNCALLED(CreateWordDataFromRTFDPackage)
UNCALLED(CreateWordXMLFromRTFData)
UNCALLED(CreateWordXMLFromRTFDPackage)
UNCALLED(TempRTFDPathName)
