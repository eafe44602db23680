// The RTF writer: a range of styled text as an RTF document (version 1, the
// Mac Roman character set).
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class RTFOutputStream;
class RTFTextTarget;
struct RTFObject;

class RTFWriter {
  public:
    // -1 for start or end: the selection's start or end.
    RTFWriter(long start, long end, RTFTextTarget& record);
    ~RTFWriter();
    RTFWriter(const RTFWriter&) = delete;
    RTFWriter& operator=(const RTFWriter&) = delete;

    void SetBaseDirectory(const FSSpec& folder);
    void SetFooter(const char* text) { footer = text; }
    void Write(RTFOutputStream& out, short endWithPar);

    static int ClassifyFont(const char* name);
    static constexpr char cEOL = 0x0A;

    bool attachments = false;

    // The text escaping of the body, also used for names and information.
    static void WriteText(RTFOutputStream& out, const UInt8* bytes, unsigned long count);

  private:
    void WriteFontTable(RTFOutputStream& out);
    void WriteColorTable(RTFOutputStream& out);
    void WriteDocumentInfo(RTFOutputStream& out);
    void WriteDocumentProperty(RTFOutputStream& out, OSType tag, const char* keyword, bool starred);
    void WriteDocumentFormat(RTFOutputStream& out);
    void WriteBody(RTFOutputStream& out, short endWithPar);
    void WriteParagraphRun(RTFOutputStream& out, long from, long to);
    void WriteTabs(RTFOutputStream& out);
    long tabwidth() const { return tabpoints; }

    // Embedded objects: pictures, and links with their hyperlink fields.
    void WriteEmbeddedObject(RTFOutputStream& out, const RTFObject& object, SInt32 offset);
    void WriteEmbeddedPicture(RTFOutputStream& out, Handle picture, Point size);
    void WriteNeXTGraphics(RTFOutputStream& out, Handle picture, SInt32 offset);
    void WriteLinkPrefix(RTFOutputStream& out, const RTFObject& object);
    void WriteTextLink(RTFOutputStream& out, const RTFObject& object);
    void WriteImageLink(RTFOutputStream& out, const RTFObject& object);
    void CloseLink(RTFOutputStream& out, const RTFObject& object);
    std::string NextAttachmentName();
    SInt32 colorindex(const RGBColor& c);

    // The character attributes the body writes for a run, read once per run
    // of the range: distinct sets are kept once, and each run names its set.
    struct RunStyle {
        SInt16 font = 0, mode = 1;
        Fixed size = 12 << 16, shift = 0;
        RGBColor color{0, 0, 0}, back{65535, 65535, 65535};
        // bold, italic, underline, strike, outline, shadow, group, double
        // strike, small caps, all caps, hidden, emboss, engrave, condensed,
        // expanded; the last byte is kept 0 so that the record has no padding
        UInt8 flags[16] = {};
        FourCharCode underlinestyle = FOUR_CHAR_CODE("deft");
        char language[32] = {};
    };
    RunStyle ReadRunStyle(SInt32 offset);
    void ReadRunStyles();
    const RunStyle& StyleOfRun(SInt32 run, SInt32 offset, RunStyle* scratchstyle);
    SInt32 firstrun = 0;
    std::vector<RunStyle> styles;       // distinct, in order of first use
    std::vector<UInt32> styleofrun;     // from firstrun on

    SInt32 start;
    SInt32 end;
    RTFTextTarget& record;
    std::map<SInt16, SInt32> fontmap;
    std::vector<SInt16> fontlist;
    std::map<UInt32, SInt32> colormap;
    std::vector<UInt32> colorlist;
    Handle scratch;
    std::string tabstops; // the tab stops every paragraph names
    SInt16 parafont = 0;
    Fixed parasize = 0;
    RGBColor paracolor{0, 0, 0};
    char paralanguage[32] = {};
    std::unique_ptr<FSSpec> basedirectory;
    const char* footer = nullptr;
    long tabpoints = 36;  // the record's tab width, read when writing starts
    unsigned long attachmentcount = 0;
};

// The Windows language number of a locale text ("en_US" 1033); 0 when the
// language is not in the table.
UInt16 MapMacLocaleStringToWindowsLangID(const char* locale);
