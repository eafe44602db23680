// The three text-services plug-ins, loaded by file name from the build's
// plug-in folder and called through the functions they export.
#include "platform/cfarray.h"
#include "platform/cfbundle.h"
#include "platform/cfdictionary.h"
#include "platform/cfnumber.h"
#include "platform/cfstring.h"
#include "tests/support/testsupport.h"
#include "textservices/glue.h"
#include "tests/textservices/pdffixture.h"
#include "tests/textservices/plugins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the arguments of the latest vlshowpoof call. effect starts at -1 so that a test can tell
// "not called yet" from effect 0, which PoofAndRanges really passes.
struct poofcall {
    int32_t effect = -1, h = 0, v = 0, width = 0, height = 0;
} lastpoof;

} // namespace

// The program's poof routine, which glueone finds by name.
extern "C" __attribute__((visibility("default"))) void vlshowpoof(int32_t effect, int32_t h, int32_t v,
                                                                   int32_t width, int32_t height) {
    lastpoof = {effect, h, v, width, height};
}

namespace {

// The result follows the Create rule: the caller owns it and has to release it with CFRelease.
CFStringRef str(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Borrows its argument and releases nothing. Null or an object of another type gives a marker
// text, so a comparison fails with a readable message instead of stopping the run. The buffer
// limits the texts that can be compared to 511 bytes of UTF-8 and the terminator.
std::string text(CFTypeRef s) {
    char buffer[512] = {};
    if (!s || CFGetTypeID(s) != CFStringGetTypeID()) return "<not a string>";
    CFStringGetCString(static_cast<CFStringRef>(s), buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// Takes an owned array and gives its strings.
std::vector<std::string> strings(CFArrayRef array) {
    // The texts are copied out before the array is released, so the caller must not touch the
    // array afterwards. Calls expected to give null are compared as pointers in the tests and not
    // passed through here.
    std::vector<std::string> out;
    EXPECT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) out.push_back(text(CFArrayGetValueAtIndex(array, i)));
    CFRelease(array);
    return out;
}

// The unpacked form of velglue_range. The defaulted comparison lets EXPECT_EQ take it whole, and
// the printing operator below makes a failure show both numbers.
struct range {
    uint32_t location, length;
    bool operator==(const range&) const = default;
};
std::ostream& operator<<(std::ostream& os, const range& r) {
    return os << "(" << r.location << ", " << r.length << ")";
}
range unpack(velglue_range r) {
    // The low 32 bits are the location and the high 32 bits the length: (7 << 32) | 12 unpacks to
    // {12, 7}.
    return {uint32_t(r), uint32_t(r >> 32)};
}

// The plug-ins are loaded once for the whole suite, while each test gets its own configuration
// folder. What the plug-ins hold in memory can therefore outlast a test, so a test that changes a
// setting has to put it back.
class Plugins : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both variables go before the plug-ins are loaded, so that values from the surroundings
        // of the test run cannot reach them.
        unsetenv("VELMORA_PLUGIN_DIR");
        unsetenv("VELMORA_DICTIONARY_DIR");
        plugins.load({"glueone.bundle", "gluetwo.bundle", "gluethree.bundle"});
    }
    static void TearDownTestSuite() { plugins.release(); }

    void SetUp() override {
        home = std::make_unique<testsupport::TempDir>();
        // Has to come before the first call into a plug-in. Learned words and spelling settings
        // are kept under this folder, so the tests start with none and leave the user's own files
        // alone.
        setenv("XDG_CONFIG_HOME", home->path().c_str(), 1);
        // A failed assertion in SetUp makes GoogleTest skip the test's body, so no test runs on
        // plug-ins that did not start.
        ASSERT_TRUE(fn<velglue_bool (*)()>("InitializeCocoa")());
        CFStringRef en = str("en_US");
        // Set anew for every test, because the plug-ins stay loaded and a language chosen earlier
        // would otherwise still hold.
        ASSERT_TRUE(fn<velglue_bool (*)(CFStringRef)>("SetLanguage")(en));
        CFRelease(en);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    // The lookup goes by name alone, so F has to be the exact pointer type of the exported
    // function; a wrong signature would compile and go wrong only when called.
    template <class F> F fn(const char* name) { return plugins.fn<F>(name); }

    // Passes a null language, which leaves the choice to the language set in SetUp or to automatic
    // identification. Locations and lengths count characters of the CFString, not bytes of s.
    range check(const char* s, uint32_t start, bool wrap = false, int32_t tag = 0, int32_t* count = nullptr) {
        CFStringRef t = str(s);
        auto f = fn<velglue_range (*)(CFStringRef, uint32_t, CFStringRef, velglue_bool, int32_t, int32_t*)>(
            "CheckSpellingOfStringWithOptions");
        range r = unpack(f(t, start, nullptr, wrap, tag, count));
        CFRelease(t);
        return r;
    }

    // Serves the exports that take one word and return nothing, such as LearnWord and UnLearnWord;
    // name is the export and word its argument.
    void withword(const char* name, const char* word) {
        CFStringRef w = str(word);
        fn<void (*)(CFStringRef)>(name)(w);
        CFRelease(w);
    }

    static inline plugintest::loadedplugins plugins;
    // Removed together with the fixture object, after TearDown has unset the variable that points
    // into it.
    std::unique_ptr<testsupport::TempDir> home;
};

// Each row gives the range of the first misspelled word, {0, 0} when there is none, and the number
// of words looked at up to and including that word. For "the cat teh" from 1, "the" begins at 0
// and is passed over, so "cat" and "teh" make 2.
TEST_F(Plugins, FirstMisspelledWord) {
    struct {
        const char* text;
        uint32_t start;
        bool wrap;
        range expected;
        int32_t words;
    } cases[] = {
        {"teh cat", 0, false, {0, 3}, 1},
        {"the cat sat", 0, false, {0, 0}, 3},
        {"the cat teh", 1, false, {8, 3}, 2},        // words beginning before the start are passed over
        {"teh cat", 1, false, {0, 0}, 1},
        {"teh cat", 1, true, {0, 3}, 2},             // wrapping looks at them last
        {"it's R2D2's dog", 0, false, {0, 0}, 3},    // apostrophes inside words, digits
        {"  \t\r", 0, false, {0, 0}, 0},
        {"na\xC3\xAFvee cat", 0, false, {0, 6}, 1}, // accented letters belong to words
        {"Teh", 0, false, {0, 3}, 1},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a call that leaves the count untouched is noticed.
        int32_t count = -1;
        EXPECT_EQ(check(c.text, c.start, c.wrap, 0, &count), c.expected) << c.text;
        EXPECT_EQ(count, c.words) << c.text;
    }
    CFStringRef t = str("one teh two");
    // The short form takes neither language, wrapping nor tag; "teh" stands at 4 after "one ".
    EXPECT_EQ(unpack(fn<velglue_range (*)(CFStringRef, uint32_t)>("CheckSpellingOfString")(t, 0)), (range{4, 3}));
    CFStringRef en = str("en");
    // Counting takes in misspelled words too, so "one teh two" has 3.
    EXPECT_EQ(fn<int32_t (*)(CFStringRef, CFStringRef)>("CountWords")(t, en), 3);
    CFRelease(en);
    CFRelease(t);
}

TEST_F(Plugins, GuessesAreTheDictionarysOwn) {
    // The hunspell program is asked for the same word, so the expected list follows whatever en_US
    // dictionary is installed instead of being written down here.
    std::string listed = testsupport::runcommand("echo teh | hunspell -a -d en_US");
    // "& teh 7 0: the, eh, ..." after the banner line
    std::size_t colon = listed.find(": ", listed.find("& teh"));
    // One check covers both ways to fail: without a "& teh" line the inner search gives npos, and
    // a search starting at npos gives npos again.
    ASSERT_NE(colon, std::string::npos) << listed;
    std::vector<std::string> expected;
    // Takes the text from just behind ": " to the end of that line; the 2 skips the colon and the
    // blank.
    std::stringstream rest(listed.substr(colon + 2, listed.find('\n', colon) - colon - 2));
    // Splits at the commas and drops the blank in front of each guess. The order is kept, since
    // the plug-in has to give the same guesses in the same order.
    for (std::string g; std::getline(rest, g, ',');) expected.push_back(g.substr(g.find_first_not_of(' ')));
    ASSERT_FALSE(expected.empty());

    CFStringRef w = str("teh");
    EXPECT_EQ(strings(fn<CFArrayRef (*)(CFStringRef)>("GuessesForWord")(w)), expected);
    CFRelease(w);

    auto withoptions = fn<CFArrayRef (*)(uint32_t, uint32_t, CFStringRef, CFStringRef, int32_t)>(
        "GuessesForWordWithOptions");
    CFStringRef s = str("a teh b");
    // Location 2 and length 3 pick "teh" out of "a teh b", so the guesses must equal those for the
    // word alone.
    EXPECT_EQ(strings(withoptions(2, 3, s, nullptr, 0)), expected);
    // 5 + 3 is 8, past the 7 characters of the text, and the answer is null, not an empty array.
    EXPECT_EQ(withoptions(5, 3, s, nullptr, 0), nullptr); // a range past the text
    CFRelease(s);
}

TEST_F(Plugins, IgnoredWordsBelongToTheirDocument) {
    auto newtag = fn<int32_t (*)()>("UniqueSpellDocumentTag");
    auto ignoreword = fn<void (*)(CFStringRef, int32_t)>("IgnoreWord");
    auto copyignored = fn<CFArrayRef (*)(int32_t)>("CopyIgnoredWordsInSpellDocumentWithTag");
    auto setignored = fn<void (*)(CFArrayRef, int32_t)>("SetIgnoredWords");
    int32_t a = newtag(), b = newtag();
    ASSERT_NE(a, b);
    CFStringRef teh = str("teh");
    ignoreword(teh, a);
    // Ignoring the word a second time must not list it twice, which the copied list below shows.
    ignoreword(teh, a);
    EXPECT_EQ(check("teh cat", 0, false, a), (range{0, 0}));
    EXPECT_EQ(check("teh cat", 0, false, b), (range{0, 3}));
    EXPECT_EQ(strings(copyignored(a)), std::vector<std::string>{"teh"});
    // An open document without ignored words gives an empty array; null is what a closed one
    // gives.
    EXPECT_EQ(strings(copyignored(b)), std::vector<std::string>{});

    CFStringRef words[] = {str("zzyzx"), str("qwrt")};
    // With null callbacks the array does not retain its elements, so the strings have to live as
    // long as the list and are released after it.
    CFArrayRef list = CFArrayCreate(nullptr, reinterpret_cast<const void**>(words), 2, nullptr);
    setignored(list, a);
    EXPECT_EQ(strings(copyignored(a)), (std::vector<std::string>{"zzyzx", "qwrt"}));
    // Setting the list replaces the old one instead of adding to it, so "teh" counts as misspelled
    // in this document again.
    EXPECT_EQ(check("teh cat", 0, false, a), (range{0, 3}));
    CFRelease(list);
    for (CFStringRef w : words) CFRelease(w);

    fn<void (*)(int32_t)>("CloseSpellDocumentWithTag")(a);
    EXPECT_EQ(copyignored(a), nullptr);
    ignoreword(teh, a); // a closed document takes nothing
    EXPECT_EQ(check("teh", 0, false, a), (range{0, 3}));
    CFRelease(teh);
}

TEST_F(Plugins, LearnedWordsLiveInOneFileForEveryPlugin) {
    auto haslearned = fn<velglue_bool (*)(CFStringRef)>("HasLearnedWord");
    CFStringRef w = str("velmoraish");
    EXPECT_FALSE(haslearned(w));
    EXPECT_EQ(check("velmoraish", 0), (range{0, 10}));
    withword("LearnWord", "velmoraish");
    // The second word shares the beginning "velmo", so completion has two results to give, and it
    // must still be in the file after the first is unlearned.
    withword("LearnWord", "velmorama");
    EXPECT_TRUE(haslearned(w));
    EXPECT_EQ(check("velmoraish", 0), (range{0, 0})); // glueone reads what gluetwo wrote
    auto file = home->path() / "velmora" / "learned-words";
    auto bytes = testsupport::readfile(file);
    // The file holds one word to a line, in the order they were learned, with a line end after the
    // last.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "velmoraish\nvelmorama\n");

    auto completions = fn<CFArrayRef (*)(uint32_t, uint32_t, CFStringRef, CFStringRef, int32_t)>(
        "CompletionsForWord");
    CFStringRef s = str("my velmo");
    // Location 3 and length 5 pick the partial word "velmo" out of "my velmo", and both learned
    // words complete it.
    EXPECT_EQ(strings(completions(3, 5, s, nullptr, 0)), (std::vector<std::string>{"velmoraish", "velmorama"}));
    // 3 + 9 is 12, past the 8 characters of the text, so the answer is null.
    EXPECT_EQ(completions(3, 9, s, nullptr, 0), nullptr);
    CFRelease(s);
    s = str("zebr");
    auto fromdictionary = strings(completions(0, 4, s, nullptr, 0));
    // Only looks for "zebra" among the results, since the other completions depend on the
    // installed dictionary.
    EXPECT_NE(std::find(fromdictionary.begin(), fromdictionary.end(), "zebra"), fromdictionary.end());
    CFRelease(s);

    withword("UnLearnWord", "velmoraish");
    EXPECT_FALSE(haslearned(w));
    EXPECT_EQ(check("velmoraish", 0), (range{0, 10}));
    bytes = testsupport::readfile(file);
    // Unlearning takes the word out of the file as well as out of the answers, and leaves the
    // other word in place.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "velmorama\n");
    CFRelease(w);
}

// An empty folder standing where the learned words or the spelling settings
// are kept gives way to the file (no file can be renamed over a folder, so
// nothing was ever kept there); a folder holding something stays as it is.
TEST_F(Plugins, AFolderInTheStoresPlace) {
    auto setidentify = fn<void (*)(velglue_bool)>("SetAutoIdentify");
    const std::filesystem::path folder = home->path() / "velmora";
    // Pairs each store with the exact contents it should have after the one change made below.
    const struct {
        const char* store;
        const char* kept;  // what the file holds afterwards
    } stores[] = {{"learned-words", "velmoraish\n"}, {"spelling-settings", "identifyLanguageAutomatically=true\n"}};
    // Runs each store twice, once with an empty folder in the file's place and once with a folder
    // that holds a file.
    for (const auto& c : stores)
        for (const bool empty : {true, false}) {
            SCOPED_TRACE(std::string(c.store) + (empty ? ", empty" : ", holding a file"));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder / c.store);
            // This one file is what makes the folder worth keeping; it must still be there after
            // the plug-in has tried to store something.
            if (!empty) testsupport::writefile(folder / c.store / "mine", {'x'});
            if (std::string(c.store) == "learned-words") withword("LearnWord", "velmoraish");
            else setidentify(1);
            if (empty) {
                EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.store));
                // The expectation above does not end the test, so the type is checked again before
                // reading what might still be a folder.
                if (std::filesystem::is_regular_file(folder / c.store)) {
                    const auto bytes = testsupport::readfile(folder / c.store);
                    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.kept);
                }
            } else {
                EXPECT_TRUE(std::filesystem::exists(folder / c.store / "mine"));
            }
            // The next case starts from nothing the plug-ins hold.
            std::filesystem::remove_all(folder);
            // Takes back both changes, whichever store was tried, so that the plug-ins' memory
            // matches the removed folder. If these calls write files, the next round's remove_all
            // clears them.
            withword("UnLearnWord", "velmoraish");
            setidentify(0);
        }
}

