// The grammar checker: link-grammar's English dictionary parses each sentence
// whole; a sentence that no complete linkage joins is reported, with the
// runs of words that a parse allowing unlinked words leaves without a link.
//
// The library is opened once, at the first check, by its file name
// ($VELMORA_GRAMMAR_LIBRARY names another), and bound by the names of the
// few calls made here. It sets the program's character-type locale while it
// loads its dictionary, so every call into it puts the locale back after.
#include "textservices/grammar.h"

#include "textservices/speller.h"

#include <clocale>
#include <cstdlib>
#include <dlfcn.h>

namespace velgrammar {

namespace {

// The calls of the library, as its header declares them.
struct lgdictionary;
struct lgoptions;
struct lgsentence;
struct lglinkage;
struct lgerror;

// dlsym knows no types, so each signature here must match the library's own; a wrong one would
// compile and fail only when called.
struct library {
    lgdictionary* (*dictionary_create_lang)(const char*);
    void (*dictionary_delete)(lgdictionary*);
    lgoptions* (*parse_options_create)();
    int (*parse_options_delete)(lgoptions*);
    void (*parse_options_set_verbosity)(lgoptions*, int);
    void (*parse_options_set_linkage_limit)(lgoptions*, int);
    void (*parse_options_set_min_null_count)(lgoptions*, int);
    void (*parse_options_set_max_null_count)(lgoptions*, int);
    void (*parse_options_set_islands_ok)(lgoptions*, bool);
    void (*parse_options_set_spell_guess)(lgoptions*, int);
    void (*parse_options_set_max_parse_time)(lgoptions*, int);
    bool (*parse_options_timer_expired)(lgoptions*);
    lgsentence* (*sentence_create)(const char*, lgdictionary*);
    void (*sentence_delete)(lgsentence*);
    int (*sentence_split)(lgsentence*, lgoptions*);
    int (*sentence_parse)(lgsentence*, lgoptions*);
    int (*sentence_length)(lgsentence*);
    lglinkage* (*linkage_create)(std::size_t, lgsentence*, lgoptions*);
    void (*linkage_delete)(lglinkage*);
    std::size_t (*linkage_get_num_words)(lglinkage*);
    std::size_t (*linkage_get_num_links)(lglinkage*);
    std::size_t (*linkage_get_link_lword)(lglinkage*, std::size_t);
    std::size_t (*linkage_get_link_rword)(lglinkage*, std::size_t);
    std::size_t (*linkage_get_word_char_start)(lglinkage*, std::size_t);
    std::size_t (*linkage_get_word_char_end)(lglinkage*, std::size_t);
    void* (*lg_error_set_handler)(void (*)(lgerror*, void*), void*);
};

// Keeps the program's locale as it was across calls into the library.
class localeguard {
public:
    localeguard() {
        // The returned text belongs to the C library and a later setlocale may overwrite it, hence
        // the copy in saved_.
        const char* now = std::setlocale(LC_ALL, nullptr);
        if (now) saved_ = now;
    }
    ~localeguard() {
        if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
    }
    // A copy would put the locale back a second time, at the end of its own life.
    localeguard(const localeguard&) = delete;
    localeguard& operator=(const localeguard&) = delete;

private:
    std::string saved_;
};

void quiet(lgerror*, void*) {}

// Its dictionary and options go when the plug-in is unloaded (the library
// stays: what it keeps for the process is its own).
struct checker {
    library lg{};
    lgdictionary* english = nullptr;
    lgoptions* options = nullptr;
    checker() = default;
    checker(const checker&) = delete;
    checker& operator=(const checker&) = delete;
    // Either pointer may be null when opening stopped halfway. The function slots are safe to use
    // here because neither pointer is set before every slot has been bound.
    ~checker() {
        if (options) lg.parse_options_delete(options);
        if (english) lg.dictionary_delete(english);
    }
};

// F is deduced from the slot, so the cast takes the type declared in library. The false on a
// missing name ends the chain of && in opened.
template <class F> bool bind(void* handle, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

// The checker, opened at the first call; null when it cannot be had.
checker* opened() {
    // The initializer runs once, and its result is kept even when it is null: a library that could
    // not be opened is not tried again in this process.
    static checker* made = [] () -> checker* {
        const char* name = std::getenv("VELMORA_GRAMMAR_LIBRARY");
        void* handle = dlopen(name && *name ? name : "liblink-grammar.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        // Being static, it outlives the lambda, so the pointer handed out stays valid. It is built
        // only once the library has been opened.
        static checker c;
        library& l = c.lg;
        const bool bound =
            bind(handle, "dictionary_create_lang", l.dictionary_create_lang) &&
            bind(handle, "dictionary_delete", l.dictionary_delete) &&
            bind(handle, "parse_options_create", l.parse_options_create) &&
            bind(handle, "parse_options_delete", l.parse_options_delete) &&
            bind(handle, "parse_options_set_verbosity", l.parse_options_set_verbosity) &&
            bind(handle, "parse_options_set_linkage_limit", l.parse_options_set_linkage_limit) &&
            bind(handle, "parse_options_set_min_null_count", l.parse_options_set_min_null_count) &&
            bind(handle, "parse_options_set_max_null_count", l.parse_options_set_max_null_count) &&
            bind(handle, "parse_options_set_islands_ok", l.parse_options_set_islands_ok) &&
            bind(handle, "parse_options_set_spell_guess", l.parse_options_set_spell_guess) &&
            bind(handle, "parse_options_set_max_parse_time", l.parse_options_set_max_parse_time) &&
            bind(handle, "parse_options_timer_expired", l.parse_options_timer_expired) &&
            bind(handle, "sentence_create", l.sentence_create) && bind(handle, "sentence_delete", l.sentence_delete) &&
            bind(handle, "sentence_split", l.sentence_split) && bind(handle, "sentence_parse", l.sentence_parse) &&
            bind(handle, "sentence_length", l.sentence_length) && bind(handle, "linkage_create", l.linkage_create) &&
            bind(handle, "linkage_delete", l.linkage_delete) &&
            bind(handle, "linkage_get_num_words", l.linkage_get_num_words) &&
            bind(handle, "linkage_get_num_links", l.linkage_get_num_links) &&
            bind(handle, "linkage_get_link_lword", l.linkage_get_link_lword) &&
            bind(handle, "linkage_get_link_rword", l.linkage_get_link_rword) &&
            bind(handle, "linkage_get_word_char_start", l.linkage_get_word_char_start) &&
            bind(handle, "linkage_get_word_char_end", l.linkage_get_word_char_end) &&
            bind(handle, "lg_error_set_handler", l.lg_error_set_handler);
        // One missing call rules out the whole checker, so code that gets a checker may use every
        // slot without testing it.
        if (!bound) return nullptr;
        localeguard guard;
        // Set before the dictionary is loaded, so that messages from the loading are dropped too.
        l.lg_error_set_handler(quiet, nullptr);
        c.english = l.dictionary_create_lang("en");
        // Without the dictionary no options are made, so the one test below covers both failures.
        c.options = c.english ? l.parse_options_create() : nullptr;
        if (!c.options) return nullptr;
        l.parse_options_set_verbosity(c.options, 0);
        l.parse_options_set_linkage_limit(c.options, 100);
        l.parse_options_set_islands_ok(c.options, false);
        l.parse_options_set_spell_guess(c.options, 0);
        // Seconds allowed for a parse. check asks afterwards whether they ran out, since a parse
        // that was cut short proves nothing about the sentence.
        l.parse_options_set_max_parse_time(c.options, 2);
        return &c;
    }();
    return made;
}

// rfind with position 0 is a prefix test: "en", "en_GB" and "en-GB" pass, "enm" and "EN" do not.
bool english(const std::string& language) {
    return language == "en" || language.rfind("en_", 0) == 0 || language.rfind("en-", 0) == 0;
}

bool wordchar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0;
}

bool space(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }
bool paragraphend(char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029; }
bool closer(char16_t c) {
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == 0x201D || c == 0x2019 || c == 0xBB;
}

// Sentences longer than this are left alone: the parse would take too long.
constexpr std::size_t longest = 400;
// Either limit is enough to skip a sentence: more than 400 UTF-16 units, or more than 60 words as
// velspell::words counts them. A skipped sentence counts as one without a problem.
constexpr std::size_t mostwords = 60;

std::u16string quoted(const std::u16string& words) { return u"\"" + words + u"\""; }

// The problem of one sentence (at location in the text), if it has one.
std::optional<problem> check(checker& c, const std::u16string& text, span s) {
    const std::u16string sentence = text.substr(s.location, s.length);
    if (sentence.size() > longest || velspell::words(sentence).size() > mostwords) return std::nullopt;
    // Code point offsets (the library's) to offsets in the sentence.
    std::vector<std::size_t> offsets;
    // Each entry is the UTF-16 offset of one code point, and a surrogate pair gets a single entry.
    // For "a", an emoji and "b" the table is 0, 1, 3, then 4 for the end, so code point 2 is found
    // at unit 3.
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        offsets.push_back(i);
        if (sentence[i] >= 0xD800 && sentence[i] < 0xDC00 && i + 1 < sentence.size()) ++i;
    }
    offsets.push_back(sentence.size());
    // Offsets past the table are held to its last entry, the sentence's end, so the substr below
    // stays in range.
    auto at = [&](std::size_t codepoint) { return offsets[std::min(codepoint, offsets.size() - 1)]; };

    library& l = c.lg;
    // Declared before the sentence is made, so the locale is put back on every return, and only
    // after sentence_delete has run.
    localeguard guard;
    lgsentence* parsed = l.sentence_create(velspell::toutf8(sentence).c_str(), c.english);
    if (!parsed) return std::nullopt;
    std::optional<problem> found;
    if (l.sentence_split(parsed, c.options) == 0) {
        // With both counts at 0 the first parse accepts only linkages that leave no word out.
        l.parse_options_set_min_null_count(c.options, 0);
        l.parse_options_set_max_null_count(c.options, 0);
        const int whole = l.sentence_parse(parsed, c.options);
        // A parse that ran out of time can also give 0 linkages, so the timer is asked before the
        // sentence is called a problem. A negative result, an error, is not reported either.
        if (whole == 0 && !l.parse_options_timer_expired(c.options)) {
            problem p{s.location, s.length, {}};
            // The second parse may leave out as many words as the sentence has, to learn which
            // ones do not fit.
            l.parse_options_set_max_null_count(c.options, l.sentence_length(parsed));
            if (l.sentence_parse(parsed, c.options) > 0) {
                if (lglinkage* linkage = l.linkage_create(0, parsed, c.options)) {
                    const std::size_t count = l.linkage_get_num_words(linkage);
                    // A word counts as linked when it stands at either end of at least one link.
                    std::vector<bool> linked(count, false);
                    for (std::size_t k = 0; k < l.linkage_get_num_links(linkage); ++k) {
                        const std::size_t a = l.linkage_get_link_lword(linkage, k);
                        const std::size_t b = l.linkage_get_link_rword(linkage, k);
                        if (a < count) linked[a] = true;
                        if (b < count) linked[b] = true;
                    }
                    // Runs of neighbouring words without a link, each one detail.
                    for (std::size_t w = 0; w < count; ++w) {
                        const std::size_t from = at(l.linkage_get_word_char_start(linkage, w));
                        std::size_t to = at(l.linkage_get_word_char_end(linkage, w));
                        // Entries that cover no text of the sentence are skipped, as there would
                        // be nothing to quote.
                        if (linked[w] || to <= from) continue;
                        std::size_t words = 1;
                        // Takes in the following unlinked words. In "The cat xx yy sat" with xx
                        // and yy unlinked, from is 8 and to grows from 10 to 13, which gives one
                        // detail at 8 of length 5 that quotes "xx yy".
                        while (w + 1 < count && !linked[w + 1]) {
                            const std::size_t next = at(l.linkage_get_word_char_end(linkage, w + 1));
                            // The next entry adds no text beyond the run, so the run ends here and
                            // the outer loop looks at that entry itself.
                            if (next <= to) break;
                            to = next;
                            ++w;
                            ++words;
                        }
                        const std::u16string run = sentence.substr(from, to - from);
                        p.details.push_back(
                            {from, to - from,
                             (words == 1 ? u"The word " + quoted(run) + u" does not fit"
                                         : u"The words " + quoted(run) + u" do not fit") +
                                 u" with the rest of the sentence.",
                             {}});
                    }
                    l.linkage_delete(linkage);
                }
            }
            // Set even when the second parse gave no linkage: the sentence is then reported
            // without details.
            found = p;
        }
    }
    l.sentence_delete(parsed);
    return found;
}

} // namespace

// The language is tested first, so asking about another language does not load the library.
bool available(const std::string& language) { return english(language) && opened(); }

// In "Pi is 3.14. Ok" the stop at 7 is followed by a digit and ends nothing; the one at 10 is
// followed by a space. The spans are {0, 11} and {12, 2}.
std::vector<span> sentences(const std::u16string& text) {
    std::vector<span> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && !wordchar(text[i])) ++i;
        if (i >= n) break;
        const std::size_t begin = i;
        std::size_t end = n;
        while (i < n) {
            const char16_t c = text[i];
            if (paragraphend(c)) {
                end = i;
                break;
            }
            if (c == u'.' || c == u'!' || c == u'?' || c == 0x2026) {
                // Takes in the whole run of marks and closing quotes, so that ?!" stays with its
                // sentence.
                std::size_t j = i + 1;
                while (j < n && (text[j] == u'.' || text[j] == u'!' || text[j] == u'?' || closer(text[j]))) ++j;
                if (j >= n || space(text[j]) || paragraphend(text[j])) {
                    end = j;
                    i = j;
                    break;
                }
                // No blank follows, so the marks lie inside the sentence and the scan goes on
                // behind them.
                i = j;
                continue;
            }
            ++i;
        }
        if (end == n) i = n;
        // Blanks can be left at the end only when a paragraph or the text ended the sentence;
        // after a closing mark the end already lies before the space.
        std::size_t last = end;
        while (last > begin && space(text[last - 1])) --last;
        out.push_back({begin, last - begin});
    }
    return out;
}

// A sentence belongs to the first pass by where it begins: one that begins before start but
// reaches past it is looked at only with wrap. The two passes share no sentence, so none is parsed
// for both.
std::optional<problem> firstproblem(const std::u16string& text, std::size_t start, const std::string& language,
                                    bool wrap) {
    if (!english(language)) return std::nullopt;
    checker* c = opened();
    if (!c) return std::nullopt;
    const std::vector<span> all = sentences(text);
    for (const span& s : all)
        if (s.location >= start)
            if (auto p = check(*c, text, s)) return p;
    if (wrap)
        for (const span& s : all)
            if (s.location < start)
                if (auto p = check(*c, text, s)) return p;
    return std::nullopt;
}

} // namespace velgrammar
