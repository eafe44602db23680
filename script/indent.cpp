// Script auto-indentation.
//
// The text is read once into lines and words; a recursive pass over the
// statements gives every line its level; the output is then written line by
// line with level x tab size spaces in place of each line's leading spaces.
#include "script/indent.h"

#include "foundation/chartables.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "platform/memory.h"
#include "script/operands.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr UInt8 returnchar = 13;
// Outside a comment, this byte ends the words of its line: scan skips whatever stands between it
// and the return, then joins the next line to the same statement.
constexpr UInt8 continuation = 0xC2;
// Forms a one-byte word of its own and ends the word before it, so x, this byte and then, written
// without spaces, scan as three words and the "then" is still found.
constexpr UInt8 wordstop = 0xFF;
// Not a depth but a mark: a line with this level is copied with its own leading spaces, and the
// auto-indent hook leaves its stored level alone. indentlevels hands it to its callers as it is.
constexpr SInt16 verbatim = -1;

// Block words and their codes; every other word is 2.
enum code : int {
    kword = 2,
    kon = 3,
    kif = 4,
    kelse = 5,
    krepeat = 6,
    kend = 7,
    kthen = 8,
    kcase = 9,
    kswitch = 10,
    ktry = 11,
    kcatch = 12,
    kfunction = 13,
};

int codeof(const UInt8* p, SInt32 n) {
    static constexpr std::pair<std::string_view, int> keys[] = {
        {"on", kon},     {"if", kif},         {"else", kelse},   {"repeat", krepeat},
        {"end", kend},   {"then", kthen},     {"case", kcase},   {"switch", kswitch},
        {"try", ktry},   {"catch", kcatch},   {"function", kfunction},
    };
    for (const auto& [word, c] : keys)
        if (sameword(std::string_view(reinterpret_cast<const char*>(p), std::size_t(n)), word)) return c;
    return kword;
}

struct word {
    SInt32 start, end;
    int code;
};

// A statement: one line, or several joined by continuation characters.
struct statementline {
    // Indexes into scanned::linestart, both inclusive. The statements cover the lines in order
    // without gaps, which lets assign and stop reach each line through its statement.
    SInt32 first, last;  // its lines
    std::vector<word> words;
};

struct scanned {
    // A text that ends in a return gets one more entry, equal to the text size, for the empty line
    // after it. The level list has one entry for each of these.
    std::vector<SInt32> linestart;  // start of each line; a line ends at its return or the text end
    std::vector<statementline> statements;
};

scanned scan(const UInt8* t, SInt32 size) {
    scanned s;
    s.linestart.push_back(0);
    statementline current{0, 0, {}};
    bool comment = false;
    SInt32 i = 0;
    // Call this only once i has passed the return, because i is recorded as the start of the new
    // line. A joined line just extends the current statement; otherwise that statement is stored
    // and a fresh one begins on the new line.
    auto newline = [&](bool joined) {
        s.linestart.push_back(i);
        SInt32 line = static_cast<SInt32>(s.linestart.size()) - 1;
        if (joined) {
            current.last = line;
        } else {
            s.statements.push_back(std::move(current));
            current = statementline{line, line, {}};
            comment = false;
        }
    };
    while (i < size) {
        const UInt8 c = t[i];
        if (c == returnchar) {
            ++i;
            newline(false);
        } else if (c == ' ') {
            ++i;
        } else if (c == continuation && !comment) {
            while (i < size && t[i] != returnchar) ++i;
            // When the text ends before a return there is no next line to join, so no line start
            // is added.
            if (i < size) {
                ++i;
                newline(true);
            }
        } else if (comment) {
            ++i;
        } else if (c == '-' && i + 1 < size && t[i + 1] == '-') {
            // Words in a comment are not recorded, so an "end" there closes nothing, and a line
            // holding only a comment counts as blank.
            comment = true;
            i += 2;
        } else if (c == '"') {
            // A string without a closing quote stops at the return, which is left for the main
            // loop so that the line still ends there. The string is stored as an ordinary word,
            // quotes included, so a quoted "end" or "then" has no effect on the structure.
            SInt32 j = i + 1;
            while (j < size && t[j] != '"' && t[j] != returnchar) ++j;
            if (j < size && t[j] == '"') ++j;
            current.words.push_back({i, j, kword});
            i = j;
        } else {
            SInt32 j = i + 1;
            if (c != wordstop)
                while (j < size && t[j] != ' ' && t[j] != returnchar && t[j] != continuation && t[j] != '"' &&
                       t[j] != wordstop)
                    ++j;
            current.words.push_back({i, j, codeof(t + i, j - i)});
            i = j;
        }
    }
    // The last statement has no return to close it. Storing it here also gives an empty text one
    // blank statement, so the lists are not empty.
    s.statements.push_back(std::move(current));
    return s;
}