TEST_F(Plugins, LanguagesGrammarAndIdentification) {
    auto setlanguage = fn<velglue_bool (*)(CFStringRef)>("SetLanguage");
    // Covers both separators, a bare language, an unknown one, an empty name, and a name that
    // would climb out of the dictionary folder if it were used as a path.
    for (auto [code, ok] : {std::pair{"en-US", true}, {"en", true}, {"xx_YY", false}, {"", false}, {"../en_US", false}}) {
        CFStringRef c = str(code);
        // The comparison with 0 turns velglue_bool into a true bool before it is matched with ok.
        EXPECT_EQ(setlanguage(c) != 0, ok) << code;
        CFRelease(c);
    }
    EXPECT_FALSE(setlanguage(nullptr));
    CFStringRef now = fn<CFStringRef (*)()>("GetLanguage")();
    // The last name accepted was "en", so a bare language is turned into its dictionary's name.
    // The refused names and the null after it changed nothing.
    EXPECT_EQ(text(now), "en_US");
    CFRelease(now);

    auto available = strings(fn<CFArrayRef (*)()>("AvailableLanguages")());
    EXPECT_NE(std::find(available.begin(), available.end(), "en_US"), available.end());
    {
        // Only $LANGUAGE speaks here: the locale's variables are set aside.
        std::vector<std::pair<const char*, std::string>> saved;
        // The values are copied into strings because the pointer from getenv need not stay valid
        // once the environment is changed.
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(var)) saved.emplace_back(var, v);
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(var);
        setenv("LANGUAGE", "xx:en_US:en", 1);
        // "xx" is left out, and "en", which stands for en_US here, does not bring a second entry.
        EXPECT_EQ(strings(fn<CFArrayRef (*)()>("PreferredLanguages")()), std::vector<std::string>{"en_US"});
        unsetenv("LANGUAGE");
        for (const auto& [var, value] : saved) setenv(var, value.c_str(), 1);
    }

}

