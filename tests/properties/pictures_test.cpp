// Picture data and picture info of card graphic 1 (a rectangle) of the
// object world: a picture from the clipboard, settings in line and statement
// form and single keys, and the forms that only leave a result.
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "properties/pictures.h"
#include "properties/properties.h"
#include "render/filterlist.h"
#include "render/pictinfo.h"
#include "tests/objects/world.h"

namespace {

// Runs script statements against card graphic 1, then checks the status returned, the message left
// in the result and the state stored in the graphic. The fixture loads the spot from the window's
// list on every call, so a check sees what the statement stored and not an earlier copy.
// Statements of one test share one world: each starts from what the ones before it left, so their
// order matters.
class Pictures : public ObjectWorld {
protected:
    static spot graphic() { return loadentry<spot>(mainglobals.curwind.cardspots, 3); }
    static PictInfo info() {
        PictInfo p{};
        EXPECT_TRUE(readpictinfo(graphic().alts, &p));
        return p;
    }
    static bool haspicture() {
        const spot s = graphic();
        // A graphic may have no alternate data at all, so alts is tested before it is searched for
        // a picture.
        return s.alts && GetPictDataHandle(s.alts);
    }
    // A small picture on the clipboard.
    static void clipboardpicture() {
        // Rect takes top, left, bottom, right: this frame is 40 wide and 30 high.
        const Rect frame{10, 20, 40, 60};
        PicHandle pic = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        // Clearing comes before GetCurrentScrap, so that the reference used below belongs to the
        // emptied scrap and PICT is put into it alone.
        ASSERT_EQ(ClearCurrentScrap(), noErr);
        ScrapRef scrap{};
        ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
        ASSERT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("PICT"), 0, GetHandleSize(pic), derefread(pic)), noErr);
        KillPicture(pic);
    }
    std::string result() { return mainglobals.result ? textof(mainglobals.result) : ""; }
};

TEST_F(Pictures, DataFromTheClipboardAndRemoved) {
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    // A missing picture is no script error: the status stays 0 and only the result tells of it.
    EXPECT_EQ(run("set the pictureData of card grc 1 to clipBoard"), 0);
    EXPECT_EQ(result(), "No such picture.");
    EXPECT_FALSE(haspicture());
    clipboardpicture();
    EXPECT_EQ(run("set the pictureData of card grc 1 to clipBoard"), 0);
    EXPECT_TRUE(haspicture());
    // The graphic holds a picture at this point, so the check after this statement shows that it
    // was removed.
    EXPECT_EQ(run("set the pictureData of card grc 1 to display \"short\""), 0);
    EXPECT_FALSE(haspicture());
    // The next three are refused by status: a word left over after the value (19), a button as the
    // target (112) and a text expression as the value (180).
    EXPECT_EQ(run("set the pictureData of card grc 1 to clipBoard now"), 19);
    EXPECT_EQ(run("set the pictureData of card btn 1 to empty"), 112);
    EXPECT_EQ(run("set the pictureData of card grc 1 to the name of card grc 1"), 180);
    EXPECT_EQ(run("set the pictureData of card grc 1 to file empty"), 0);
    EXPECT_EQ(result(), "The file can't be found.");
}

TEST_F(Pictures, Settings) {
    clipboardpicture();
    ASSERT_EQ(run("set the pictureData of card grc 1 to clipBoard"), 0);
    struct row {
        const char* statement;
        SInt16 status;
        // Whole turns are dropped and the sign is kept: -450 is stored as -90, and 450 as 90.
        SInt16 rotation;
        UInt32 aspect;
        UInt16 transparency;
    } rows[] = {
        {"set the rotation of card grc 1 to -450", 0, -90, aspectfill, 0},
        {"set rotation of card grc 1 to 90", 0, 90, aspectfill, 0},
        {"set the pictureInfo of card grc 1 to \"rotation = 450\"", 0, 90, aspectfill, 0},
        {"set the pictureInfo of card grc 1 to opColor = 65535,0,0 aspect = fill", 0, 90, aspectfill, 0},
        {"set the aspect of card grc 1 to fit", 0, 90, aspectfit, 0},
        {"set the pictureInfo of card grc 1 to colour = red", 2, 90, aspectfit, 0},
        {"set the pictureInfo of card grc 1 to \"clickThrough = maybe\"", 15, 90, aspectfit, 0},
        {"set the pictureInfo of card grc 1 to \"rotation = (1 + 1)\"", 13, 90, aspectfit, 0},
        {"set the rotation of card grc 1 90", 7, 90, aspectfit, 0},
        {"set the pictureInfo of card fld 1 to \"rotation = 5\"", 0, 90, aspectfit, 0},
    };
    // Refused rows repeat the values of the row above them, which shows that a bad key, value or
    // syntax leaves rotation 90 and aspectfit alone. The last row names a field: it answers 0, yet
    // the graphic's rotation does not become 5.
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        const PictInfo p = info();
        EXPECT_EQ(p.rotation, r.rotation) << r.statement;
        EXPECT_EQ(p.aspect, r.aspect) << r.statement;
    }
    // Set by the fourth row; setting the aspect alone and the refusals after it must not reset it.
    EXPECT_EQ(info().opColor.red, 65535);
}