// The structure pass: gives each line its level.
class structure {
public:
    structure(const UInt8* text, scanned& s) : text_(text), s_(s), levels_(s.linestart.size(), verbatim) {}

    // Moves the level list out, so call it once per object. When the structure fails, the cursor
    // marks where indenting ends and the last level still reports the block that was being read.
    std::vector<SInt16> run(SInt16* last) {
        if (!toplevel()) stop();
        if (last) *last = static_cast<SInt16>(inforce_);
        return std::move(levels_);
    }

private:
    // How block came to a halt. In all but attextend the cursor is still on the line that ended
    // it, with no level given yet: the caller checks that line, sets its level and steps past it.
    // attextend means the text ran out inside the block, which is accepted, so an unfinished
    // script keeps its levels.
    enum ending { atend, atelse, atcase, attextend, atstop };

    std::size_t count() const { return s_.statements.size(); }
    const std::vector<word>& words(std::size_t i) const { return s_.statements[i].words; }
    // Answers 0, which is no word's code, when the line has no such word. Callers can therefore
    // test a word without checking the count first.
    int code(std::size_t i, std::size_t w) const { return w < words(i).size() ? words(i)[w].code : 0; }
    bool blank(std::size_t i) const { return words(i).empty(); }
    std::string_view text(std::size_t i, std::size_t w) const {
        if (w >= words(i).size()) return {};
        const word& x = words(i)[w];
        return {reinterpret_cast<const char*>(text_ + x.start), std::size_t(x.end - x.start)};
    }
    bool sametext(std::string_view a, std::string_view b) const {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return lowertable[UInt8(x)] == lowertable[UInt8(y)];
               });
    }
    // The line at the cursor is "end" followed by the word.
    bool endof(std::string_view name) const {
        // Only the first two words are compared. A bare "end" gives an empty second word and
        // matches no name.
        return code(i_, 0) == kend && sametext(text(i_, 1), name);
    }

    void assign(std::size_t i, int level) {
        const statementline& st = s_.statements[i];
        levels_[std::size_t(st.first)] = static_cast<SInt16>(level);
        for (SInt32 k = st.first + 1; k <= st.last; ++k) levels_[std::size_t(k)] = static_cast<SInt16>(level + 1);
    }
    void next() { ++i_; }
    // Leaves the lines from the cursor on as they are.
    void stop() {
        // The line at the cursor may already have been given a level before its statement failed,
        // so it is set back here too. Lines before the cursor keep theirs.
        for (std::size_t k = i_; k < count(); ++k)
            for (SInt32 l = s_.statements[k].first; l <= s_.statements[k].last; ++l) levels_[std::size_t(l)] = verbatim;
        i_ = count();
    }

    bool toplevel() {
        for (;;) {
            // Set again on each round, since the handler body just passed left its own level here.
            inforce_ = 0;
            if (i_ >= count()) return true;
            if (blank(i_)) {
                assign(i_, 0);
                next();
                continue;
            }
            const int c = code(i_, 0);
            if (c == kon || c == kfunction) {
                if (words(i_).size() < 2) return false;
                // The name points into the text, not into the cursor's line, so it remains valid
                // while the cursor moves through the body to the matching "end".
                std::string_view name = text(i_, 1);
                assign(i_, 0);
                next();
                switch (block(1, 1, false, 0)) {
                case attextend: return true;
                case atend: break;
                default: return false;
                }
                if (!endof(name)) return false;
                assign(i_, 0);
                next();
                continue;
            }
            if (c == kend || c == kelse) return false;
            assign(i_, 0);
            // With step 0 the blocks outside a handler are still matched against their "end"
            // lines, but their bodies stay at level 0. Only continuation lines are pushed right
            // there.
            if (!statement(0, 0, 0)) return false;
        }
    }

    // Statements at a level until a line that the caller ends on.
    ending block(int level, int step, bool elseends, int casecode) {
        for (;;) {
            if (i_ >= count()) return attextend;
            // Comes after the test for the end of the text, so a blank last line, as left by a
            // final return, brings the level back from an inner block that has just closed.
            inforce_ = level;
            if (blank(i_)) {
                assign(i_, level);
                next();
                continue;
            }
            const int c = code(i_, 0);
            if (c == kend) return atend;
            if (c == kelse) return elseends ? atelse : atstop;
            // A casecode of 0 means the block has no dividing word; "case" or "catch" is then an
            // ordinary statement.
            if (casecode && c == casecode) return atcase;
            if (c == kon || c == kfunction) return atstop;
            assign(i_, level);
            if (!statement(level, step, 0)) return atstop;
        }
    }

    // The statement at word w of the cursor's line, whose level is set.
    // Leaves the cursor on the line after it; false ends the indenting.
    bool statement(int level, int step, std::size_t w) {
        switch (code(i_, w)) {
        case krepeat: {
            next();
            ending e = block(level + step, step, false, 0);
            if (e == attextend) return true;
            if (e != atend || !endof("repeat")) return false;
            assign(i_, level);
            next();
            return true;
        }
        case kswitch:
        case ktry: {
            // Must be read before the cursor moves on, since it decides both the dividing word and
            // the name expected after "end".
            const bool isswitch = code(i_, w) == kswitch;
            next();
            for (;;) {
                // Bodies go two steps in and the dividing lines one. For a switch at level 1 with
                // step 1, "case" gets 2, its statements 3 and "end switch" 1. Each dividing line
                // sends the loop round for another body.
                ending e = block(level + 2 * step, step, false, isswitch ? kcase : kcatch);
                if (e == attextend) return true;
                if (e == atcase) {
                    assign(i_, level + step);
                    next();
                    continue;
                }
                if (e != atend || !endof(isswitch ? "switch" : "try")) return false;
                assign(i_, level);
                next();
                return true;
            }
        }
        case kif:
            return ifstatement(level, step, w);
        default:
            next();
            return true;
        }
    }

    bool ifstatement(int level, int step, std::size_t w) {
        std::size_t k = w + 1;
        for (;;) {
            if (k >= words(i_).size()) {
                // "then" may begin the next line that is not blank.
                next();
                while (i_ < count() && blank(i_)) {
                    assign(i_, level);
                    next();
                }
                if (i_ >= count()) return true;
                if (code(i_, 0) != kthen) return false;
                assign(i_, level);
                // The "then" is now the first word of the cursor's line, so the test below looks
                // at what follows it there.
                k = 0;
                break;
            }
            const int c = code(i_, k);
            if (c == kthen) break;
            if (c == kif || c == kelse) return false;
            ++k;
        }
        // Nothing after "then" opens a block that needs "end if" or "else"; anything after it is a
        // single statement that needs no "end if" of its own.
        if (k + 1 >= words(i_).size()) {
            next();
            switch (block(level + step, step, true, 0)) {
            case attextend: return true;
            case atelse: return elsepart(level, step);
            case atend: break;
            default: return false;
            }
            if (!endof("if")) return false;
            assign(i_, level);
            next();
            return true;
        }
        // A statement after "then" on the same line.
        const bool innerif = code(i_, k + 1) == kif;
        if (!statement(level, step, k + 1)) return false;
        if (innerif) return true;  // the inner if took any "else"
        // Looks past blank lines without moving the cursor. If no "else" follows, those lines are
        // left to the enclosing block, which gives them its own level.
        std::size_t j = i_;
        while (j < count() && blank(j)) ++j;
        if (j >= count() || code(j, 0) != kelse) return true;
        while (i_ < j) assign(i_++, level);
        return elsepart(level, step);
    }

    bool elsepart(int level, int step) {
        assign(i_, level);
        // In "else if", the inner if runs at the same level, so a chain of them stays in one
        // column and a single "end if" closes it all.
        if (words(i_).size() > 1) return statement(level, step, 1);
        next();
        // An "else" may not end this block, so a second one makes it answer atstop and the
        // indenting ends.
        switch (block(level + step, step, false, 0)) {
        case attextend: return true;
        case atend: break;
        default: return false;
        }
        if (!endof("if")) return false;
        assign(i_, level);
        next();
        return true;
    }

    const UInt8* text_;
    scanned& s_;
    std::vector<SInt16> levels_;
    std::size_t i_ = 0;
    int inforce_ = 0;
};