// Grammar: the first sentence at or after the start that does not parse
// whole, its details (a dictionary each) outliving the call; nothing for a
// language without a checker, and nothing when link-grammar is missing.
TEST_F(Plugins, GrammarOfEnglishSentences) {
    auto grammar = fn<velglue_range (*)(CFStringRef, uint32_t, CFStringRef, velglue_bool, int32_t, CFArrayRef*)>(
        "CheckGrammarOfStringWithOptions");
    auto torange = fn<velglue_range (*)(const CFTypeRef*)>("NSValueToCFRange");
    CFStringRef s = str("The sky is blue. Me go there yesterday. He go home.");
    CFArrayRef details = nullptr;
    // "The sky is blue. " is 17 characters long, and "Me go there yesterday." is 22 with its full
    // stop, so the range covers the whole sentence and not just the wrong word.
    EXPECT_EQ(unpack(grammar(s, 0, nullptr, 0, 0, &details)), (range{17, 22}));
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(CFArrayGetCount(details), 1);
    const auto detail = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(details, 0));
    ASSERT_EQ(CFGetTypeID(detail), CFDictionaryGetTypeID());
    CFStringRef key = str("NSGrammarRange");
    // The value still belongs to the dictionary and is not released here. NSValueToCFRange takes a
    // pointer to the reference, hence the address of place below.
    const CFTypeRef place = CFDictionaryGetValue(detail, key);
    // The place counts from the start of the sentence: "Me" is at 0 here, though it stands at 17
    // in the text.
    EXPECT_EQ(unpack(torange(&place)), (range{0, 2}));  // "Me", in the sentence
    CFRelease(key);
    key = str("NSGrammarUserDescription");
    EXPECT_EQ(text(CFDictionaryGetValue(detail, key)), "The word \"Me\" does not fit with the rest of the sentence.");
    CFRelease(key);
    // The caller owns the array; detail and place are borrowed from it and must not be used after
    // this.
    CFRelease(details);
    // From a later start; wrapping round to the sentences before it.
    EXPECT_EQ(unpack(grammar(s, 18, nullptr, 0, 0, nullptr)), (range{40, 11}));
    // 45 lies inside the last sentence, so nothing begins after it. The next line makes the same
    // call with wrapping and finds the sentence at 17.
    EXPECT_EQ(unpack(grammar(s, 45, nullptr, 0, 0, nullptr)), (range{0, 0}));
    EXPECT_EQ(unpack(grammar(s, 45, nullptr, 1, 0, nullptr)), (range{17, 22}));
    // Only English is checked.
    CFStringRef french = str("fr");
    // Starts with a real array so that a null afterwards proves the call cleared the variable. The
    // pointer is kept in given, since it would be lost otherwise and the array could not be
    // released.
    details = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFArrayRef given = details;
    EXPECT_EQ(grammar(s, 0, french, 0, 0, &details), 0u);
    EXPECT_EQ(details, nullptr);
    CFRelease(given);
    CFRelease(french);
    CFRelease(s);
}

