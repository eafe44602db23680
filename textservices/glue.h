/* The functions of the three text-services plug-ins (glueone, gluetwo,
   gluethree), bound by the player by these exact names with dlsym. Strings,
   data and arrays are platform objects (platform/cfobject.h): an object a
   function returns is owned by the caller, who releases it once with
   CFRelease; arguments are only borrowed for the call. A range is one 64-bit
   value, the location in the low 32 bits and the length in the high 32 bits,
   both counted in UTF-16 units of the string. A range-value object (the
   grammar details' "NSGrammarRange") is a data object holding such a value in
   the machine's byte order. No plug-in runs code when it is loaded. */
#ifndef VELMORA_TEXTSERVICES_GLUE_H
#define VELMORA_TEXTSERVICES_GLUE_H

#include <stdint.h>

#ifdef __cplusplus
#include "platform/cfarray.h"
#include "platform/cfstring.h"
extern "C" {
#else
typedef const struct CFStringObject* CFStringRef;
typedef const struct CFDataObject* CFDataRef;
typedef const struct CFArrayObject* CFArrayRef;
typedef const void* CFTypeRef;
#endif

typedef uint64_t velglue_range;
typedef unsigned char velglue_bool;

/* glueone: set-up and utilities */
velglue_bool InitializeCocoa(void);
void ShowAnimationEffect(int32_t effect, int32_t point, int32_t size);

/* glueone: spelling */
int32_t UniqueSpellDocumentTag(void);
void CloseSpellDocumentWithTag(int32_t tag);
velglue_range CheckSpellingOfString(CFStringRef string, uint32_t start);
velglue_range CheckSpellingOfStringWithOptions(CFStringRef string, uint32_t start, CFStringRef language,
                                               velglue_bool wrap, int32_t tag, int32_t* wordcount);
int32_t CountWords(CFStringRef string, CFStringRef language);
void IgnoreWord(CFStringRef word, int32_t tag);
void SetIgnoredWords(CFArrayRef words, int32_t tag);
CFArrayRef CopyIgnoredWordsInSpellDocumentWithTag(int32_t tag);
CFArrayRef GuessesForWord(CFStringRef word);
CFArrayRef CompletionsForWord(uint32_t location, uint32_t length, CFStringRef string, CFStringRef language,
                              int32_t tag);
CFStringRef GetLanguage(void);
velglue_bool SetLanguage(CFStringRef language);
velglue_range NSValueToCFRange(const CFTypeRef* value);

/* glueone: conversions to plain text (bytes and a count; null for none) */
CFStringRef CreateRawTextFromHTML(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRawTextFromPDFData(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRawTextFromWordXMLData(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRawTextFromWebArchive(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRawTextFromWordData(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRawTextFromRTFData(const uint8_t* bytes, uint32_t count);

/* glueone: document conversions. Data results are owned data objects; the
   package functions give the owned UTF-8 path of a new RTFD package (a folder
   holding TXT.rtf and its pictures) in the player's private temporary folder.
   Path arguments are UTF-8 bytes and a count. Null when the input cannot be
   read or the result not made. Word 97-2003 documents are read through the
   system's wvRTF and written through LibreOffice's soffice; without them
   those conversions give null. An image of HTML is read from a data: URL, an
   absolute file:// URL, or (CreateRTFDPackageFromHTMLAndBase) a file under
   the base folder.
   CreateRTFDataFromHTML gives flattened RTFD, not RTF: the files of a
   package in one block, all numbers 32-bit little-endian: "rtfd", 0, the
   count of files, then each file as {name length, name, data length, data};
   the first file is TXT.rtf, whose \NeXTGraphic groups name the others. */
CFDataRef CreateRTFDataFromWordData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateRTFDataFromWordXMLData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateRTFDataFromHTML(const uint8_t* bytes, uint32_t count);
CFDataRef CreateRTFDataFromPDFData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateWordDataFromRTFData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateWordXMLFromRTFData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateHTMLFromRTFData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateWebArchiveFromRTFData(const uint8_t* bytes, uint32_t count);
CFDataRef CreateWordDataFromRTFDPackage(const uint8_t* path, uint32_t count);
CFDataRef CreateWordXMLFromRTFDPackage(const uint8_t* path, uint32_t count);
CFDataRef CreateHTMLFromRTFDPackage(const uint8_t* path, uint32_t count);
CFDataRef CreateWebArchiveFromRTFDPackage(const uint8_t* path, uint32_t count);
CFStringRef CreateRTFDPackageFromWordData(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRTFDPackageFromWordXML(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRTFDPackageFromHTML(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRTFDPackageFromHTMLAndBase(const uint8_t* bytes, uint32_t count, const uint8_t* base,
                                             uint32_t basecount);
CFStringRef CreateRTFDPackageFromWebArcData(const uint8_t* bytes, uint32_t count);
CFStringRef CreateRTFDPackageFromWebArchive(const uint8_t* path, uint32_t count);
CFStringRef CreateRTFDPackageFromPDF(const uint8_t* path, uint32_t count);
/* A package path in the temporary folder that is free now; nothing is made. */
CFStringRef TempRTFDPathName(void);

/* gluetwo */
velglue_range CheckGrammarOfStringWithOptions(CFStringRef string, uint32_t start, CFStringRef language,
                                              velglue_bool wrap, int32_t tag, CFArrayRef* details);
void LearnWord(CFStringRef word);
void UnLearnWord(CFStringRef word);
velglue_bool HasLearnedWord(CFStringRef word);
CFArrayRef AvailableLanguages(void);
/* RTF as OpenDocument text and as Office Open XML (.docx); nothing in the
   player binds them. */
CFDataRef ConvertRTFDataIntoOASIS(const uint8_t* bytes, uint32_t count);
CFDataRef ConvertRTFDataIntoOpenOfficeXML(const uint8_t* bytes, uint32_t count);

/* gluethree */
CFArrayRef GuessesForWordWithOptions(uint32_t location, uint32_t length, CFStringRef string,
                                     CFStringRef language, int32_t tag);
velglue_bool GetAutoIdentify(void);
void SetAutoIdentify(velglue_bool flag);
CFArrayRef PreferredLanguages(void);

#ifdef __cplusplus
}
#endif

#endif
