// Text links are measured again whenever the style of their run changes;
// other objects keep their size.
#include "wefixture.h"

#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/weobjects.h"

namespace {

using wetest::Record;

// An object descriptor of the kind with an iota record whose link kind (alt
// 301) and display text are given; handles lists what the test disposes.
Handle makeobject(UInt32 kind, const char* link, const std::string& display, Size iotasize,
                  std::vector<Handle>* handles) {
    Handle text = NewHandle(Size(display.size()));
    std::memcpy(deref(text), display.data(), display.size());
    Handle alts = NewHandle(0);
    // Without a link kind alts stays an empty handle, which is how the "no link kind" case gets
    // its record.
    if (link) {
        Handle k = NewHandle(4);
        std::memcpy(deref(k), link, 4);
        setaltdata(alts, k, 301);
        handles->push_back(k);
    }
    iotarec rec{};
    rec.tag = FOUR_CHAR_CODE("Iota");
    rec.id = 100;
    rec.kind = FOUR_CHAR_CODE("HLnk");
    rec.data = text;
    rec.alts = alts;
    Handle iota = NewHandleClear(iotasize);
    // Copies no more than the smaller of the two sizes; if iotasize is larger, the bytes past the
    // record stay zero from NewHandleClear.
    std::memcpy(deref(iota), &rec, std::min<Size>(iotasize, sizeof rec));
    Handle desc = NewHandleClear(sizeof(WEObjectDesc));
    WEObjectDesc* d = derefas<WEObjectDesc>(desc);
    d->objectType = kind;
    d->objectDataHandle = iota;
    // The measures that the cases not marked as measured must still have at the end.
    d->objectSize = Point{32, 32};
    d->objectBaseline = 0;
    // The caller gets desc back and can reach iota through it, so those two are not in the list;
    // text, alts and the link kind are.
    handles->push_back(text);
    handles->push_back(alts);
    return desc;
}

TEST_F(Record, TextLinksTakeTheSizeOfTheirTextInTheRunsStyle) {
    struct {
        const char* name;
        UInt32 kind;
        const char* link;
        Size iotasize;
        bool measured;
    } cases[] = {
        {"text link", FOUR_CHAR_CODE("Iota"), "TLnk", 32, true},
        {"image link", FOUR_CHAR_CODE("Iota"), "ILnk", 32, false},
        {"no link kind", FOUR_CHAR_CODE("Iota"), nullptr, 32, false},
        {"iota of another size", FOUR_CHAR_CODE("Iota"), "TLnk", 36, false},
        {"picture", FOUR_CHAR_CODE("PICT"), "TLnk", 32, false},
    };
    for (const auto& c : cases) {
        make(300);
        // The literal is split because a hex escape takes in the hex digits that follow it, and c
        // and d are two.
        settext("ab\x01"
                "cd");
        std::vector<Handle> handles;
        const Handle desc = makeobject(c.kind, c.link, "click here", c.iotasize, &handles);
        WEStyle object = westyles(werec(we))[0].style;
        object.tsObject = desc;
        ASSERT_EQ(_WESetStyleRange(2, 3, weDoObject, &object, we), noErr);
        check();
        WEStyle bigger{};
        bigger.tsSize = 24;
        bigger.tsFace = bold;
        // The range covers the object's character at 2, so its run gets a new style, which is what
        // sets off the measuring.
        ASSERT_EQ(_WESetStyleRange(0, 5, weDoSize | weDoFace, &bigger, we), noErr);
        check();
        const WEObjectDesc d = *derefas<WEObjectDesc>(desc);
        if (c.measured) {
            const FontInfo m = metrics(wetest::courier, 24, bold);
            TextFont(wetest::courier);
            TextSize(24);
            // The expected width is taken with an underline added to the run's bold face, and the
            // port is put back afterwards.
            TextFace(bold | underline);
            const SInt16 width = TextWidth("click here", 0, 10);
            TextFace(normal);
            TextSize(10);
            EXPECT_EQ(d.objectSize.h, width) << c.name;
            EXPECT_EQ(d.objectSize.v, m.ascent + m.descent + m.leading) << c.name;
            // A negative baseline puts the object's bottom below the text's baseline, here by
            // descent and leading, so it fills the line as the text itself would.
            EXPECT_EQ(d.objectBaseline, -(m.descent + m.leading)) << c.name;
        } else {
            EXPECT_EQ(d.objectSize.h, 32) << c.name;
            EXPECT_EQ(d.objectSize.v, 32) << c.name;
            EXPECT_EQ(d.objectBaseline, 0) << c.name;
        }
        // The port keeps its text settings.
        EXPECT_EQ(GetPortTextSize(GetQDPort()), 10);
        EXPECT_EQ(GetPortTextFace(GetQDPort()), normal);
        // The record goes first, because its object's iota still refers to the text and alts
        // handles disposed after it.
        WEDispose(we);
        we = WEReference();
        for (Handle h : handles) DisposeHandle(h);
    }
    // The loop leaves we empty; this lets the test end with a record in we, as it began.
    make(60);
}

TEST(WELinks, LinkKindReadsAlternateData301) {
    std::vector<Handle> handles;
    const Handle desc = makeobject(FOUR_CHAR_CODE("Iota"), "ALnk", "x", 32, &handles);
    const Handle iota = derefas<WEObjectDesc>(desc)->objectDataHandle;
    EXPECT_EQ(GetLinkType(iota), FOUR_CHAR_CODE("ALnk"));
    EXPECT_EQ(GetLinkType(Handle()), 0u);
    // Eight bytes are too few for an iota record, so the kind has to be 0 and not whatever lies
    // past the end.
    Handle shortiota = NewHandleClear(8);
    EXPECT_EQ(GetLinkType(shortiota), 0u);
    DisposeHandle(shortiota);
    DisposeHandle(iota);
    DisposeHandle(desc);
    for (Handle h : handles) DisposeHandle(h);
}

} // namespace
