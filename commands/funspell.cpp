// spellCheck(keyword, ...): spelling, guesses, completions, word counts,
// ignored and learned words and the checker's languages, through the bound
// text-services plug-ins.
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "commands/textbinding.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/nomemory.h"
#include "foundation/tokens.h"
#include "platform/atomicfile.h"
#include "platform/cfarray.h"
#include "platform/cfdictionary.h"
#include "platform/cfstring.h"
#include "platform/resources.h"
#include "properties/locations.h"
#include "script/eval.h"
#include "script/operands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// --- texts --------------------------------------------------------------------

// An owned platform string, released on every path.
struct cfheld {
    // The holder takes over a reference without retaining it, so it must be given one that the
    // caller owns, such as the result of a Create or Copy call. Null is allowed and is not
    // released.
    CFTypeRef ref = nullptr;
    cfheld() = default;
    explicit cfheld(CFTypeRef r) : ref(r) {}
    // A copy would release the same reference a second time.
    cfheld(const cfheld&) = delete;
    cfheld& operator=(const cfheld&) = delete;
    ~cfheld() {
        if (ref) CFRelease(ref);
    }
    // The casts check nothing; the caller must know what kind of object is held.
    CFStringRef str() const { return static_cast<CFStringRef>(ref); }
    CFArrayRef array() const { return static_cast<CFArrayRef>(ref); }
};

// The caller owns the new string, which is why each call here is wrapped in a cfheld.
CFStringRef fromroman(std::string_view s) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(s.data()), CFIndex(s.size()),
                                   kCFStringEncodingMacRoman, false);
}

std::string valuetext(fred* v) {
    SInt32 size = 0;
    const UInt8* p = fredbytes(v, &size);
    // Copies the bytes, so the text outlives the value it came from.
    return std::string(reinterpret_cast<const char*>(p), std::size_t(size));
}

// The string in Mac Roman; false when a character has no Mac Roman form.
bool toroman(CFStringRef s, std::string* out) {
    out->clear();
    // Null and objects of another type are refused here, so callers can cast an array entry or a
    // dictionary value without testing it first.
    if (!s || CFGetTypeID(s) != CFStringGetTypeID()) return false;
    const CFIndex length = CFStringGetLength(s);
    // Mac Roman takes one byte for a character, so the string's length is room enough.
    out->resize(std::size_t(length));
    CFIndex used = 0;
    // With a loss byte of 0 the conversion stops at the first character that has no Mac Roman
    // form. Fewer characters are then done than asked for, the function answers false and out
    // holds the part before that character.
    const CFIndex done = CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, 0, false,
                                          reinterpret_cast<UInt8*>(out->data()), length, &used);
    out->resize(std::size_t(used));
    return done == length;
}

SInt16 answer(std::string_view s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// The entries of an array, one per line: an entry without a Mac Roman form
// or longer than 255 characters is left out.
std::string lines(CFArrayRef array) {
    std::string out;
    for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i) {
        std::string entry;
        if (!toroman(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i)), &entry) || entry.size() > 255)
            continue;
        // The return goes in front of an entry, not behind it, so the list does not end with one.
        if (!out.empty()) out += '\r';
        out += entry;
    }
    return out;
}

// --- language names -----------------------------------------------------------

struct languagename {
    // Must be spelled just as capitalised() would return it, because englishtoiso compares
    // exactly.
    const char* english;
    // Compared exactly too, without folding case.
    const char* code;
};

// English language names and the checker's codes, both ways.
constexpr languagename languages[] = {
    {"Afrikaans", "af"}, {"Arabic", "ar"},     {"Bulgarian", "bg"},  {"Catalan", "ca"},   {"Chinese", "zh"},
    {"Croatian", "hr"},  {"Czech", "cs"},      {"Danish", "da"},     {"Dutch", "nl"},     {"English", "en"},
    {"Estonian", "et"},  {"Finnish", "fi"},    {"French", "fr"},     {"German", "de"},    {"Greek", "el"},
    {"Hebrew", "he"},    {"Hungarian", "hu"},  {"Icelandic", "is"},  {"Italian", "it"},   {"Japanese", "ja"},
    {"Korean", "ko"},    {"Latvian", "lv"},    {"Lithuanian", "lt"}, {"Norwegian", "nb"}, {"Polish", "pl"},
    {"Portuguese", "pt"}, {"Romanian", "ro"},  {"Russian", "ru"},    {"Slovak", "sk"},    {"Slovenian", "sl"},
    {"Spanish", "es"},   {"Swedish", "sv"},    {"Turkish", "tr"},    {"Ukrainian", "uk"}, {"Welsh", "cy"},
};

