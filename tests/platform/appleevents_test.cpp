// Descriptors, lists, records and events in their flattened form: building
// and reading them back, coercions between the simple types, and damaged
// flattened bytes refused.
#include "platform/appleevents.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

} // namespace