// Automatic identification: one setting for every plug-in, kept in the
// configuration folder; a text checked without a language is checked in the
// language whose dictionary knows most of its words.
TEST_F(Plugins, LanguagesAreIdentifiedByTheirDictionaries) {
    testsupport::TempDir dictionaries;
    for (const char* ext : {".aff", ".dic"})
        std::filesystem::copy_file("/usr/share/hunspell/en_US" + std::string(ext), dictionaries / ("en_US" + std::string(ext)));
    // This affix file sets the encoding and holds no rules, so the French dictionary knows exactly
    // the words listed in its .dic file.
    testsupport::writefile(dictionaries / "fr_FR.aff", {'S', 'E', 'T', ' ', 'U', 'T', 'F', '-', '8', '\n'});
    // The first line of a .dic file is the number of words that follow, here 5.
    const std::string words = "5\nbonjour\nle\nmonde\nchat\nnoir\n";
    testsupport::writefile(dictionaries / "fr_FR.dic", std::vector<unsigned char>(words.begin(), words.end()));
    setenv("VELMORA_DICTIONARY_DIR", dictionaries.path().c_str(), 1);

    auto get = fn<velglue_bool (*)()>("GetAutoIdentify");
    auto set = fn<void (*)(velglue_bool)>("SetAutoIdentify");
    // Hides the fixture's check, which always passes a null language; this test also has to name
    // one.
    auto check = fn<velglue_range (*)(CFStringRef, uint32_t, CFStringRef, velglue_bool, int32_t, int32_t*)>(
        "CheckSpellingOfStringWithOptions");
    CFStringRef french = str("bonjour le monde"), english = str("the black cat");
    CFStringRef us = str("en_US");
    // A fresh configuration folder means the setting is off.
    EXPECT_FALSE(get());
    // With identification off the text is checked as en_US, where "bonjour", 7 characters at 0, is
    // the first unknown word.
    EXPECT_EQ(unpack(check(french, 0, nullptr, 0, 0, nullptr)), (range{0, 7}));
    set(1);
    EXPECT_TRUE(get());
    EXPECT_TRUE(std::filesystem::exists(home->path() / "velmora" / "spelling-settings"));
    // All three words are in the small French dictionary, so the same call that failed above now
    // finds nothing wrong.
    EXPECT_EQ(unpack(check(french, 0, nullptr, 0, 0, nullptr)), (range{0, 0}));
    // The language is found for each text anew: an English text straight after a French one is
    // checked as English.
    EXPECT_EQ(unpack(check(english, 0, nullptr, 0, 0, nullptr)), (range{0, 0}));
    EXPECT_EQ(unpack(check(french, 0, us, 0, 0, nullptr)), (range{0, 7})) << "a language given is the language";
    set(0);
    EXPECT_FALSE(get());
    // Switching the setting off brings back the language set in SetUp.
    EXPECT_EQ(unpack(check(french, 0, nullptr, 0, 0, nullptr)), (range{0, 7}));
    CFRelease(french);
    CFRelease(english);
    CFRelease(us);
    unsetenv("VELMORA_DICTIONARY_DIR");
}