// The name with each word capitalised, cut to 255 characters.
std::string capitalised(std::string name) {
    if (name.size() > 255) name.resize(255);
    bool start = true;
    for (char& ch : name) {
        // The character functions need a value from 0 to 255; a negative char is outside what they
        // accept.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalpha(c)) {
            ch = char(start ? std::toupper(c) : std::tolower(c));
            start = false;
        } else {
            // Only white space lets the next letter be a capital. "BRAZILIAN portuguese" becomes
            // "Brazilian Portuguese", but "serbo-croatian" becomes "Serbo-croatian".
            start = std::isspace(c) != 0;
        }
    }
    return name;
}

// Puts the name into the table's spelling before searching: "FRENCH" becomes "French" and gives
// "fr". A name that is not in the table comes back in its capitalised form, not as it was given.
std::string englishtoiso(const std::string& name) {
    const std::string key = capitalised(name);
    for (const languagename& l : languages)
        if (key == l.english) return l.code;
    return key;
}

// A code that is not in the table comes back unchanged, and languageline uses that to tell that
// there is no name.
std::string isotoenglish(const std::string& code) {
    for (const languagename& l : languages)
        if (code == l.code) return l.english;
    return code;
}

std::string languageline(const std::string& code) {
    const std::string english = isotoenglish(code);
    // The tab is written even without a name, so a reader can split every line the same way: "fr",
    // tab, "French", but "en_GB" and a bare tab.
    return code + '\t' + (english != code ? english : std::string());
}

// --- arguments ------------------------------------------------------------------

// Reads the statement's arguments in turn.
struct arguments {
    hier* path;
    atom* atoms;
    const UInt8* text;
    Handle vars;
    // The position counts from atoms, which funspellcheck sets just behind the keyword and its
    // optional comma. value and point move it on only after a successful read, and funspellcheck
    // adds it to its own position afterwards to look for the closing parenthesis.
    SInt32 c = 0;

    // Looks at the comma without passing it; the caller steps over it before reading the next
    // argument.
    bool more() const { return atoms[c].token == tkcomma; }
    // Tells the asking form of a keyword from the form that sets something.
    bool none() const { return atoms[c].token == tkrightparen || atoms[c].token == tkendofline; }
    SInt16 value(fred* v) {
        // expression reports how many tokens it used from where it was started, so the number is
        // added to the position rather than stored in it.
        SInt32 used = 0;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, v)) return err;
        c += used;
        return 0;
    }
    SInt16 string(std::string* out) {
        // The temporary value is released on return, also after an error; out holds a copy of its
        // text.
        tempfred v;
        if (SInt16 err = value(&v.v)) return err;
        *out = valuetext(&v.v);
        return 0;
    }
    SInt16 integer(SInt32* out) {
        tempfred v;
        if (SInt16 err = value(&v.v)) return err;
        return fredtolong(&v.v, out);
    }
    // Reads two numbers in one go. wordrange takes them as the start and the end of a range, not
    // as a place on the screen.
    SInt16 point(SInt32* h, SInt32* v) {
        SInt32 used = 0;
        if (SInt16 err = getloc(path, atoms + c, text, vars, &used, h, v)) return err;
        c += used;
        return 0;
    }
    // ", language" when it follows: through the English names.
    SInt16 language(std::string* code) {
        // Without a further argument this succeeds and leaves code as the caller set it.
        if (!more()) return 0;
        ++c;
        std::string name;
        if (SInt16 err = string(&name)) return err;
        *code = englishtoiso(name);
        return 0;
    }
};

using handler = SInt16 (*)(arguments& a, fred* value);

SInt32 spelltag() { return sp->tag(); }

// A range the checker found as "first,last" (1-based); empty for none.
SInt16 rangeanswer(velglue_range r, fred* value) {
    // The two halves of the number are a zero-based location, in the low 32 bits, and a length, in
    // the high 32 bits. Location 6 and length 5 give "7,11".
    const UInt32 location = UInt32(r), length = UInt32(r >> 32);
    if (!length) return answer("", value);
    return answer(std::to_string(location + 1) + "," + std::to_string(location + length), value);
}

