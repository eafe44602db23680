// The reader into a real text record: text, style runs and paragraph settings.
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "textengine/werichtext.h"
#include "textengine/westyleorder.h"
#include "tests/textengine/wefixture.h"

#include <tuple>
#include <vector>

namespace {

class RTFIntoRecord : public wetest::Record {
  protected:
    long read(const std::string& rtf, SInt32 start, SInt32 end) {
        Handle h = NewHandle(Size(rtf.size()));
        std::memcpy(deref(h), rtf.data(), rtf.size());
        EngineTextTarget target(we);
        const long code = RTFReadHandleCrutch(start, end, target, h);
        DisposeHandle(h);
        return code;
    }
    // The text, then each style run's range and style-table place.
    std::vector<std::string> textandruns() {
        std::vector<std::string> out{text()};
        for (SInt32 i = 0, n = WECountRuns(we); i < n; ++i) {
            SInt32 start = 0, end = 0;
            WEGetRunRange(i, &start, &end, we);
            out.push_back(std::to_string(start) + "-" + std::to_string(end) + " style " +
                          std::to_string(WEGetStyleIndex(start, we)));
        }
        return out;
    }
    // The whole record written as RTF.
    std::string written() {
        Handle rtf = NewHandle(0);
        EXPECT_EQ(wewritertf(0, WEGetTextLength(we), rtf, we), 0);
        std::string out(reinterpret_cast<const char*>(derefread(rtf)), std::size_t(GetHandleSize(rtf)));
        DisposeHandle(rtf);
        return out;
    }
};

TEST_F(RTFIntoRecord, TextRunsAndParagraphs) {
    settext("[]");
    ASSERT_EQ(read("{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern Courier;}}\\f0\\fs20 plain {\\b "
                   "bold}\\par\\qc\\fi-720 "
                   "centred\\'e9}",
                   1, 1),
              0);
    EXPECT_EQ(text(), "[plain bold\rcentred\x8E]");
    WERunInfo run;
    WEGetRunInfo(1, &run, we);
    EXPECT_EQ(run.runStyle.tsFace, 0);
    EXPECT_EQ(run.runStyle.tsSize, 10);
    WEGetRunInfo(7, &run, we);
    EXPECT_EQ(run.runStyle.tsFace, bold);
    EXPECT_EQ(run.runStart, 7);
    EXPECT_EQ(run.runEnd, 11);
    WEParaInfo para;
    WEGetParaInfo(13, &para, we);
    EXPECT_EQ(para.paraRuler.alignment, weCenter);
    EXPECT_EQ(para.paraRuler.firstLineIndent, -(36 << 16));
    EXPECT_EQ(WEFeatureFlag(weFInhibitRecal, weBitTest, we), 0);
    check();
}

// Paragraph settings reach the paragraph they are given for: a \pard starts
// the next one from the defaults, and what follows it applies to it alone.
TEST_F(RTFIntoRecord, ParagraphSettingsOfEachParagraph) {
    struct Case {
        const char* rtf;
        SInt32 offset;  // a character of the paragraph looked at
        SInt8 alignment;
        Fixed left, first, spacing;
    };
    const Case cases[] = {
        {"{\\rtf1\\qc one\\par\\pard\\qr two}", 0, weCenter, 0, 0, 0},
        {"{\\rtf1\\qc one\\par\\pard\\qr two}", 5, weFlushRight, 0, 0, 0},
        {"{\\rtf1\\qc one\\par\\pard two}", 5, weFlushLeft, 0, 0, 0},
        {"{\\rtf1\\li720\\fi-360 one\\par\\pard two}", 0, weFlushLeft, 36 << 16, -(18 << 16), 0},
        {"{\\rtf1\\li720\\fi-360 one\\par\\pard two}", 5, weFlushLeft, 0, 0, 0},
        {"{\\rtf1\\sl480\\slmult1 one}", 0, weFlushLeft, 0, 0, 1 << 16},
        {"{\\rtf1\\sl360\\slmult1 one}", 0, weFlushLeft, 0, 0, 1 << 15},
        {"{\\rtf1\\sl480\\slmult0 one}", 0, weFlushLeft, 0, 0, 0},
        {"{\\rtf1 one\\par\\li1440 two}", 5, weFlushLeft, 72 << 16, 0, 0},
    };
    for (const Case& c : cases) {
        settext("");
        ASSERT_EQ(read(c.rtf, 0, 0), 0) << c.rtf;
        WEParaInfo para;
        WEGetParaInfo(c.offset, &para, we);
        EXPECT_EQ(para.paraRuler.alignment, c.alignment) << c.rtf << " at " << c.offset;
        EXPECT_EQ(para.paraRuler.leftIndent, c.left) << c.rtf << " at " << c.offset;
        EXPECT_EQ(para.paraRuler.firstLineIndent, c.first) << c.rtf << " at " << c.offset;
        EXPECT_EQ(para.paraRuler.lineSpacing, c.spacing) << c.rtf << " at " << c.offset;
    }
}

TEST_F(RTFIntoRecord, UnbalancedKeepsWhatWasRead) {
    settext("");
    EXPECT_EQ(read("{\\rtf1 abc}}", 0, 0), -93700);
    EXPECT_EQ(text(), "abc");
}

} // namespace