TEST_F(Plugins, PoofAndRanges) {
    // Clears what an earlier call may have left, so that the values below can only come from this
    // one.
    lastpoof = {};
    // Point and size each come packed in 32 bits, two signed 16-bit halves with the horizontal one
    // on top: 0xFFFB in the low half is v = -5 under h = 100, and 32 over 16 is width and height.
    fn<void (*)(int32_t, int32_t, int32_t)>("ShowAnimationEffect")(
        0, int32_t((100u << 16) | 0xFFFBu), int32_t((32u << 16) | 16u));
    EXPECT_EQ(lastpoof.effect, 0);
    EXPECT_EQ(lastpoof.h, 100);
    EXPECT_EQ(lastpoof.v, -5);
    EXPECT_EQ(lastpoof.width, 32);
    EXPECT_EQ(lastpoof.height, 16);

    auto torange = fn<velglue_range (*)(const CFTypeRef*)>("NSValueToCFRange");
    velglue_range packed = (uint64_t(7) << 32) | 12;
    // A range value is carried as a CFData of the 8 packed bytes, which NSValueToCFRange reads
    // back.
    CFDataRef value = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&packed), sizeof packed);
    CFTypeRef ref = value;
    EXPECT_EQ(unpack(torange(&ref)), (range{12, 7}));
    CFRelease(value);
    ref = nullptr;
    // A null value behind a valid pointer and a null pointer both give the empty range.
    EXPECT_EQ(torange(&ref), 0u);
    EXPECT_EQ(torange(nullptr), 0u);
}