SInt16 spellcheck(arguments& a, fred* value) {
    std::string text, language;
    SInt32 start = 1;
    if (SInt16 err = a.string(&text)) return err;
    if (a.more()) {
        ++a.c;
        if (SInt16 err = a.integer(&start)) return err;
        // Checked before the subtraction below, since a start of 0 would turn into a huge unsigned
        // offset.
        if (start < 1) return erroutofrange;
        if (SInt16 err = a.language(&language)) return err;
    }
    // A start beyond the text finds nothing.
    if (start > 1 && std::size_t(start - 1) >= text.size()) return answer("", value);
    cfheld s(fromroman(text)), l(fromroman(language));
    velglue_range r;
    // A plain check from the first character needs no options. A start or a language needs the
    // fuller call, which counts from 0, hence start - 1, and also takes the document tag.
    if (!language.empty() || start != 1) {
        SInt32 words = 0;
        r = GLUEFN(CheckSpellingOfStringWithOptions)(s.str(), UInt32(start - 1), l.str(), 0, spelltag(), &words);
    } else {
        r = GLUEFN(CheckSpellingOfString)(s.str(), 0);
    }
    return rangeanswer(r, value);
}

// The grammar report: the problem's first and last positions, then for each
// detail its place ("**** i of n ****" and its positions, in the checker's
// terms), its description and its corrections, a line each.
std::string grammarreport(velglue_range r, CFArrayRef details) {
    const UInt32 location = UInt32(r), length = UInt32(r >> 32);
    std::string out = std::to_string(location + 1) + "," + std::to_string(location + length);
    const CFIndex n = details ? CFArrayGetCount(details) : 0;
    // Without details the report is the pair of positions alone, with no return behind it.
    if (n == 0) return out;
    out += '\r';
    // The keys are made once and serve every detail; the holders release them when the report is
    // done.
    cfheld rangekey(fromroman("NSGrammarRange")), descriptionkey(fromroman("NSGrammarUserDescription")),
        correctionskey(fromroman("NSGrammarCorrections"));
    for (CFIndex i = 0; i < n; ++i) {
        const CFTypeRef item = CFArrayGetValueAtIndex(details, i);
        // An entry of another kind is passed over, but i still counts it, so the numbers in the
        // place lines can have gaps.
        if (CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
        const auto detail = static_cast<CFDictionaryRef>(item);
        const CFTypeRef range = CFDictionaryGetValue(detail, rangekey.ref);
        const velglue_range place = range ? GLUEFN(NSValueToCFRange)(&range) : 0;
        // A detail without a range, or with an empty one, gets no place line; its description and
        // corrections are still written.
        if (const UInt32 from = UInt32(place), count = UInt32(place >> 32); count) {
            // Two unsigned numbers, two signed ones and the fixed characters come to 59 characters
            // at most, so the line fits with its terminator.
            char line[96];
            std::snprintf(line, sizeof line, "**** %u of %u ****\r%d,%d\r", unsigned(i + 1), unsigned(n),
                          int(from + 1), int(from + count));
            out += line;
        }
        std::string text;
        // A missing description makes toroman answer false, and no line is written for it.
        if (toroman(static_cast<CFStringRef>(CFDictionaryGetValue(detail, descriptionkey.ref)), &text))
            out += text + '\r';
        const CFTypeRef corrections = CFDictionaryGetValue(detail, correctionskey.ref);
        if (corrections && CFGetTypeID(corrections) == CFArrayGetTypeID()) {
            const auto list = static_cast<CFArrayRef>(corrections);
            for (CFIndex k = 0; k < CFArrayGetCount(list); ++k)
                if (toroman(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, k)), &text)) out += text + '\r';
        }
        if (out.back() != '\r') out += '\r';
    }
    return out;
}