namespace {

// Every prefix of a document reads into a record without harm: it ends with
// success or with one of the codes of a cut document, and the record's tables
// stay consistent.
TEST_F(RTFIntoRecord, EveryPrefixOfADocument) {
    const std::string doc =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\info{\\title Doc}}\\paperw12240 "
        "\\pard\\qc\\li720\\sl360 Hello {\\b\\cf1 bold}\\par\\f1\\fs20 x\\'e9\\bin2 {}"
        "{\\*\\unknown skipped}\\u233 e\\super 2\\nosupersub\\par}";
    for (std::size_t n = 0; n <= doc.size(); ++n) {
        make(120);
        const long code = read(doc.substr(0, n), 0, 0);
        EXPECT_TRUE(code == 0 || code == -93700 || code == -93703) << n << ": " << code;
        std::string why;
        ASSERT_TRUE(wecheckinvariants(we, &why)) << n << ": " << why;
    }
    EXPECT_EQ(text(), "Hello bold\rx\x8E{}e2\r");
}

// A target that forgets the attributes it gave after every call, so that
// each call at the insertion point passes all of them on.
class ForgetfulTarget : public EngineTextTarget {
  public:
    explicit ForgetfulTarget(WEReference we) : EngineTextTarget(we), record(we) {}
    OSErr SetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags,
                        const void* const* values, const SInt32* sizes) override {
        EngineTextTarget fresh(record);
        return fresh.SetAttributes(start, end, count, tags, values, sizes);
    }

  private:
    WEReference record;
};