TEST_F(Pictures, LineModeSettingsAreData) {
    Words w("aspect = fit\rrotation = 450\rquad = 0,0,10,0,10,10,0,10\rimageRect = 0,0,5,5\rpictureData = x");
    PictInfo p{};
    SInt32 i = 0;
    Handle vars = NewHandle(0);
    EXPECT_EQ(props::lowsetpictureinfo(nullptr, w.atoms(), w.text(), vars, &i, &p, true), 0);
    dumpvars(vars);
    EXPECT_EQ(p.aspect, aspectfit);
    EXPECT_EQ(p.rotation, 90);
    // An exact match: imageRect and pictureData are accepted with status 0 but add no bit to the
    // mask.
    EXPECT_EQ(p.fieldMask, maskaspect | maskrotation | maskquad);
    // The eight numbers of quad are read as four points, 0,0 then 10,0 then 10,10 then 0,10, so
    // index 2 is the third pair.
    EXPECT_EQ(p.quad[2].h, 10);
    EXPECT_EQ(p.quad[2].v, 10);
}

TEST_F(Pictures, DisabledFilters) {
    // This is a copy of the entry; what is attached to it counts for the statements only once
    // storeentry writes it back.
    spot s = graphic();
    ASSERT_TRUE(New_PictInfoHandle(&s));
    Handle list{};
    // Pascal strings with their length byte first. The literals are split because B is a hex digit
    // and would be taken into the escape before it.
    for (const char* name : {"\x04" "Blur", "\x05" "Sharp"}) {
        Handle data = NewHandle(4);
        Handle record = flattenFilterInfo(FOUR_CHAR_CODE("blur"), 1, reinterpret_cast<const UInt8*>(name), data);
        DisposeHandle(data);
        ASSERT_EQ(addfilter(&list, record), 0);
        DisposeHandle(record);
    }
    SetPictFilterHandle(s.alts, list);
    storeentry(mainglobals.curwind.cardspots, 3, s);
    struct row {
        const char* statement;
        SInt16 status;
        const char* check; // the flag of filter 2 read back
    } rows[] = {
        {"set the disabled of filter 2 of card graphic 1 to true", 0, "true"},
        {"set the disabled of filter \"Sharp\" of card graphic 1 to false", 0, "false"},
        {"set the disabled of filter 0 of card graphic 1 to true", 59, "false"},
        {"set the disabled of filter \"Soft\" of card graphic 1 to true", 59, "false"},
        {"set the disabled of filter 1 of card btn 1 to true", 185, "false"},
        {"set the disabled of filter 2 of card graphic 1 to maybe", 15, "false"},
    };
    // Filter 2 is "Sharp", the second one added, so the first two rows reach the same flag by
    // number and by name. The second leaves it false, and the refused rows that follow must not
    // turn it to true.
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        Words w("the disabled of filter 2 of card graphic 1");
        Handle vars = NewHandle(0);
        fred value{};
        SInt32 used = 0;
        ASSERT_EQ(property(nullptr, w.atoms(), w.text(), vars, &used, &value), 0);
        dumpvars(vars);
        Handle t{};
        ASSERT_EQ(fredtonewh(&value, &t), 0);
        disposfred(&value);
        EXPECT_EQ(textof(t), r.check) << r.statement;
        DisposeHandle(t);
    }
}

} // namespace