SInt16 grammarcheck(arguments& a, fred* value) {
    std::string text, language;
    SInt32 start = 1;
    if (SInt16 err = a.string(&text)) return err;
    if (a.more()) {
        ++a.c;
        if (SInt16 err = a.integer(&start)) return err;
        if (SInt16 err = a.language(&language)) return err;
    }
    auto check = GLUEFN(CheckGrammarOfStringWithOptions);
    // All arguments have been read by this point, so an empty answer given here still leaves the
    // position at the end of the arguments. A start below 1 finds nothing instead of raising an
    // error as spellcheck does, and a start just behind the last character is still passed to the
    // checker.
    if (start < 1 || !check || std::size_t(start - 1) > text.size()) return answer("", value);
    cfheld s(fromroman(text)), l(fromroman(language));
    CFArrayRef details = nullptr;
    const velglue_range r = check(s.str(), UInt32(start - 1), l.str(), 0, spelltag(), &details);
    // Takes over the array that the call handed back; it must live until the report has been built
    // from it.
    cfheld held(details);
    // The high half is the length, and a length of 0 means that no problem was found.
    if (!UInt32(r >> 32)) return answer("", value);
    return answer(grammarreport(r, details), value);
}

// text [, start, end [, language]] of guess and complete; *ranged tells
// whether a range was given. A range beyond the text gives *beyond.
SInt16 wordrange(arguments& a, std::string* text, UInt32* location, UInt32* length, std::string* language,
                 bool* ranged, bool* beyond) {
    // The whole text is the range until one is given. With "hello world", 7, 11 the location
    // becomes 6 and the length 5; the end, 11, does not pass the text's 11 characters, so beyond
    // stays false.
    if (SInt16 err = a.string(text)) return err;
    *location = 0;
    *length = UInt32(text->size());
    *ranged = *beyond = false;
    if (!a.more()) return 0;
    ++a.c;
    SInt32 start = 0, end = 0;
    if (SInt16 err = a.point(&start, &end)) return err;
    // Both ends are counted from 1 and belong to the range. After this test the location cannot
    // fall below 0, nor the length below 1.
    if (start < 1 || start > end) return erroutofrange;
    *ranged = true;
    *beyond = std::size_t(end) > text->size();
    *location = UInt32(start - 1);
    *length = UInt32(end - start + 1);
    // A language can follow only a range, as the return above has ended the call when there is
    // none.
    return a.language(language);
}

SInt16 listanswer(CFArrayRef array, fred* value) {
    // The array is owned from here on, so a caller can pass the result of a plug-in call straight
    // in. A null array gives an empty answer.
    cfheld held(array);
    return answer(array ? lines(array) : std::string(), value);
}

SInt16 guessword(arguments& a, fred* value) {
    std::string text, language;
    UInt32 location, length;
    bool ranged, beyond;
    if (SInt16 err = wordrange(a, &text, &location, &length, &language, &ranged, &beyond)) return err;
    if (beyond) return answer("", value);
    cfheld s(fromroman(text)), l(fromroman(language));
    auto withoptions = GLUEFN(GuessesForWordWithOptions);
    // The range and the language are used only when a range was given and the plug-ins have this
    // call. Otherwise the next line asks about the whole text.
    if (ranged && withoptions) return listanswer(withoptions(location, length, s.str(), l.str(), spelltag()), value);
    return listanswer(GLUEFN(GuessesForWord)(s.str()), value);
}

SInt16 completeword(arguments& a, fred* value) {
    std::string text, language;
    UInt32 location, length;
    bool ranged, beyond;
    if (SInt16 err = wordrange(a, &text, &location, &length, &language, &ranged, &beyond)) return err;
    if (beyond) return answer("", value);
    cfheld s(fromroman(text)), l(fromroman(language));
    // This call is given a range in every case; without one in the statement, wordrange has
    // supplied the whole text.
    return listanswer(GLUEFN(CompletionsForWord)(location, length, s.str(), l.str(), spelltag()), value);
}

SInt16 countwords(arguments& a, fred* value) {
    std::string text, language;
    if (SInt16 err = a.string(&text)) return err;
    // The language follows the text directly here, with no start or range between them.
    if (SInt16 err = a.language(&language)) return err;
    cfheld s(fromroman(text)), l(fromroman(language));
    return longtonewfred(GLUEFN(CountWords)(s.str(), l.str()), value);
}

SInt16 ignoreword(arguments& a, fred* value) {
    std::string word;
    if (SInt16 err = a.string(&word)) return err;
    cfheld w(fromroman(word));
    // The word is ignored for the current document tag; resetwords ends that tag and begins
    // another.
    GLUEFN(IgnoreWord)(w.str(), spelltag());
    return answer("", value);
}