// The reader gives a record only the attributes that changed since the
// last run it began: the record comes out as one given every attribute at
// every run (text, runs and their styles, paragraphs, line breaks, and the
// RTF written from it; only the places of styles in its table may differ).
TEST_F(RTFIntoRecord, ChangedAttributesAloneMakeTheSameRecord) {
    const char* documents[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 The {\\b quick} {\\i brown {\\b fox}} "
        "{\\f1\\cf1 jumps}\\par\\qc over {\\ul the} lazy\\par\\pard\\li720 dog{\\super 2}{\\sub 3}.}",
        "{\\rtf1 one\\par\\qr two {\\b\\qc three} four\\par\\pard five}",
        "{\\rtf1 {\\b}{\\i}{\\b\\i}plain{\\fs40 big}\\fs40 still big{\\plain back}}",
        "{\\rtf1\\sb120\\sa240 spaced\\par\\sl480\\slmult1 double\\par\\pard\\tx720\\tx1440 a\\tab b}",
        "{\\rtf1 caf\\'e9 {\\strike struck} {\\caps caps} {\\v hidden} {\\outl out}{\\shad shad}}",
        "{\\rtf1 \\par\\par{\\b }\\par text}",
    };
    // What the record holds: its text, each run's style and each
    // paragraph's settings, its line breaks, and the RTF written from it.
    const auto state = [&] {
        std::vector<std::string> out{text()};
        for (SInt32 i = 0, n = WECountRuns(we); i < n; ++i) {
            SInt32 start = 0, end = 0;
            WEGetRunRange(i, &start, &end, we);
            WERunInfo run;
            WEGetRunInfo(start, &run, we);
            out.push_back(std::to_string(start) + "-" + std::to_string(end) + " " + std::to_string(run.runStyle.tsFont) +
                          "/" + std::to_string(run.runStyle.tsSize) + "/" + std::to_string(run.runStyle.tsFace) + "/" +
                          std::to_string(run.runStyle.tsColor.red));
        }
        for (SInt32 i = 0, n = WECountParaRuns(we); i < n; ++i) {
            SInt32 start = 0, end = 0;
            WEGetParaRunRange(i, &start, &end, we);
            WEParaInfo para;
            WEGetParaInfo(start, &para, we);
            out.push_back(std::to_string(start) + "-" + std::to_string(end) + " " +
                          std::to_string(para.paraRuler.alignment) + "/" + std::to_string(para.paraRuler.leftIndent) +
                          "/" + std::to_string(para.paraRuler.lineSpacing));
        }
        for (SInt32 line : starts()) out.push_back(std::to_string(line));
        out.push_back(written());
        return out;
    };
    for (const char* rtf : documents) {
        for (const auto& [before, start, end] : {std::tuple<const char*, SInt32, SInt32>{"", 0, 0},
                                                 {"[styled text]", 1, 1},
                                                 {"[styled text]", 1, 7}}) {
            Handle h = NewHandle(SInt32(std::strlen(rtf)));
            std::memcpy(deref(h), rtf, std::strlen(rtf));
            settext(before);
            ForgetfulTarget every(we);
            ASSERT_EQ(RTFReadHandleCrutch(start, end, every, h), 0) << rtf;
            const auto expected = state();
            settext(before);
            EngineTextTarget changed(we);
            ASSERT_EQ(RTFReadHandleCrutch(start, end, changed, h), 0) << rtf;
            EXPECT_EQ(state(), expected) << rtf << " into " << before << " at " << start << "-" << end;
            DisposeHandle(h);
        }
    }
}

// Text whose attributes are given again unchanged (a control word that
// changes nothing, a paragraph reset to what it was, a group that sets what
// is already set) joins the text before it in one insertion: the record is
// the one made when every stretch of text goes in on its own, which a
// comment's group at each such place brings about, down to the place of each
// run's style in the style table and the line breaks.
TEST_F(RTFIntoRecord, TextGivenTheSameAttributesJoinsTheTextBefore) {
    // "|" marks where a comment ends the stretch in the reference.
    const std::string documents[] = {
        "{\\rtf1 one|\\b0 two|\\pard\\ql three\\par|\\pard four{\\i0 five}|six{|\\b0}seven}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 a|\\f0 b\\f1 c|\\f1\\fs24 d\\cf1 e|\\cf1 f"
        "\\lang1036 g|\\lang1036 h\\expnd2 i|\\expnd2 j{\\hcgroup k|\\hcgroup l}m\\qc n|\\qc o\\par"
        "\\pard\\tx720 p|\\tx720 q\\tab r\\li720 s|\\li720 t\\super u|\\super v\\nosupersub w}",
        // a paragraph as the benchmark writes it, over and over
        "{\\rtf1 \\pard\\ql The {\\b quick} {\\i brown}, {\\f1 fox} jumps.\\par\n|\\pard\\ql The {\\b quick} "
        "{\\i brown}, {\\f1 fox} jumps.\\par\n|\\pard\\ql The end.}",
    };
    const auto state = [&] {
        std::vector<std::string> out = textandruns();
        for (SInt32 i = 0, n = WECountParaRuns(we); i < n; ++i) {
            SInt32 start = 0, end = 0;
            WEGetParaRunRange(i, &start, &end, we);
            out.push_back("paragraph " + std::to_string(start) + "-" + std::to_string(end));
        }
        for (SInt32 line : starts()) out.push_back(std::to_string(line));
        out.push_back(written());
        return out;
    };
    const auto readinto = [&](const std::string& rtf, const char* before, SInt32 start, SInt32 end) {
        make(60);  // a record of its own each time: a style table keeps places it gave before
        settext(before);
        EXPECT_EQ(read(rtf, start, end), 0) << rtf;
        return state();
    };
    for (const std::string& marked : documents) {
        std::string joined, apart;
        for (char c : marked) {
            joined += c == '|' ? std::string() : std::string(1, c);
            apart += c == '|' ? std::string("{\\comment}") : std::string(1, c);
        }
        for (const auto& [before, start, end] : {std::tuple<const char*, SInt32, SInt32>{"", 0, 0},
                                                 {"[styled text]", 1, 1},
                                                 {"[styled text]", 1, 7}})
            EXPECT_EQ(readinto(joined, before, start, end), readinto(apart, before, start, end))
                << joined << " into " << before << " at " << start << "-" << end;
    }
}

