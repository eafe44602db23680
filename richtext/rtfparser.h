// The RTF reader: reads a document from an input stream into a styled text
// target at its selection, replacing the selection.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"
#include "richtext/rtf.h"

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RTFInputStream;
class RTFTextTarget;

// The factor applied to "fs" sizes (1.0 normally).
extern float rtfSizeScaleFactor;

class RTFParser {
  public:
    struct KeywordDescription {
        SInt32 kind;
        SInt32 property;
        SInt32 defaultvalue;
        UInt8 fixed;
    };
    struct KeywordRow {
        const char* keyword;
        KeywordDescription description;
    };
    class KeywordDictionary {
      public:
        KeywordDictionary();
        const KeywordDescription* Lookup(const char* keyword) const;
        static const KeywordRow cBootstrapTable[];

      private:
        // Open addressing by a hash of the word: each slot names a row of
        // the table or is null; twice as many slots as rows or more.
        static constexpr std::size_t slotcount = 512;
        std::array<const KeywordRow*, slotcount> slots{};
    };

    struct CharacterProperties {
        SInt16 family = 1;
        Fixed size = 12 << 16;
        UInt8 bold = 0, italic = 0;
        UInt8 strike = 0, outline = 0, shadow = 0, group = 0, doublestrike = 0, smallcaps = 0,
              allcaps = 0, hidden = 0, emboss = 0, engrave = 0;
        UInt8 underline = 0;
        FourCharCode underlinestyle = FOUR_CHAR_CODE("deft");
        RGBColor color{0, 0, 0};
        RGBColor backcolor{65535, 65535, 65535};
        SInt16 transfermode = 1;
        Fixed shift = 0;
        SInt32 supersub = 0;
        UInt8 expanded = 0, condensed = 0;
        char language[32] = {};
        SInt32 charset = 0;
        void Reset(short family, unsigned short language);
    };
    struct ParagraphProperties {
        FourCharCode alignment = FOUR_CHAR_CODE("left");
        FourCharCode direction = FOUR_CHAR_CODE("deft");
        Fixed spacebefore = 0, spaceafter = 0, linespacing = 0, leftindent = 0, rightindent = 0,
              firstindent = 0;
        UInt8 keep = 0, keepnext = 0, pagebreak = 0, widow = 0, widowgiven = 0, noline = 0,
              nohyphen = 0;
        UInt8 tabs[164] = {};
        FourCharCode border = FOUR_CHAR_CODE("NONE");
        void Reset() { *this = ParagraphProperties(); }
    };
    // The page record stored as (FOUR_CHAR_CODE("Info"), FOUR_CHAR_CODE("Page")): big-endian 32-bit
    // fields.
    struct PageRecord {
        Fixed paperwidth = 612 << 16, paperheight = 792 << 16;
        Fixed left = 54 << 16, top = 54 << 16, right = 54 << 16, bottom = 54 << 16;
        Fixed gutter = 0;
        SInt32 firstpage = 1;
    };

    explicit RTFParser(RTFTextTarget& record);
    // Inserts what the text buffer still holds; may throw RTFException.
    ~RTFParser() noexcept(false);
    RTFParser(const RTFParser&) = delete;
    RTFParser& operator=(const RTFParser&) = delete;

    void SetBaseDirectory(const FSSpec& folder);
    void Parse(RTFInputStream& in);

    static const UInt8 cCharMap[256];
    static const UInt8 cWindows1252ToMacRoman[256];
    static const UInt8 cNextStepLatinToMacRoman[256];
    static KeywordDictionary* cKeywordDictionary;

    // Read-only views for tests.
    SInt32 depth() const { return depthcount; }
    SInt32 currentdestination() const { return destination; }
    const CharacterProperties& characterproperties() const { return chars; }
    const ParagraphProperties& paragraphproperties() const { return paras; }
    const PageRecord& pagerecord() const { return page; }
    const std::vector<RGBColor>& colors() const { return colortable; }
    SInt16 familyof(SInt32 fontnumber) const;

