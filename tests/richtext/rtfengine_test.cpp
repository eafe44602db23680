// The reader into a real text record: text, style runs and paragraph settings.
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "tests/textengine/wefixture.h"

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

TEST_F(RTFIntoRecord, UnbalancedKeepsWhatWasRead) {
    settext("");
    EXPECT_EQ(read("{\\rtf1 abc}}", 0, 0), -93700);
    EXPECT_EQ(text(), "abc");
}

} // namespace
