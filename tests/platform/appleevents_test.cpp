// Descriptors, lists, records and events in their flattened form: building
// and reading them back, coercions between the simple types and to file
// references, installed handlers and coercions, and damaged flattened bytes
// refused.
#include "platform/appleevents.h"
#include "platform/events.h"
#include "platform/selfevents.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

std::string textof(const AEDesc& d) {
    return d.dataHandle ? std::string(reinterpret_cast<const char*>(derefread(d.dataHandle)),
                                      std::size_t(GetHandleSize(d.dataHandle)))
                        : std::string();
}

TEST(AppleEvents, EventsKeepAttributesAndParameters) {
    AEDesc target{};
    const char name[] = "eppc://192.0.2.1/Other";
    ASSERT_EQ(AECreateDesc(typeApplicationURL, name, Size(sizeof name - 1), &target), noErr);
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("dosc"), &target, -1, 0, &e), noErr);
    AEDisposeDesc(&target);
    ASSERT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, "put 1+1", 7), noErr);
    ASSERT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, "put 2+2", 7), noErr);  // replaces
    UInt32 klass = 0;
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetAttributePtr(&e, keyEventClassAttr, typeType, &type, &klass, 4, &size), noErr);
    EXPECT_EQ(klass, FOUR_CHAR_CODE("misc"));
    char url[64] = {};
    ASSERT_EQ(AEGetAttributePtr(&e, keyAddressAttr, typeWildCard, &type, url, sizeof url, &size), noErr);
    EXPECT_EQ(std::string(url, std::size_t(size)), name);
    AEDesc text{};
    ASSERT_EQ(AEGetParamDesc(&e, keyDirectObject, typeChar, &text), noErr);
    EXPECT_EQ(textof(text), "put 2+2");
    AEDisposeDesc(&text);
    EXPECT_EQ(AEGetParamDesc(&e, keyErrorNumber, typeWildCard, &text), errAEDescNotFound);
    // Through the flattened form and back.
    const std::vector<UInt8> flat = AEFlatten(e);
    AppleEvent back{};
    ASSERT_EQ(AEUnflatten(flat.data(), flat.size(), &back), noErr);
    EXPECT_EQ(AEFlatten(back), flat);
    EXPECT_EQ(AEDeleteParam(&back, keyDirectObject), noErr);
    EXPECT_EQ(AEDeleteParam(&back, keyDirectObject), errAEDescNotFound);
    AEDisposeDesc(&back);
    AEDisposeDesc(&e);
}

TEST(AppleEvents, ListsAndRecordsNest) {
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    ASSERT_EQ(AEPutPtr(&list, 0, typeChar, "one", 3), noErr);
    const SInt32 two = 2;
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &two, 4), noErr);
    AERecord record{};
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    ASSERT_EQ(AEPutKeyDesc(&record, FOUR_CHAR_CODE("srcs"), &list), noErr);
    SInt32 count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 2);
    AEDesc inner{};
    ASSERT_EQ(AEGetKeyDesc(&record, FOUR_CHAR_CODE("srcs"), typeWildCard, &inner), noErr);
    AEDesc second{};
    AEKeyword key = 1;
    ASSERT_EQ(AEGetNthDesc(&inner, 2, typeChar, &key, &second), noErr);
    EXPECT_EQ(textof(second), "2");
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(AEGetNthDesc(&inner, 3, typeWildCard, &key, &second), errAEBadListItem);
    EXPECT_EQ(AEPutDesc(&record, 0, &list), errAEWrongDataType);
    AEDisposeDesc(&inner);
    AEDisposeDesc(&record);
    AEDisposeDesc(&list);
}