// Hands the word argument to a learned-words call of the plug-ins; an empty
// word, or a call the plug-ins lack, does nothing. Answers empty.
template <class F> SInt16 changelearned(arguments& a, F change, fred* value) {
    std::string word;
    if (SInt16 err = a.string(&word)) return err;
    // The argument has been read before this test, so the position moves past it even when nothing
    // is changed.
    if (change && !word.empty()) {
        cfheld w(fromroman(word));
        change(w.str());
    }
    return answer("", value);
}

SInt16 learnword(arguments& a, fred* value) { return changelearned(a, GLUEFN(LearnWord), value); }

SInt16 unlearnword(arguments& a, fred* value) { return changelearned(a, GLUEFN(UnLearnWord), value); }

SInt16 haslearnedword(arguments& a, fred* value) {
    std::string word;
    if (SInt16 err = a.string(&word)) return err;
    auto has = GLUEFN(HasLearnedWord);
    // An empty answer tells that the plug-ins lack the call, as distinct from "false" for a word
    // that was not learned.
    if (!has) return answer("", value);
    cfheld w(fromroman(word));
    return answer(has(w.str()) ? "true" : "false", value);
}

// The non-empty lines of a list, each cut to 255 characters; trailing
// returns are dropped first.
std::vector<std::string> listlines(std::string list) {
    while (!list.empty() && list.back() == '\r') list.pop_back();
    std::vector<std::string> out;
    std::size_t from = 0;
    // The last line ends at the end of the text, after which from is one past the size and the
    // loop stops. "cat", two returns, "dog" and a return give "cat" and "dog": the final return is
    // already gone and the empty line between is skipped.
    while (from <= list.size() && !list.empty()) {
        std::size_t to = list.find('\r', from);
        if (to == std::string::npos) to = list.size();
        std::string line = list.substr(from, to - from);
        if (line.size() > 255) line.resize(255);
        if (!line.empty()) out.push_back(line);
        from = to + 1;
    }
    return out;
}

SInt16 ignoredwords(arguments& a, fred* value) {
    // Without an argument the current words are answered; with one, the list replaces them.
    if (a.none()) return listanswer(GLUEFN(CopyIgnoredWordsInSpellDocumentWithTag)(spelltag()), value);
    std::string list;
    if (SInt16 err = a.string(&list)) return err;
    CFMutableArrayRef words = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
    if (!words) return errnomemory;
    cfheld held(words);
    for (const std::string& line : listlines(list)) {
        cfheld w(fromroman(line));
        if (w.ref) CFArrayAppendValue(words, w.ref);
    }
    GLUEFN(SetIgnoredWords)(words, spelltag());
    return answer("", value);
}

// The learned-words file: the folder of item 33 of the messages ("~" the
// home folder; a folder under "~/.config" follows $XDG_CONFIG_HOME) and the
// file named by item 34. Reading and writing use the one file, the one the
// plug-ins keep their learned words in.
// The learned-words file: the folder of entry 33 of string list 1000 ("~"
// the home folder, "~/.config" the configuration home when one is set)
// and the file name of entry 34. Empty when no absolute path can be made
// of them (no home folder, a relative folder, no file name).
std::string learnedpath() {
    Str255 folder, file;
    GetIndString(folder, 1000, 33);
    GetIndString(file, 1000, 34);
    std::string path(reinterpret_cast<const char*>(folder + 1), folder[0]);
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The prefix is ten characters long and the cut is made at 9, which keeps its last slash:
    // "~/.config/app" with a configuration home of "/cfg" gives "/cfg/app". A configuration home
    // that is not absolute is passed over, and the home folder is used instead.
    if (path.rfind("~/.config/", 0) == 0 && config && *config == '/')
        path = std::string(config) + path.substr(9);
    else if (!path.empty() && path[0] == '~') {
        // A "~" that cannot be replaced by an absolute folder leaves no usable path.
        if (!home || *home != '/') return {};
        path = std::string(home) + path.substr(1);
    }
    if (path.empty() || path[0] != '/' || !file[0]) return {};
    // The folder may be written with or without a slash at its end.
    if (path.back() != '/') path += '/';
    return path + std::string(reinterpret_cast<const char*>(file + 1), file[0]);
}

