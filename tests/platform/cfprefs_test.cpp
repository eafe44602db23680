/*
 * Exercises the preferences store from both ends: through the CFPreferences calls and the prefs
 * functions beneath them, and through the text file each domain is kept in. A value that is set
 * stays in a cache until synchronize merges it into the file, so the tests set, synchronize, and
 * then either drop the cache and read again or look at the file's text. Other tests put files in
 * place first and check what the readers make of them. The last test covers the CFNumber and
 * CFBoolean objects that carry such values.
 */
#include "platform/cfprefs.h"

#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The caller owns the returned string and must release it.
CFStringRef str(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// Gives "?" when the text cannot be converted or does not fit in 512 bytes with its terminator.
std::string textof(CFStringRef s) {
    char buf[512];
    return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "?";
}

std::string readtext(const fs::path& p) {
    auto bytes = testsupport::readfile(p);
    return {bytes.begin(), bytes.end()};
}

// Every test gets its own configuration folder and an empty cache.
class Preferences : public ::testing::Test {
  protected:
    // The same file serves kCFPreferencesCurrentApplication and the domain named
    // org.velmora.player, so tests may write by either name and look here.
    fs::path prefsfile() const { return dir_.path() / "velmora" / "org.velmora.player.prefs"; }

    testsupport::ConfigFolder dir_;
};

TEST_F(Preferences, ValuesOfEveryKindSurviveAWriteAndARead) {
    CFStringRef app = kCFPreferencesCurrentApplication;
    CFStringRef name = str("Runtime Editor Name"), when = str("trantime"), ratio = str("ratio"),
                flag = str("flag"), file = str("tranfile");
    // The literal is split after \x9C because the E of Editor is a hex digit and would otherwise
    // be read as part of the escape. The curly quotes, straight quotes and newline all have to
    // survive a file that holds one value per line.
    CFStringRef editor = str("Velmora \xE2\x80\x9C"
                             "Editor\xE2\x80\x9D \"2\"\n");
    SInt32 seconds = -123456;
    double half = 0.5;
    // The zero byte, 0xFF and newline would break or cut short the line if data were written raw.
    const UInt8 alias[] = {0, 1, 0xFF, '\n'};
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seconds);
    CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    CFDataRef d = CFDataCreate(nullptr, alias, sizeof alias);
    CFPreferencesSetAppValue(name, editor, app);
    CFPreferencesSetAppValue(when, n, app);
    CFPreferencesSetAppValue(ratio, r, app);
    CFPreferencesSetAppValue(flag, kCFBooleanTrue, app);
    CFPreferencesSetAppValue(file, d, app);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));

    // The folder is private, the file the user's alone.
    struct stat st {};
    ASSERT_EQ(stat(prefsfile().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(prefsfile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // If the cache stayed, the copies below could be answered from memory and a fault in the file
    // would go unnoticed.
    prefs::resetfortesting(); // read everything back from the file
    // Every non-null copy hands over a reference, which is released before v is used again.
    CFTypeRef v = CFPreferencesCopyAppValue(name, app);
    ASSERT_EQ(CFGetTypeID(v), CFStringGetTypeID());
    EXPECT_TRUE(CFEqual(v, editor));
    CFRelease(v);
    v = CFPreferencesCopyAppValue(when, app);
    ASSERT_EQ(CFGetTypeID(v), CFNumberGetTypeID());
    // CFEqual compares numbers by value whatever their types, so the integer or real kind needs a
    // check of its own.
    EXPECT_FALSE(CFNumberIsFloatType(static_cast<CFNumberRef>(v)));
    EXPECT_TRUE(CFEqual(v, n));
    CFRelease(v);
    v = CFPreferencesCopyAppValue(ratio, app);
    EXPECT_TRUE(CFNumberIsFloatType(static_cast<CFNumberRef>(v)));
    EXPECT_TRUE(CFEqual(v, r));
    CFRelease(v);
    v = CFPreferencesCopyAppValue(flag, app);
    // Compared by pointer: a boolean read from the file must come back as the shared object
    // itself.
    EXPECT_EQ(v, kCFBooleanTrue);
    CFRelease(v);
    v = CFPreferencesCopyAppValue(file, app);
    EXPECT_TRUE(CFEqual(v, d));
    CFRelease(v);

    // Removing a key removes it from the file as well.
    CFPreferencesSetAppValue(file, nullptr, app);
    // The removal shows at once, before synchronize has carried it to the file.
    EXPECT_EQ(CFPreferencesCopyAppValue(file, app), nullptr);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(readtext(prefsfile()).find("tranfile"), std::string::npos);

    // The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (CFTypeRef o :
         {CFTypeRef(name), CFTypeRef(when), CFTypeRef(ratio), CFTypeRef(flag), CFTypeRef(file),
          CFTypeRef(editor), CFTypeRef(n), CFTypeRef(r), CFTypeRef(d)})
        CFRelease(o);
}

TEST_F(Preferences, ChangesMergeWithWhatAnotherProgramWrote) {
    CFStringRef domain = str("org.velmora.editor");
    CFStringRef mine = str("mine"), theirs = str("theirs"), gone = str("gone");
    SInt32 one = 1;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
    // This puts the key into both the cache and the file, so that its later removal has something
    // to remove.
    CFPreferencesSetAppValue(gone, n, domain);
    ASSERT_TRUE(CFPreferencesAppSynchronize(domain));

    // Another program rewrites the file meanwhile.
    fs::path path = dir_.path() / "velmora" / "org.velmora.editor.prefs";
    // The stream is a temporary, so the text is flushed and the file closed by the end of this
    // statement, before the next synchronize reads it.
    std::ofstream(path) << "\"gone\" = integer 1\n\"theirs\" = string \"hello\"\n";
    CFPreferencesSetAppValue(mine, n, domain);
    // The file on disk still holds this key. The removal has to be remembered as a change of its
    // own, since a merge of the set values alone would bring the key back.
    CFPreferencesSetAppValue(gone, nullptr, domain);
    ASSERT_TRUE(CFPreferencesAppSynchronize(domain));

    // The other program's value is visible without a cache reset, so synchronize must also take
    // the merged contents into the cache.
    CFTypeRef v = CFPreferencesCopyAppValue(theirs, domain);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(textof(static_cast<CFStringRef>(v)), "hello");
    CFRelease(v);
    std::string text = readtext(path);
    EXPECT_NE(text.find("\"mine\" = integer 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"theirs\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"gone\""), std::string::npos) << text;
    for (CFTypeRef o :
         {CFTypeRef(domain), CFTypeRef(mine), CFTypeRef(theirs), CFTypeRef(gone), CFTypeRef(n)})
        CFRelease(o);
}

// Whatever stands at a domain's file and is no plain file (a named pipe, a
// folder, a link to a device) reads as no preferences at once: the file is
// checked in the same open that reads it (its size was asked first, and a
// pipe put in its place before the open held the player there).
TEST_F(Preferences, AFileThatIsNoPlainFileReadsAsNoneWithoutWaiting) {
    const fs::path folder = dir_.path() / "velmora";
    fs::create_directories(folder);
    const fs::path pipe = folder / "org.velmora.pipe.prefs";
    // Nothing writes to the pipe here, and an ordinary open for reading would block until a writer
    // came.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder / "org.velmora.folder.prefs");
    // /dev/zero never reaches an end, so a reader that followed the link and read to end of file
    // would not return.
    fs::create_symlink("/dev/zero", folder / "org.velmora.device.prefs");
    // The control case: it shows that the other domains give null because of what stands at their
    // paths, not because the folder or key is wrong.
    std::ofstream(folder / "org.velmora.plain.prefs") << "\"key\" = string \"here\"\n";
    const struct {
        const char* domain;
        bool found;
    } cases[] = {
        {"org.velmora.pipe", false},
        {"org.velmora.folder", false},
        {"org.velmora.device", false},
        {"org.velmora.missing", false},
        {"org.velmora.plain", true},
    };
    for (const auto& c : cases) {
        CFStringRef domain = str(c.domain), key = str("key");
        // Filled in by the lambda through its reference capture and checked once the helper has
        // returned.
        CFTypeRef value = nullptr;
        EXPECT_TRUE(testsupport::returnswithoutwaiting(pipe, [&] { value = CFPreferencesCopyAppValue(key, domain); }))
            << c.domain;
        EXPECT_EQ(value != nullptr, c.found) << c.domain;
        if (value) CFRelease(value);
        CFRelease(domain);
        CFRelease(key);
    }
}

TEST_F(Preferences, WritingReplacesTheFileWhole) {
    prefs::Value v;
    v.kind = prefs::Value::string;
    v.bytes = std::string(100000, 'x');
    prefs::set("org.velmora.player", "big", v);
    ASSERT_TRUE(prefs::synchronize("org.velmora.player"));

    // A reader that opened the old file keeps reading the old contents whole.
    std::ifstream reader(prefsfile(), std::ios::binary);
    v.bytes = "small";
    prefs::set("org.velmora.player", "big", v);
    ASSERT_TRUE(prefs::synchronize("org.velmora.player"));
    std::string old{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_NE(old.find(std::string(100000, 'x')), std::string::npos);
    EXPECT_NE(readtext(prefsfile()).find("\"small\""), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    // Only the preferences file itself should be counted, so a leftover of either write would
    // raise the total above 1.
    for (auto& entry : fs::directory_iterator(prefsfile().parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A write that cannot be done reports it and keeps the changes for later.
    fs::create_directories(dir_.path() / "velmora" / "blocked.prefs" / "inside");
    // A folder with another folder inside it now stands where this domain's file belongs, so no
    // file can be put there.
    prefs::set("blocked", "key", v);
    EXPECT_FALSE(prefs::synchronize("blocked"));
    EXPECT_EQ(prefs::get("blocked", "key"), v);
    // The failed attempt must not have cleared away what was in its path.
    EXPECT_TRUE(fs::is_directory(dir_.path() / "velmora" / "blocked.prefs" / "inside"));
}

TEST_F(Preferences, DomainNamesStayInsideTheFolder) {
    for (const char* domain : {"../../escape", "/etc/passwd", "..", ""}) {
        // Only the path is computed and nothing is written. Joined unchanged, "/etc/passwd" would
        // replace the folder outright, as an absolute right-hand side does in fs::path, and the
        // parent would be /etc.
        fs::path p = prefs::fileof(domain);
        EXPECT_EQ(p.parent_path(), dir_.path() / "velmora") << domain;
    }
}

// Uses no fixture, since parse and format work on strings and touch neither the folder nor the
// cache.
TEST(PreferencesFile, ReadsWhatItWritesAndSkipsDamagedLines) {
    std::vector<std::pair<std::string, prefs::Value>> values;
    // Sets all the payload fields; those that the kind does not use are passed as zero or empty.
    auto add = [&](std::string key, prefs::Value::Kind kind, std::int64_t n, double f,
                   std::string bytes) {
        prefs::Value v;
        v.kind = kind;
        v.number = n;
        v.floating = f;
        v.bytes = std::move(bytes);
        values.emplace_back(std::move(key), v);
    };
    // The quotes and the equals sign inside the key must not end it early when the line is parsed.
    add("a \"quoted\" key = yes", prefs::Value::string, 0, 0,
        "line\nbreak\ttab\\ \x01 caf\xC3\xA9");
    // Far below the 32-bit minimum of -2147483648, so a narrower integer anywhere on the way would
    // change it.
    add("n", prefs::Value::integer, -9000000000LL, 0, "");
    // 0.1 has no exact binary form, so enough digits must be written to restore the very same
    // double.
    add("r", prefs::Value::real, 0, 0.1, "");
    add("b", prefs::Value::boolean, 0, 0, "");
    // The length is given because a plain C string would end at the leading zero byte.
    add("d", prefs::Value::data, 0, 0, std::string("\x00\xFF\n", 3));
    add("empty", prefs::Value::string, 0, 0, "");
    // Comparing vectors checks the order of the entries too.
    EXPECT_EQ(prefs::parse(prefs::format(values)), values);

    // Two sound lines enclose eight bad ones, so parsing has to go on after each fault. "\q" is no
    // known escape, "abc" has an odd number of hex digits, and "5x" starts as a number but does
    // not end as one.
    std::string damaged = "# comment\n"
                          "\"ok\" = integer 5\n"
                          "\"bad escape\" = string \"a\\q\"\n"
                          "\"unknown kind\" = colour red\n"
                          "\"odd data\" = data abc\n"
                          "\"not a number\" = integer 5x\n"
                          "\"extra words\" = boolean true false\n"
                          "\"no close = integer 1\n"
                          "no quotes = integer 1\n"
                          "\"no value\" =\n"
                          "   \"spaced\"   =   boolean   false   \n";
    auto got = prefs::parse(damaged);
    // An assertion, because the lines below index both entries.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "ok");
    EXPECT_EQ(got[0].second.number, 5);
    EXPECT_EQ(got[1].first, "spaced");
    EXPECT_EQ(got[1].second.kind, prefs::Value::boolean);
}

TEST_F(Preferences, IntegerAndBooleanReadersAcceptTheUsualForms) {
    fs::create_directories(dir_.path() / "velmora");
    std::ofstream(dir_.path() / "velmora" / "forms.prefs") << "\"int\" = integer 42\n"
                                                              "\"real\" = real -2.75\n"
                                                              "\"text int\" = string \" 17 \"\n"
                                                              "\"text yes\" = string \"YES\"\n"
                                                              "\"text no\" = string \"false\"\n"
                                                              "\"text other\" = string \"maybe\"\n"
                                                              "\"bool\" = boolean true\n"
                                                              "\"data\" = data 01\n";
    CFStringRef domain = str("forms");
    // The valid flags tell a real zero or false from a failed reading. A real is cut toward zero,
    // so -2.75 gives -2 and not -3, and counts as true. The text " 17 " is read despite its
    // spaces, while a stored boolean is not accepted as an integer.
    struct Case {
        const char* key;
        CFIndex integer;
        bool integervalid;
        bool boolean;
        bool booleanvalid;
    } cases[] = {
        {"int", 42, true, true, true},       {"real", -2, true, true, true},
        {"text int", 17, true, true, true},  {"text yes", 0, false, true, true},
        {"text no", 0, false, false, true},  {"text other", 0, false, false, false},
        {"bool", 0, false, true, true},      {"data", 0, false, false, false},
        {"missing", 0, false, false, false},
    };
    for (const Case& c : cases) {
        CFStringRef key = str(c.key);
        // The 2 turns into true as a bool, so a reader that left the flag untouched would fail the
        // rows that expect false.
        Boolean valid = 2;
        EXPECT_EQ(CFPreferencesGetAppIntegerValue(key, domain, &valid), c.integer) << c.key;
        EXPECT_EQ(bool(valid), c.integervalid) << c.key;
        EXPECT_EQ(bool(CFPreferencesGetAppBooleanValue(key, domain, &valid)), c.boolean) << c.key;
        EXPECT_EQ(bool(valid), c.booleanvalid) << c.key;
        CFRelease(key);
    }
    CFRelease(domain);
}

TEST(Numbers, ConvertAndReportWhatDoesNotFit) {
    SInt64 big = 5000000000LL;
    double frac = 2.5;
    SInt16 small = -7;
    CFNumberRef b = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    CFNumberRef f = CFNumberCreate(nullptr, kCFNumberDoubleType, &frac);
    CFNumberRef s = CFNumberCreate(nullptr, kCFNumberSInt16Type, &small);
    SInt32 i32 = 0;
    double d = 0;
    EXPECT_FALSE(CFNumberGetValue(b, kCFNumberSInt32Type, &i32));
    // The output is written even though the call reports failure: 5000000000 is above 2147483647
    // and is clamped to it.
    EXPECT_EQ(i32, INT32_MAX);
    EXPECT_FALSE(CFNumberGetValue(f, kCFNumberSInt32Type, &i32));
    // 2.5 loses its fraction, so the call returns false but still stores 2.
    EXPECT_EQ(i32, 2);
    EXPECT_TRUE(CFNumberGetValue(s, kCFNumberSInt32Type, &i32));
    EXPECT_EQ(i32, -7);
    EXPECT_TRUE(CFNumberGetValue(s, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, -7.0);
    EXPECT_EQ(CFNumberGetType(s), kCFNumberSInt16Type);
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &small), nullptr);
    // Numbers equal by value, whatever their types.
    SInt32 seven = -7;
    CFNumberRef s2 = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
    EXPECT_TRUE(CFEqual(s, s2));
    // A number and a boolean are of different types and do not compare equal.
    EXPECT_FALSE(CFEqual(s, kCFBooleanFalse));
    // The shared booleans survive any number of releases.
    CFRelease(kCFBooleanTrue);
    CFRelease(kCFBooleanTrue);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    for (CFTypeRef o : {CFTypeRef(b), CFTypeRef(f), CFTypeRef(s), CFTypeRef(s2)}) CFRelease(o);
}

} // namespace