TEST_F(Plugins, HtmlToPlainText) {
    auto convert = fn<CFStringRef (*)(const uint8_t*, uint32_t)>("CreateRawTextFromHTML");
    // Outside pre, runs of white space become one blank; blocks, rows and br give line ends, cells
    // give tabs, and title, style and script give no text. Nested blocks that end together give
    // one line end, and none is left at the end of the text.
    const std::pair<const char*, const char*> cases[] = {
        {"<html><head><title>T</title><style>p{}</style></head><body><p>Hello   <b>big</b>\n world</p>"
         "<p>Second</p></body></html>",
         "Hello big world\nSecond"},
        {"<p>a<br>b</p>", "a\nb"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>", "1\t2\n3\t4"},
        {"<pre>x  y\n z</pre>", "x  y\n z"},
        {"<meta charset=\"utf-8\"><p>caf\xC3\xA9 &amp; &lt;tea&gt;</p>", "caf\xC3\xA9 & <tea>"},
        {"<script>var a = 1;</script>only", "only"},
        {"<div><div>nested</div></div><div>next</div>", "nested\nnext"},
    };
    for (auto [html, expected] : cases) {
        // strlen leaves the terminator out, as the function goes by the length it is given.
        CFStringRef t = convert(reinterpret_cast<const uint8_t*>(html), uint32_t(std::strlen(html)));
        EXPECT_EQ(text(t), expected) << html;
        CFRelease(t);
    }
    const uint8_t byte = '<';
    // Null data with a length and real data with length 0 are both refused with null.
    EXPECT_EQ(convert(nullptr, 4), nullptr);
    EXPECT_EQ(convert(&byte, 0), nullptr);
}

TEST_F(Plugins, PdfTextIsThePagesTexts) {
    auto convert = fn<CFStringRef (*)(const uint8_t*, uint32_t)>("CreateRawTextFromPDFData");
    std::string pdf = pdfof({"First page", "Second (page) two"});
    // A backslash before a bracket in a PDF string makes the bracket plain text, so the result has
    // to show "(page)" without the backslashes.
    pdf.replace(pdf.find("(page)"), 6, "\\(page\\)"); // an escaped bracket in the string

    CFStringRef t = convert(reinterpret_cast<const uint8_t*>(pdf.data()), uint32_t(pdf.size()));
    // The pages' texts follow each other directly, with no blank or line end between them.
    EXPECT_EQ(text(t), "First pageSecond (page) two");
    CFRelease(t);

    std::string empty = pdfof({""});
    t = convert(reinterpret_cast<const uint8_t*>(empty.data()), uint32_t(empty.size()));
    EXPECT_EQ(text(t), ""); // a PDF without text gives an empty string, not null
    CFRelease(t);
    const char junk[] = "not a pdf at all";
    EXPECT_EQ(convert(reinterpret_cast<const uint8_t*>(junk), sizeof junk - 1), nullptr);
}

// The functions the shared object's load-time table (.init_array) calls, by
// their symbols' names, read with readelf and nm; "?" for an entry that
// names no symbol.
std::vector<std::string> loadtimefunctions(const std::filesystem::path& object) {
    const std::string quotedname = "'" + object.string() + "'";
    unsigned long start = 0, size = 0;
    std::istringstream sections(testsupport::runcommand("readelf -SW " + quotedname));
    for (std::string line; std::getline(sections, line);) {
        // Drops the section number up to the bracket. It is printed as "[ 1]" or "[10]", so the
        // blank inside would shift the words that follow.
        std::istringstream words(line.substr(line.find(']') == std::string::npos ? 0 : line.find(']') + 1));
        std::string name, type, address, offset, length;
        if (words >> name >> type >> address >> offset >> length && name == ".init_array") {
            start = std::stoul(address, nullptr, 16);
            size = std::stoul(length, nullptr, 16);
        }
    }
    // Several symbols can share one address, so all of them are kept.
    std::multimap<unsigned long, std::string> symbols;
    std::istringstream table(testsupport::runcommand("nm " + quotedname));
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string address, kind, name;
        // Undefined symbols have no address and give only two words, so the third read fails and
        // they are left out.
        if (words >> address >> kind >> name) symbols.emplace(std::stoul(address, nullptr, 16), name);
    }
    std::vector<std::string> out;
    std::istringstream relocations(testsupport::runcommand("readelf -rW " + quotedname));
    for (std::string line; std::getline(relocations, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Headings and blank lines go here: a relocation's line has at least four words and begins
        // with a bare hexadecimal offset.
        if (w.size() < 4 || w[0].find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        const unsigned long at = std::stoul(w[0], nullptr, 16);
        // Keeps only relocations inside the table. An object without the section leaves start and
        // size at 0, so nothing passes.
        if (at < start || at >= start + size) continue;
        std::string name = "?";
        // A relative relocation names no symbol; its last word is the address of the function,
        // which is looked up among nm's names.
        if (w[2].ends_with("RELATIVE")) {
            auto found = symbols.equal_range(std::stoul(w.back(), nullptr, 16));
            // Names with a leading underscore are passed over, except the _GLOBAL__ ones given to
            // static initialisers. If no other name is at the address the entry stays "?", which
            // the test below does not accept.
            for (auto it = found.first; it != found.second; ++it)
                if (it->second[0] != '_' || it->second.starts_with("_GLOBAL__")) name = it->second;
        } else if (w.size() >= 5) {
            // The other kinds carry the symbol's name as the fifth word, after offset, info, type
            // and value.
            name = w[4];
        }
        out.push_back(name);
    }
    // Each entry is one pointer, so a table of 8 bytes on a 64-bit system must give one name.
    // Without this check an unread entry would let the test pass unnoticed.
    EXPECT_EQ(out.size(), size / sizeof(void*)) << object << ": an entry of the table was not read";
    return out;
}

// Loading a plug-in runs none of its own code: its load-time table holds the
// C runtime's entry alone (and the sanitizers' own where they are built in).
TEST(PluginLoading, RunsNoCodeOfThePlugins) {
    // Works on the files alone and without the fixture: nothing is loaded here.
    for (const char* name : {"glueone.bundle", "gluetwo.bundle", "gluethree.bundle"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path object = privateframeworkfile(name);
        ASSERT_TRUE(std::filesystem::is_regular_file(object)) << object;
        for (const std::string& function : loadtimefunctions(object))
            EXPECT_TRUE(function == "frame_dummy" || function.find("module_ctor") != std::string::npos) << function;
    }
}

std::vector<unsigned char> bytesof(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST_F(Plugins, WordXmlToPlainText) {
    auto convert = fn<CFStringRef (*)(const uint8_t*, uint32_t)>("CreateRawTextFromWordXMLData");
    // Covers text split over two runs, a tab and a break inside a paragraph, deleted text that
    // must not appear, and a paragraph inside a table cell, which gets its own line.
    const char* body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t xml:space=\"preserve\"> world</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>"
        "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>caf\xC3\xA9 &amp; tea</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "</w:body></w:document>";
    auto folder = home->path() / "doc";
    std::filesystem::create_directories(folder / "word");
    testsupport::writefile(folder / "word" / "document.xml", bytesof(body));
    testsupport::writefile(folder / "[Content_Types].xml", bytesof("<Types/>"));
    // Zips from inside the folder so that the entry is called word/document.xml, with no folder
    // name in front.
    testsupport::runcommand("cd '" + folder.string() + "' && zip -q -r ../doc.docx . 2>&1");
    auto docx = testsupport::readfile(home->path() / "doc.docx");
    // Also stops the test here if the zip program could not be run.
    ASSERT_FALSE(docx.empty());
    CFStringRef t = convert(docx.data(), uint32_t(docx.size()));
    EXPECT_EQ(text(t), "Hello world\na\tb\nc\ncaf\xC3\xA9 & tea");
    CFRelease(t);

    // Not a zip, a zip without the document, and a cut archive.
    std::filesystem::remove(folder / "word" / "document.xml");
    // The content types file is still in the folder, so this is a proper zip that lacks only the
    // document.
    testsupport::runcommand("cd '" + folder.string() + "' && zip -q -r ../empty.docx . 2>&1");
    auto empty = testsupport::readfile(home->path() / "empty.docx");
    // A zip keeps its directory at the end, so the first half of the file has lost it.
    std::vector<unsigned char> cut(docx.begin(), docx.begin() + docx.size() / 2);
    for (const auto& bad : {bytesof("plain words"), empty, cut})
        EXPECT_EQ(convert(bad.data(), uint32_t(bad.size())), nullptr);
}

TEST_F(Plugins, WebArchiveToPlainText) {
    auto convert = fn<CFStringRef (*)(const uint8_t*, uint32_t)>("CreateRawTextFromWebArchive");
    // The HTML "<p>Gr\xFC\xDFe</p><p>two</p>" in Latin-1, and plain text.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"text/html", "PHA+R3L832U8L3A+PHA+dHdvPC9wPg=="}, {"ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e\ntwo"}},
        {{"text/plain", "b25lIGxpbmU="}, {"", "one line"}},
        {{"image/png", "b25lIGxpbmU="}, {"", nullptr}},
        {{"text/plain", "R3L832U="}, {"ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e"}},
    };
    for (const auto& c : cases) {
        // The encoding key is written only when the row names one, so the "one line" row also
        // covers an archive without it.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>WebMainResource</key><dict>"
                          "<key>WebResourceData</key><data>" + std::string(c[0].second) + "</data>"
                          "<key>WebResourceMIMEType</key><string>" + c[0].first + "</string>"
                          "<key>WebResourceURL</key><string>file:///x.html</string>" +
                          (*c[1].first ? std::string("<key>WebResourceTextEncodingName</key><string>") +
                                             c[1].first + "</string>"
                                       : std::string()) +
                          "</dict></dict></plist>";
        testsupport::writefile(home->path() / "a.xml", bytesof(xml));
        // The property list is written as XML for ease of reading and turned into the binary form,
        // which is what the converter is given.
        testsupport::runcommand("plistutil -i '" + (home->path() / "a.xml").string() + "' -o '" +
                                (home->path() / "a.webarchive").string() + "' -f bin");
        auto archive = testsupport::readfile(home->path() / "a.webarchive");
        ASSERT_GT(archive.size(), 8u);
        // Makes sure the conversion really gave the binary format before the plug-in is tried on
        // it.
        ASSERT_EQ(std::string(archive.begin(), archive.begin() + 6), "bplist");
        CFStringRef t = convert(archive.data(), uint32_t(archive.size()));
        if (c[1].second) EXPECT_EQ(text(t), c[1].second) << c[0].first;
        else EXPECT_EQ(t, nullptr) << c[0].first;
        CFRelease(t);
    }
    // The first has the binary format's opening bytes but nothing usable behind them; the second
    // is a property list without a main resource.
    for (const auto& bad : {bytesof("bplist00 cut short"), bytesof("<plist><dict/></plist>")})
        EXPECT_EQ(convert(bad.data(), uint32_t(bad.size())), nullptr);
}

} // namespace