// Without an argument the words are read from the file; with one, the list replaces the file. When
// there is no path, reading answers empty, while writing is an error.
SInt16 learnedwords(arguments& a, fred* value) {
    const std::string path = learnedpath();
    if (a.none()) {
        if (path.empty()) return answer("", value);
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) return answer("", value);  // no file, or one that can't be read: no words
        // The text is read whole and then converted: room for both first.
        if (nomemory(std::int64_t(std::min<std::uintmax_t>(size, INT64_MAX / 2)) * 2)) return errnomemory;
        std::ifstream in(path, std::ios::binary);
        if (!in) return answer("", value);
        std::stringstream whole;
        whole << in.rdbuf();
        std::string utf8 = whole.str();
        // The text counts up to the first zero byte; whatever follows it is dropped.
        if (std::size_t nul = utf8.find('\0'); nul != std::string::npos) utf8.resize(nul);
        cfheld s(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.data()),
                                         CFIndex(utf8.size()), kCFStringEncodingUTF8, false));
        // Bytes that are not proper UTF-8 yield no string, and the answer is empty.
        if (!s.ref) return answer("", value);
        const CFIndex length = CFStringGetLength(s.str());
        std::string roman(std::size_t(length), '\0');
        CFIndex used = 0;
        // The loss byte puts a question mark in place of a character that Mac Roman lacks, so the
        // rest of the list is kept. toroman, with 0 there, would give up at that character.
        CFStringGetBytes(s.str(), CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
                         reinterpret_cast<UInt8*>(roman.data()), length, &used);
        roman.resize(std::size_t(used));
        // The file ends its lines with newlines and the script's lists with returns; writing makes
        // the opposite change.
        for (char& ch : roman)
            if (ch == '\n') ch = '\r';
        return answer(roman, value);
    }
    std::string list;
    if (SInt16 err = a.string(&list)) return err;
    if (path.empty()) return errfilesystem;
    // Gives the last line its ending as well: "cat", return, "dog" is stored as two lines, each
    // closed by a newline.
    list += '\r';
    for (char& ch : list)
        if (ch == '\r') ch = '\n';
    cfheld s(fromroman(list));
    if (!s.ref) return errnotmacroman;
    const CFIndex length = CFStringGetLength(s.str());
    CFIndex size = 0;
    // With no buffer the call only measures; the second call fills a buffer of just that size.
    CFStringGetBytes(s.str(), CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &size);
    std::vector<UInt8> bytes(static_cast<std::size_t>(size));
    CFStringGetBytes(s.str(), CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, bytes.data(), size, &size);
    const std::filesystem::path file(path);
    std::error_code ec;
    // The folder may not exist yet. A failure is not looked at here, since the write that follows
    // is allowed to fail without an error too.
    std::filesystem::create_directories(file.parent_path(), ec);
    (void)WritePrivateFileAtomically(file, bytes);  // a file that can't be written is passed over
    return answer("", value);
}

SInt16 resetwords(arguments&, fred* value) {
    // The old tag must be closed before settag replaces it, as spelltag() would then give the new
    // one. Ignored words belong to a tag, so the new one starts without them.
    GLUEFN(CloseSpellDocumentWithTag)(spelltag());
    sp->settag(GLUEFN(UniqueSpellDocumentTag)());
    return answer("", value);
}

SInt16 getsetlanguage(arguments& a, fred* value) {
    if (a.none()) {
        auto get = GLUEFN(GetLanguage);
        // The string that the call returns is released by the holder; when the plug-ins lack the
        // call, the holder stays empty and so does the answer.
        cfheld l(get ? get() : nullptr);
        std::string code;
        if (!l.ref || !toroman(l.str(), &code)) return answer("", value);
        return answer(code, value);
    }
    std::string code;
    if (SInt16 err = a.string(&code)) return err;
    auto set = GLUEFN(SetLanguage);
    // The code is handed over as written, without passing through the English names that the other
    // keywords accept.
    cfheld l(fromroman(code));
    return answer(set && set(l.str()) ? "true" : "false", value);
}

SInt16 getsetautoidentify(arguments& a, fred* value) {
    auto get = GLUEFN(GetAutoIdentify);
    auto set = GLUEFN(SetAutoIdentify);
    if (a.none()) return answer(get ? (get() ? "true" : "false") : "", value);
    tempfred v;
    if (SInt16 err = a.value(&v.v)) return err;
    UInt16 flag = 0;
    // A value that is neither true nor false is answered with "false" and not with an error, as is
    // the lack of either call.
    if (!set || !get || fredtobool(&v.v, &flag)) return answer("false", value);
    set(velglue_bool(flag ? 1 : 0));
    // The setting is read back and compared, so "true" means that it has taken hold, whichever way
    // it was set. Both sides are reduced to truth values, since two nonzero numbers may differ.
    return answer((get() != 0) == (flag != 0) ? "true" : "false", value);
}