TEST(AppleEvents, Coercions) {
    const struct {
        DescType from;
        std::string bytes;
        DescType to;
        OSErr err;
        std::string text;  // the result coerced back to text
    } cases[] = {
        {typeChar, "42", typeSInt32, noErr, "42"},
        {typeChar, " -7 ", typeSInt16, noErr, "-7"},
        {typeChar, "70000", typeSInt16, errAECoercionFail, ""},
        {typeChar, "2.5", typeSInt32, errAECoercionFail, ""},
        {typeChar, "2.5", typeIEEE64BitFloatingPoint, noErr, "2.5"},
        {typeChar, "abc", typeSInt32, errAECoercionFail, ""},
        {typeChar, "TRUE", typeBoolean, noErr, "true"},
        {typeChar, "maybe", typeBoolean, errAECoercionFail, ""},
        {typeChar, "odoc", typeType, noErr, "odoc"},
        {typeChar, "\x8A", typeUTF8Text, noErr, "\x8A"},
        {typeTrue, "", typeChar, noErr, "true"},
        {FOUR_CHAR_CODE("PICT"), "xx", typeChar, errAECoercionFail, ""},
    };
    for (const auto& c : cases) {
        AEDesc from{}, to{}, text{};
        ASSERT_EQ(AECreateDesc(c.from, c.bytes.data(), Size(c.bytes.size()), &from), noErr);
        EXPECT_EQ(AECoerceDesc(&from, c.to, &to), c.err) << c.bytes;
        if (c.err == noErr) {
            EXPECT_EQ(to.descriptorType, c.to);
            ASSERT_EQ(AECoerceDesc(&to, typeChar, &text), noErr) << c.bytes;
            EXPECT_EQ(textof(text), c.text);
        }
        for (AEDesc* d : {&from, &to, &text}) AEDisposeDesc(d);
    }
    // A list of one item is that item.
    AEDescList one{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &one), noErr);
    ASSERT_EQ(AEPutPtr(&one, 0, typeChar, "12", 2), noErr);
    AEDesc n{};
    ASSERT_EQ(AECoerceDesc(&one, typeSInt32, &n), noErr);
    SInt32 v = 0;
    std::memcpy(&v, derefread(n.dataHandle), 4);
    EXPECT_EQ(v, 12);
    AEDisposeDesc(&n);
    AEDisposeDesc(&one);
}

TEST(AppleEvents, DamagedFlattenedBytesAreRefused) {
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    ASSERT_EQ(AEPutPtr(&list, 0, typeChar, "abc", 3), noErr);
    const std::vector<UInt8> good = AEFlatten(list);
    AEDisposeDesc(&list);
    AEDesc d{};
    ASSERT_EQ(AEUnflatten(good.data(), good.size(), &d), noErr);
    AEDisposeDesc(&d);
    // Every shorter prefix, a longer item length, a wrong count, a bad magic.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_EQ(AEUnflatten(good.data(), n, &d), errAECorruptData) << n;
    std::vector<UInt8> longer = good;
    longer[8 + 8 + 8 + 3] = 200;
    EXPECT_EQ(AEUnflatten(longer.data(), longer.size(), &d), errAECorruptData);
    std::vector<UInt8> counted = good;
    counted[8 + 7] = 2;
    EXPECT_EQ(AEUnflatten(counted.data(), counted.size(), &d), errAECorruptData);
    std::vector<UInt8> magic = good;
    magic[8] = 'X';
    EXPECT_EQ(AEUnflatten(magic.data(), magic.size(), &d), errAECorruptData);
    // Nesting: accepted to 32 levels, refused deeper.
    auto nested = [](int levels) {
        auto be = [](std::vector<UInt8>& v, UInt32 x) {
            for (int i = 3; i >= 0; --i) v.push_back(UInt8(x >> (8 * i)));
        };
        std::vector<UInt8> body = {'V', 'L', 'A', 'L', 0, 0, 0, 0};
        for (int i = 0; i < levels; ++i) {
            std::vector<UInt8> outer = {'V', 'L', 'A', 'L', 0, 0, 0, 1, 0, 0, 0, 0};
            be(outer, typeAEList);
            be(outer, UInt32(body.size()));
            outer.insert(outer.end(), body.begin(), body.end());
            body = outer;
        }
        std::vector<UInt8> flat;
        be(flat, typeAEList);
        be(flat, UInt32(body.size()));
        flat.insert(flat.end(), body.begin(), body.end());
        return flat;
    };
    const auto fine = nested(32), tooDeep = nested(40);
    EXPECT_EQ(AEUnflatten(fine.data(), fine.size(), &d), noErr);
    AEDisposeDesc(&d);
    EXPECT_EQ(AEUnflatten(tooDeep.data(), tooDeep.size(), &d), errAECorruptData);
}

AppleEvent event(const char* cls, const char* id) {
    AppleEvent e{};
    auto code = [](const char* t) {
        return UInt32(UInt8(t[0])) << 24 | UInt32(UInt8(t[1])) << 16 | UInt32(UInt8(t[2])) << 8 | UInt8(t[3]);
    };
    EXPECT_EQ(AECreateAppleEvent(code(cls), code(id), nullptr, 0, 0, &e), noErr);
    return e;
}