SInt32 leadingspaces(const UInt8* t, SInt32 from, SInt32 to) {
    SInt32 k = from;
    while (k < to && t[k] == ' ') ++k;
    return k - from;
}

} // namespace

std::vector<SInt16> indentlevels(const UInt8* text, SInt32 size, SInt16* last) {
    scanned s = scan(text, size);
    return structure(text, s).run(last);
}

namespace {

Handle indenttext(Handle text, SInt32* start, SInt32* end, SInt16 tabsize, SInt16 inplace) {
    const UInt8* t = deref(text);
    if (!t) {
        VLBeep();
        return Handle();
    }
    const SInt32 size = static_cast<SInt32>(GetHandleSize(text));
    const SInt32 tab = std::clamp<SInt32>(tabsize, 0, 8);
    // The start offset is moved past spaces, so a selection that begins in a line's indentation
    // begins at its first other character.
    SInt32 selstart = std::clamp<SInt32>(*start, 0, size), selend = std::clamp<SInt32>(*end, 0, size);
    while (selstart < size && t[selstart] == ' ') ++selstart;

    scanned s = scan(t, size);
    SInt16 last = 0;
    std::vector<SInt16> levels = structure(t, s).run(&last);

    // The result is built apart from the handle, which is resized only when the output is
    // complete. Until then t stays in use and a failure leaves the text as it was.
    std::vector<UInt8> out;
    out.reserve(std::size_t(size) + 256);
    SInt32 newstart = -1, newend = -1;
    const std::size_t lines = s.linestart.size();
    for (std::size_t l = 0; l < lines; ++l) {
        const SInt32 ls = s.linestart[l];
        const SInt32 le = l + 1 < lines ? s.linestart[l + 1] : size;  // through its return
        // The test on l lets an empty text through with its one line.
        if (ls == size && l > 0) break;  // nothing after the last return
        const SInt32 op = static_cast<SInt32>(out.size());
        SInt32 skip = 0, spaces = 0;
        if (levels[l] != verbatim) {
            skip = leadingspaces(t, ls, le);
            spaces = levels[l] * tab;
        }
        // Gives -1 for an offset outside this line. Offsets within the old leading spaces land on
        // the first character after the new ones. With ls 10, skip 2, op 20 and spaces 4, offset
        // 11 becomes 24 and offset 15 becomes 27.
        auto map = [&](SInt32 o) {
            if (o < ls || o >= le) return -1;
            return o <= ls + skip ? op + spaces : op + spaces + (o - ls - skip);
        };
        if (newstart < 0) newstart = map(selstart);
        if (newend < 0) newend = map(selend);
        out.insert(out.end(), std::size_t(spaces), ' ');
        out.insert(out.end(), t + ls + skip, t + le);
    }
    // The loop leaves out the empty line after a final return, so its indentation is added here,
    // ready for typing at the level in force.
    if (!out.empty() && out.back() == returnchar && last != 0)
        out.insert(out.end(), std::size_t(last * tab), ' ');
    // An offset at the very end of the text lies in no line and so becomes the end of the output,
    // after any spaces just added.
    if (newstart < 0) newstart = static_cast<SInt32>(out.size());
    if (newend < 0) newend = static_cast<SInt32>(out.size());

    const auto outsize = static_cast<SInt32>(out.size());
    Handle result = text;
    if (inplace) {
        if (outsize > size && nomemory(outsize - size)) {
            VLBeep();
            return Handle();
        }
        SetHandleSize(text, outsize);
        if (MemError() != noErr) {
            VLBeep();
            return Handle();
        }
    } else {
        result = nomemory(outsize) ? Handle() : NewHandle(outsize);
        if (!result) {
            VLBeep();
            return Handle();
        }
    }
    // Dereferenced afresh, because resizing may have moved the block that t pointed to.
    if (outsize) std::memcpy(deref(result), out.data(), out.size());
    *start = newstart;
    *end = newend;
    return inplace ? Handle() : result;
}

} // namespace