    void HandleKeyword(const char* keyword, long parameter, bool hasParameter);
    void ApplyTextProperty(int property, long value);
    void ApplyDocumentProperty(int property, long value);
    void ApplyPictureProperty(int property, long value);

  private:
    struct State {
        std::unique_ptr<State> below;
        CharacterProperties chars;
        ParagraphProperties paras;
        SInt32 destination;
        SInt32 inputmode;
    };

    void ParseKeyword(RTFInputStream& in);
    void ParseChar(int byte);
    void ParseSpecialKeyword(int code, long value);
    void PushState();
    void PopState();
    void EndGroupAction(SInt32 ending);
    void ChangeDestination(int code, long value);
    void PutChar(int byte);
    // Body text bytes as PutChar puts them one by one.
    void PutText(const UInt8* bytes, std::size_t count);
    void FlushTextBuffer();
    // The buffered text goes in and the record is given the attributes
    // now in force, unless they are those it was given last.
    void TakeProperties();
    void RegisterFont();
    void PutDocumentProperty();
    void PutMacPrintRecord();
    void AppendData(int byte);
    void NewDataBuffer();
    UInt8 Convert(int byte) const;
    SInt16& FamilySlot(SInt32 fontnumber);
    void PutPicture();
    void PutNeXTGraphics();
    void PutImageLink(const std::string& name);
    // name: lower-cased; written: as the document writes it, whose ending
    // tells the picture's type.
    void PutAttachmentPicture(const std::string& name, const std::string& written);
    void PutLink();
    void PutLinkText();
    void InstructionChar(int byte);
    void EndInstruction();
    void ForgetLink();

    RTFTextTarget& record;
    SInt32 depthcount = 0;
    SInt32 destination = 0;
    SInt32 inputmode = 0;
    std::unique_ptr<State> states;
    std::vector<std::unique_ptr<State>> spares;  // given back by groups that ended
    SInt32 binarycount = 0;
    bool ignorable = false;
    bool propertieschanged = false;
    UInt32 encoding = 1280;
    CharacterProperties chars;
    ParagraphProperties paras;
    std::map<SInt32, SInt16> fontfamilies;
    std::map<SInt32, SInt32> fontcharsets;
    SInt32 charsetdefined = 0;
    SInt32 fontdefined = -1;
    SInt32 defaultfont = 0;
    bool defaultfontisfamily = false;
    UInt16 defaultlanguage = 0;
    SInt16 fallbackfamily = 1;
    std::vector<RGBColor> colortable;
    RGBColor colordefined{0, 0, 0};
    UInt8 textbuffer[4096];
    UInt32 textcount = 0;
    // The attributes in force, one after another in the order of their
    // tags as the record is given them, and the place of each.
    std::vector<UInt8> attributeblock;
    std::vector<const void*> attributevalues;
    // The attributes the record was given last at the insertion point, in
    // the block they were given in, while only body text went in since
    // (empty otherwise).
    std::vector<UInt8> givenblock;
    std::vector<UInt8> data;
    bool hasdata = false;
    FourCharCode infotag = 0;
    PageRecord page;
    std::unique_ptr<FSSpec> basedirectory;
    bool failing = false;

    // the picture group being read
    SInt32 picturetype = 0;
    SInt16 pictureheight = 0, picturewidth = 0;
    SInt16 picturescalev = 100, picturescaleh = 100;

    // the hyperlink field being read: its address and visible text, each
    // present once its group opened
    std::vector<UInt8> linkaddress, linktext;
    bool haslinkaddress = false, haslinktext = false;
    SInt16 linkfont = 0;
    Fixed linksize = 0;
    bool instructionword = false, instructioncomplete = false, resultcomplete = false,
         insidequotes = false;
};

// One byte from one text encoding to another through the platform's encoding
// layer; "?" when it cannot be converted. Encodings: 0 Mac Roman, 7 Mac
// Cyrillic, 29 Mac Central European, 1280-1282 and 1287 Windows, 2817 NeXTSTEP.
UInt8 transcode(UInt8 byte, unsigned long from, unsigned long to);