OSErr handleA(const AppleEvent*, AppleEvent*, SRefCon refcon) { return OSErr(refcon); }
OSErr handleB(const AppleEvent*, AppleEvent*, SRefCon refcon) { return OSErr(refcon + 1); }

// The exact class and id first, then the class with any id, any class with
// the id, and any class and id.
TEST(AppleEvents, HandlersByClassAndId) {
    const AEEventClass misc = FOUR_CHAR_CODE("misc"), test = FOUR_CHAR_CODE("test");
    const AEEventID dosc = FOUR_CHAR_CODE("dosc"), ping = FOUR_CHAR_CODE("ping");
    ASSERT_EQ(AEInstallEventHandler(misc, dosc, handleA, 100, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(misc, typeWildCard, handleA, 200, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(typeWildCard, ping, handleA, 300, false), noErr);
    const struct {
        const char* cls;
        const char* id;
        OSErr answer;
    } cases[] = {{"misc", "dosc", 100}, {"misc", "eval", 200}, {"test", "ping", 300}, {"test", "pong", errAEEventNotHandled}};
    for (const auto& c : cases) {
        AppleEvent e = event(c.cls, c.id);
        EXPECT_EQ(AEDispatchEvent(&e, nullptr), c.answer) << c.cls << c.id;
        AEDisposeDesc(&e);
    }
    // Installing again replaces; removing needs the same procedure.
    ASSERT_EQ(AEInstallEventHandler(misc, dosc, handleB, 100, false), noErr);
    AppleEvent e = event("misc", "dosc");
    EXPECT_EQ(AEDispatchEvent(&e, nullptr), 101);
    EXPECT_EQ(AERemoveEventHandler(misc, dosc, handleA, false), errAEHandlerNotFound);
    EXPECT_EQ(AERemoveEventHandler(misc, dosc, handleB, false), noErr);
    EXPECT_EQ(AEDispatchEvent(&e, nullptr), 200);
    AEDisposeDesc(&e);
    EXPECT_EQ(AERemoveEventHandler(misc, typeWildCard, nullptr, false), noErr);
    EXPECT_EQ(AERemoveEventHandler(typeWildCard, ping, nullptr, false), noErr);
    EXPECT_EQ(AERemoveEventHandler(test, ping, nullptr, false), errAEHandlerNotFound);
    // A descriptor that is no event is handled by nobody.
    AEDesc text{};
    ASSERT_EQ(AECreateDesc(typeChar, "x", 1, &text), noErr);
    EXPECT_EQ(AEDispatchEvent(&text, nullptr), errAEEventNotHandled);
    AEDisposeDesc(&text);
}

OSErr shout(const AEDesc* from, DescType, SRefCon, AEDesc* result) {
    std::string t = textof(*from);
    if (t == "refuse") return errAECoercionFail;
    for (char& c : t) c = char(std::toupper(UInt8(c)));
    return AECreateDesc(typeUTF8Text, t.data(), Size(t.size()), result);
}

// An installed coercion comes before the built-in one, which still applies
// when the installed one refuses.
// An event the player sends itself waits for its record: each record of the
// event queue stands for the oldest copy of its class and id, parameters and
// all; a record with no copy waiting stands for none. Too many waiting are
// refused, with no record posted.
TEST(AppleEvents, EventsSentToThePlayerWaitForTheirRecords) {
    velevents::reset();
    auto send = [](AEEventClass cls, AEEventID id, SInt32 n) {
        AppleEvent e{};
        OSErr err = AECreateAppleEvent(cls, id, nullptr, 0, 0, &e);
        if (!err) err = AEPutParamPtr(&e, keyDirectObject, typeSInt32, &n, sizeof n);
        if (!err) err = velappleevents::sendself(e);
        AEDisposeDesc(&e);
        return err;
    };
    const AEEventClass speech = FOUR_CHAR_CODE("sprc"), other = FOUR_CHAR_CODE("misc");
    const AEEventID done = FOUR_CHAR_CODE("srsd");
    ASSERT_EQ(send(speech, done, 1), noErr);
    ASSERT_EQ(send(other, done, 2), noErr);
    ASSERT_EQ(send(speech, done, 3), noErr);
    // The records, in the order sent, each taken to its event.
    struct Taken {
        AEEventClass cls;
        SInt32 n;
    };
    EventRecord last{};
    for (const Taken& want : {Taken{speech, 1}, Taken{other, 2}, Taken{speech, 3}}) {
        EventRecord record{};
        ASSERT_TRUE(GetNextEvent(highLevelEventMask, &record));
        EXPECT_EQ(record.message, want.cls);
        AppleEvent e{};
        ASSERT_TRUE(velappleevents::takeself(record, &e));
        SInt32 n = 0;
        UInt32 id = 0;
        SInt16 source = 0;
        EXPECT_EQ(AEGetParamPtr(&e, keyDirectObject, typeSInt32, nullptr, &n, sizeof n, nullptr), noErr);
        EXPECT_EQ(n, want.n);
        EXPECT_EQ(AEGetAttributePtr(&e, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
        EXPECT_EQ(id, done);
        EXPECT_EQ(AEGetAttributePtr(&e, keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr), noErr);
        EXPECT_EQ(source, kAESameProcess);
        AEDisposeDesc(&e);
        last = record;
    }
    AppleEvent none{};
    EXPECT_FALSE(velappleevents::takeself(last, &none)) << "a copy taken twice";
    const std::size_t most = velappleevents::selfcapacity();
    for (std::size_t i = 0; i < most; ++i) ASSERT_EQ(send(speech, done, SInt32(i)), noErr);
    EXPECT_EQ(send(speech, done, -1), memFullErr);
    std::size_t records = 0;
    for (EventRecord record{}; GetNextEvent(highLevelEventMask, &record);) ++records;
    EXPECT_EQ(records, most);
    velappleevents::resetself();
    velevents::reset();
}

TEST(AppleEvents, InstalledCoercionsComeFirst) {
    ASSERT_EQ(AEInstallCoercionHandler(typeChar, typeUTF8Text, shout, 0, true, false), noErr);
    for (const auto& [in, out] : {std::pair<std::string, std::string>{"abc", "ABC"}, {"refuse", "refuse"}}) {
        AEDesc from{}, to{};
        ASSERT_EQ(AECreateDesc(typeChar, in.data(), Size(in.size()), &from), noErr);
        ASSERT_EQ(AECoerceDesc(&from, typeUTF8Text, &to), noErr);
        EXPECT_EQ(textof(to), out);
        AEDisposeDesc(&from);
        AEDisposeDesc(&to);
    }
    // Left refusing every time, so that the built-in coercion applies again.
    ASSERT_EQ(AEInstallCoercionHandler(typeChar, typeUTF8Text,
                                       [](const AEDesc*, DescType, SRefCon, AEDesc*) -> OSErr { return errAECoercionFail; },
                                       0, true, false),
              noErr);
}

// Paths and file URLs of existing files become file references; anything
// else does not.
TEST(AppleEvents, PathsBecomeFileReferences) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velmora-ae-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "a b.txt";
    std::ofstream(file) << "x";
    FSRef expected{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &expected, nullptr), noErr);
    const std::string url = "file://" + folder.string() + "/a%20b.txt";
    const struct {
        DescType type;
        std::string bytes;
        bool made;
    } cases[] = {
        {typeUTF8Text, file.string(), true},
        {typeChar, file.string(), true},
        {FOUR_CHAR_CODE("furl"), url, true},
        {FOUR_CHAR_CODE("furl"), "file://elsewhere" + file.string(), false},
        {FOUR_CHAR_CODE("furl"), "http://x/y", false},
        {typeUTF8Text, (folder / "missing").string(), false},
        {typeUTF8Text, "", false},
        {typeSInt32, "1234", false},
    };
    for (const auto& c : cases) {
        AEDesc from{}, to{};
        ASSERT_EQ(AECreateDesc(c.type, c.bytes.data(), Size(c.bytes.size()), &from), noErr);
        const OSErr err = AECoerceDesc(&from, FOUR_CHAR_CODE("fsrf"), &to);
        EXPECT_EQ(err == noErr, c.made) << c.bytes;
        if (c.made && !err) {
            ASSERT_EQ(GetHandleSize(to.dataHandle), Size(sizeof(FSRef)));
            EXPECT_EQ(std::memcmp(derefread(to.dataHandle), &expected, sizeof expected), 0) << c.bytes;
        }
        AEDisposeDesc(&from);
        AEDisposeDesc(&to);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