// The line and word lists grow with the text: when memory runs out the text
// is left as it is.
Handle indent(Handle text, SInt32* start, SInt32* end, SInt16 tabsize, SInt16 inplace) {
    try {
        return indenttext(text, start, end, tabsize, inplace);
    } catch (const std::bad_alloc&) {
        VLBeep();
        return Handle();
    }
}

void xvl4indent(Handle text, SInt32* start, SInt32* end, SInt16 tabsize) { indent(text, start, end, tabsize, 1); }

void xvl3indent(Handle text, SInt16* start, SInt16* end, SInt16 tabsize) {
    SInt32 s = *start, e = *end;
    indent(text, &s, &e, tabsize, 1);
    *start = static_cast<SInt16>(s);
    *end = static_cast<SInt16>(e);
}

void PscriRTautoindentproc(SInt32, SInt32, WEReference we) try {
    Handle text = WEGetText(we);
    const UInt8* t = deref(text);
    if (!t) return;
    const SInt32 size = static_cast<SInt32>(GetHandleSize(text));
    // With a tab size of 0 the levels are written as 0, which also clears those set earlier.
    const bool indenting = std::clamp<SInt32>(GetAutoIndentSize(we), 0, 8) > 0;
    scanned s = scan(t, size);
    std::vector<SInt16> levels = structure(t, s).run(nullptr);
    bool changed = false;
    const SInt32 count = WECountLines(we);
    // Moves only forward, relying on the record's lines coming in rising order. A wrapped line
    // takes the level of the text line it lies in: with text lines starting at 0 and 40, a record
    // line starting at 25 uses the first.
    std::size_t line = 0;
    for (SInt32 index = 0; index < count; ++index) {
        SInt32 ls, le;
        WEGetLineRange(index, &ls, &le, we);
        while (line + 1 < s.linestart.size() && s.linestart[line + 1] <= ls) ++line;
        if (levels[line] == verbatim) continue;
        const SInt16 level = indenting ? levels[line] : 0;
        if (_WESetLineIndentLevel(index, level, we) != level) changed = true;
    }
    if (changed) _WEInvalidateView(we);
} catch (const std::bad_alloc&) {
    // The levels stay as they were.
}

SInt16 editscript() { return 0; }
