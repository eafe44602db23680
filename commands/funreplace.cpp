// The replace function and the [[expression]] substitution of merge.
#include "commands/funforms.h"
#include "commands/merge.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/tokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Replaces text in two ways: funreplace swaps occurrences of one string for another, and merge
// puts the values of bracketed expressions into a text. merge scans the text and calls mungehandle
// at each opening pair; mungehandle calls itself for nested pairs, so inner values are in place
// before the outer expression is evaluated. Both work on one handle that changes size as they go,
// and the position passed between them tells where scanning resumes.
constexpr UInt8 backquote = 96;
constexpr UInt8 quote = 34;

bool pairat(Handle h, SInt32 i, UInt8 c) {
    const UInt8* p = deref(h);
    const SInt32 size = SInt32(GetHandleSize(h));
    // The size test comes first, so a character in the last byte is never compared with one beyond
    // the end.
    return i + 1 < size && p[i] == c && p[i + 1] == c;
}

} // namespace

SInt16 funreplace(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    if (atoms[0].token == tkthe || atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2, used = 0;
    HandleGuard handles[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (atoms[c].token != tkcomma) return errnocomma;
            ++c;
        }
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        c += used;
        // Each argument becomes a handle of its own, because the temporary value is released at
        // the end of the turn.
        if (SInt16 err = fredtonewh(&v.v, handles[k].out())) return err;
    }
    SInt32 start = 0, limit = -1;
    // The fourth argument sets start and the fifth limit. Both may be left out, but limit can only
    // be given after start.
    for (SInt32* n : {&start, &limit}) {
        if (atoms[c].token != tkcomma) break;
        ++c;
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        c += used;
        if (SInt16 err = fredtolong(&v.v, n)) return err;
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;

    // One pass over the source: each occurrence from start on, up to the
    // count, is replaced; the search goes on after it, so inserted text is
    // never searched.
    Handle source = handles[0].get();
    const Size oldsize = GetHandleSize(handles[1].get());
    const Size size = GetHandleSize(source);
    // An empty search text would match everywhere without moving on, so the source is returned
    // unchanged. The size test also keeps the upper bound of the clamp below from being negative.
    if (oldsize > 0 && size > 0) {
        const std::string oldtext(reinterpret_cast<const char*>(deref(handles[1].get())), std::size_t(oldsize));
        const std::string newtext(reinterpret_cast<const char*>(deref(handles[2].get())),
                                  std::size_t(GetHandleSize(handles[2].get())));
        const std::string_view src(reinterpret_cast<const char*>(deref(source)), std::size_t(size));
        // start counts bytes from 0 and is held inside the text: for 5 bytes, -3 becomes 0 and 9
        // becomes 4.
        std::size_t at = std::size_t(std::clamp<SInt32>(start, 0, SInt32(size) - 1));
        std::string out(src.substr(0, at));
        bool changed = false;
        while (true) {
            const std::size_t found = src.find(oldtext, at);
            if (found == std::string_view::npos) break;
            out.append(src.substr(at, found - at));
            out += newtext;
            at = found + oldtext.size();
            changed = true;
            // With 2 the loop stops after two replacements. The default of -1 counts away from 0,
            // so it sets no limit.
            if (--limit == 0) break;
        }
        if (changed) {
            out.append(src.substr(at));
            Handle result{};
            if (PtrToHand(out.data(), &result, Size(out.size())) != noErr) return errnomemory;
            // This gives up the old source, which src still views, so it has to come after the
            // last append.
            handles[0].reset(result);
        }
    }
    fred answer{};
    answer.kind = fredowned;
    answer.format = fredhand;
    // release hands the handle over from the guard to the value, which is then its owner.
    answer.text = handles[0].release();
    *value = answer;
    *count = c;
    return 0;
}

void mungehandle(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* position, Handle h) {
    const SInt32 open = *position;
    // *position enters at the first opening bracket. The scan relies on the zero byte merge
    // appends, not on a size check, to stop.
    SInt32 i = open + 2;
    for (;;) {
        const UInt8 c = deref(h)[i];
        if (c == 0) {
            *position = i;
            return;
        }
        if (pairat(h, i, '[')) {
            SInt32 inner = i;
            mungehandle(path, atoms, text, vars, &inner, h);
            i = inner;
            // The inner call may have run into the end of the text without finding its closing
            // pair; the outer expression is then unclosed too.
            if (deref(h)[i] == 0) {
                *position = i;
                return;
            }
            if (pairat(h, i, ']')) break;
            if (deref(h)[i] == backquote) deref(h)[i] = quote;
            ++i;
            continue;
        }
        if (pairat(h, i, ']')) break;
        if (c == backquote) deref(h)[i] = quote;
        ++i;
    }
    // The expression lies between open + 2 and i.
    const SInt32 length = i - (open + 2);
    Handle expr{};
    bool replaced = false;
    if (PtrToHand(deref(h) + open + 2, &expr, length) == noErr) {
        HandleGuard exprguard(expr);
        Handle list{};
        if (tokenize(expr, &list) == 0 && list) {
            HandleGuard listguard(list);
            tempfred v;
            SInt32 used = 0;
            // tokenize made the copy a stop text: the tokens refer to it.
            atom* a = reinterpret_cast<atom*>(deref(list));
            // The expression must use up the whole text between the brackets; anything left over
            // counts as a failure.
            if (expression(path, a, deref(expr), vars, &used, &v.v) == 0 && a[used].token == tkendofline) {
                SInt32 size;
                const UInt8* p = fredbytes(&v.v, &size);
                // Copied out of the value because Munger resizes h and may move memory. Scanning
                // then resumes after the inserted text.
                const std::string value(reinterpret_cast<const char*>(p), std::size_t(size));
                if (Munger(h, open, nullptr, long(length + 4), value.data(), long(value.size())) >= 0) {
                    *position = open + SInt32(value.size());
                    replaced = true;
                }
            }
        }
    }
    // A failed expression stays visible and loses its inner brackets: "[[bad]]" becomes "[?bad?]",
    // and scanning goes on after it.
    if (!replaced) {
        deref(h)[open + 1] = '?';
        deref(h)[i] = '?';
        *position = i + 2;
    }
}

SInt16 merge(hier* path, atom* atoms, const UInt8* text, Handle vars, fred* value) {
    Handle h{};
    SInt16 err = fredtonewh(value, &h);
    // The old value is released before each return path stores a new one in its place.
    disposfred(value);
    if (err) return textonewfred("", value);
    HandleGuard guard(h);
    // The zero byte ends the scans here and in mungehandle; both added bytes are cut off again at
    // the end.
    const UInt8 tail[2] = {13, 0};
    if (PtrAndHand(tail, h, 2) != noErr) return textonewfred("", value);
    SInt32 i = 0;
    for (;;) {
        const UInt8 c = deref(h)[i];
        if (c == 0) break;
        if (c == backquote) {
            deref(h)[i] = quote;
            ++i;
        } else if (pairat(h, i, '[')) {
            mungehandle(path, atoms, text, vars, &i, h);
        } else {
            ++i;
        }
    }
    SetHandleSize(h, GetHandleSize(h) - 2);
    return handtonewfred(h, value);
}