// Takes the plug-in call itself rather than its result, so that its absence is tested in one
// place. The array it returns is released here.
SInt16 languagelist(CFArrayRef (*list)(), fred* value) {
    if (!list) return answer("", value);
    cfheld codes(list());
    std::string out;
    // A null array counts as an empty one. Entries that toroman refuses are left out.
    for (CFIndex i = 0, n = codes.ref ? CFArrayGetCount(codes.array()) : 0; i < n; ++i) {
        std::string code;
        if (!toroman(static_cast<CFStringRef>(CFArrayGetValueAtIndex(codes.array(), i)), &code)) continue;
        if (!out.empty()) out += '\r';
        out += languageline(code);
    }
    return answer(out, value);
}

SInt16 availablelanguages(arguments&, fred* value) { return languagelist(GLUEFN(AvailableLanguages), value); }
SInt16 preferredlanguages(arguments&, fred* value) { return languagelist(GLUEFN(PreferredLanguages), value); }

SInt16 english2iso(arguments& a, fred* value) {
    std::string name;
    if (SInt16 err = a.string(&name)) return err;
    return answer(englishtoiso(name), value);
}

SInt16 iso2english(arguments& a, fred* value) {
    std::string code;
    if (SInt16 err = a.string(&code)) return err;
    return answer(isotoenglish(code), value);
}

// The one table of keywords: funspellcheck calls what it returns, and beginsarguments only asks
// whether there is anything. A new keyword needs its case here to be known to both; any other
// token gives null.
handler handlerfor(int token) {
    switch (token) {
    case tkspelling: return spellcheck;
    case tkgrammar: return grammarcheck;
    case tkguess: return guessword;
    case tkcomplete: return completeword;
    case tkwords: return countwords;
    case tkignore: return ignoreword;
    case tkignoredwords: return ignoredwords;
    case tklearn: return learnword;
    case tkunlearn: return unlearnword;
    case tkhaslearned: return haslearnedword;
    case tklearnedwords: return learnedwords;
    case tkreset: return resetwords;
    case tklanguage: return getsetlanguage;
    case tkidentifylanguageautomatically: return getsetautoidentify;
    case tkavailablelanguages: return availablelanguages;
    case tkpreferredlanguages: return preferredlanguages;
    case tkenglish2iso: return english2iso;
    case tkiso2english: return iso2english;
    default: return nullptr;
    }
}

} // namespace

// True when the token behind spellCheck is one of the keywords above.
bool beginsarguments(UInt16 function, UInt16 next) { return function == tkspellcheck && handlerfor(next); }

// Binds the plug-ins, finds the handler for the keyword, lets it read its own arguments and then
// checks the closing parenthesis. count and value are set together at the end; a failed binding
// sets count alone.
SInt16 funspellcheck(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = 1;
    if (atoms[c].token != tkleftparen) return errnoparen;
    ++c;
    // Comes before any handler runs, because the handlers call into the plug-ins.
    if (SInt16 err = InitCocoaBundles()) {
        // The arguments are passed over up to the closing parenthesis.
        while (atoms[c].token != tkrightparen && !atend(atoms[c].token)) ++c;
        *count = c + (atoms[c].token == tkrightparen ? 1 : 0);
        return err;
    }
    const handler h = handlerfor(atoms[c].token);
    if (!h) return errsyntax;
    ++c;
    // The comma behind the keyword is optional, as a keyword may stand without arguments.
    if (atoms[c].token == tkcomma) ++c;
    arguments a{path, atoms + c, text, vars};
    tempfred result;
    const SInt16 err = h(a, &result.v);
    // The handler counted from its own start, so its position is added to this one.
    c += a.c;
    // Tested before the handler's own error: that error is returned only if the position stands on
    // the closing parenthesis, and arguments left unread end here as well.
    if (atoms[c].token != tkrightparen) return errnoclose;
    if (err) return err;
    *count = c + 1;
    *value = result.v;
    // The value now belongs to the caller; emptying result keeps its destructor from releasing it.
    result.v = fred{};
    return 0;
}