// A target whose values arrive scattered, each in a place of its own, so
// that the engine's target compares them one by one.
class ScatteredTarget : public EngineTextTarget {
  public:
    using EngineTextTarget::EngineTextTarget;
    OSErr SetAttributes(SInt32 start, SInt32 end, SInt32 count, const FourCharCode* tags,
                        const void* const* values, const SInt32* sizes) override {
        std::vector<std::vector<UInt8>> copies;
        std::vector<const void*> scattered;
        for (SInt32 i = 0; i < count; ++i) {
            const auto* v = static_cast<const UInt8*>(values[i]);
            copies.emplace_back(v, v + sizes[i]);
            copies.back().reserve(copies.back().size() + 16); // never next to the one before
        }
        for (const auto& c : copies) scattered.push_back(c.data());
        return EngineTextTarget::SetAttributes(start, end, count, tags, scattered.data(), sizes);
    }
};

// The reader hands the attributes of each run over in one block, and the
// engine's target finds the changed ones in one sweep of it: the record is
// the one made when they are compared one by one, down to the place of each
// run's style in the style table.
TEST_F(RTFIntoRecord, AttributesInOneBlockOrScattered) {
    const char* documents[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\f0\\fs24 a{\\b b}c{\\i\\cf1 d}e"
        "{\\f1\\cf2\\fs30 f}g\\par\\qc\\li720 h{\\ul i}{\\uldb j}{\\ulwave k}\\par\\pard l{\\super m}{\\sub n}"
        "{\\up6 o}{\\dn4 p}{\\expnd2 q}{\\expnd-2 r}{\\highlight1 s}{\\lang1036 t}{\\strike u}{\\scaps v}"
        "{\\caps w}{\\v x}{\\outl y}{\\shad z}{\\embo A}{\\impr B}{\\hcgroup C}{\\striked1 D}\\par"
        "\\sb120\\sa240\\sl480\\slmult1\\keep\\keepn\\pagebb\\widctlpar\\noline\\hyphpar0 E\\brdrb\\brdrs F}",
        "{\\rtf1 one\\par\\qr two {\\b\\qc three} four\\par\\pard five{\\b}{\\i}{\\b\\i}six}",
    };
    const auto state = [&] {
        std::vector<std::string> out = textandruns();
        out.push_back(written());
        return out;
    };
    for (const char* rtf : documents) {
        Handle h = NewHandle(SInt32(std::strlen(rtf)));
        std::memcpy(deref(h), rtf, std::strlen(rtf));
        make(200); // a record of its own each time: a style table keeps places it gave before
        settext("[x]");
        ScatteredTarget scattered(we);
        ASSERT_EQ(RTFReadHandleCrutch(1, 2, scattered, h), 0) << rtf;
        const auto expected = state();
        make(200);
        settext("[x]");
        EngineTextTarget block(we);
        ASSERT_EQ(RTFReadHandleCrutch(1, 2, block, h), 0) << rtf;
        EXPECT_EQ(state(), expected) << rtf;
        DisposeHandle(h);
    }
}

} // namespace
