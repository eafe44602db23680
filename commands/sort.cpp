// sort: the cards of the current window reordered by a key evaluated on each
// card (text, numeric, dateTime or international), stable both ways.
#include "card/cardwindow.h"
#include "card/navigation.h"
#include "commands/dates.h"
#include "commands/operands.h"
#include "commands/sort.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "platform/collation.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "script/chartables.h"
#include "script/eval.h"
#include "script/run.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/destination.h"
#include "storage/directory.h"
#include "storage/nomemory.h"
#include "storage/vir.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string keytext(const fred* value) {
    Handle h{};
    if (fredtotexthand(value, &h) || !h) return {};
    const SInt32 n = SInt32(GetHandleSize(h));
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(n));
    DisposeHandle(h);
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Brings the port's pen level to -1 and answers the level it had.
SInt16 hidepen(GrafPortRecord* port) {
    if (!port) return -1;
    const SInt16 old = port->pnVis;
    if (old >= 0) {
        while (port->pnVis >= 0) HidePen();
    } else {
        while (port->pnVis < -1) ShowPen();
    }
    return old;
}

} // namespace

int sorttexts(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = int(lowertable[UInt8(a[i])]) - int(lowertable[UInt8(b[i])]);
        if (d) return d;
    }
    return int(a.size()) - int(b.size());
}

void sortkeys(std::vector<sortkey>& keys, int mode, bool descending) {
    const int sign = descending ? -1 : 1;
    auto byindex = [](const sortkey& a, const sortkey& b) { return a.index < b.index; };
    switch (mode) {
    case tknumeric:
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const double d = (a.number - b.number) * sign;
            if (d == 0) return byindex(a, b);
            return !(d > 0);  // a difference that is not a number counts as less
        });
        break;
    case tkdatetime:
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            if (a.date == b.date) return byindex(a, b);
            return (a.date < b.date) == (sign > 0);
        });
        break;
    case tkintl:
        // Each text's collation key made once; the keys compare as the texts.
        for (sortkey& k : keys)
            k.text = collationkey(reinterpret_cast<const UInt8*>(k.text.data()),
                                  SInt32(std::min<std::size_t>(k.text.size(), 255)));
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const int c = a.text.compare(b.text) * sign;
            return c ? c < 0 : byindex(a, b);
        });
        break;
    default:
        // Each text folded once; the folded texts compare byte by byte as
        // sorttexts compares the texts.
        for (sortkey& k : keys)
            for (char& c : k.text) c = char(lowertable[UInt8(c)]);
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const int c = a.text.compare(b.text) * sign;
            return c ? c < 0 : byindex(a, b);
        });
        break;
    }
}

SInt16 comsort(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    windloc& w = mainglobals.curwind;
    if (!w.proj || islocked(w.proj) || nodiskspace(w.proj, 40000)) return 0;
    ++mainglobals.newserial;
    atom* a = atoms + 1;
    bool descending = false;
    if (a->token == tkascending || a->token == tkdescending) descending = (a++)->token == tkdescending;
    int mode = tktext;
    if (a->token == tktext || a->token == tknumeric || a->token == tkdatetime || a->token == tkintl) mode = (a++)->token;
    if (a->token != tkby) return errnoby;
    ++a;

    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr port = w.window ? GrafPtr(GetWindowPort(w.window)) : GrafPtr{};
    if (port) SetPort(port);
    GrafPortRecord* pen = port ? GetPortRecord(port) : nullptr;
    const SInt16 level = hidepen(pen);

    const SInt32 count = SInt32(windowrecord(w).cardcount);
    std::vector<sortkey> keys;
    SInt16 status = errsortunfinished;
    if (nomemory(std::int64_t(count) * 12 + 20000)) {
        status = errsortmemory;
    } else {
        keys.reserve(std::size_t(count));
        for (SInt32 i = 0; i < count; ++i) {
            form destination{};
            destination.card.kind = selnext;
            destination.card.value = i;
            SInt16 err = gotowindow(&destination);
            disposeform(&destination);
            if (!err) err = isabort(0);
            if (err) {
                status = err;
                break;
            }
            fred value{};
            SInt32 used = 0;
            const bool failed = expression(path, a, text, vars, &used, &value) != 0;
            if (failed) textonewfred("", &value);
            else if (atend(a[used].token) && status == errsortunfinished) status = 0;
            sortkey k;
            k.index = UInt32(i);
            if (mode == tknumeric) {
                if (fredtodouble(&value, &k.number)) k.number = 0;
            } else if (mode == tkdatetime) {
                Str255 s;
                fredtotext(&value, s);
                SInt64 secs = 0;
                k.date = s[0] && getlongdatetime(&value, &secs) == 0 ? secs : std::numeric_limits<SInt64>::min();
            } else {
                k.text = keytext(&value);
                if (nomemory(std::int64_t(k.text.size()))) {
                    disposfred(&value);
                    status = errsortmemory;
                        break;
                }
            }
            disposfred(&value);
            keys.push_back(std::move(k));
        }
    }

    if (pen && level < -1)
        while (pen->pnVis > level) HidePen();
    SetPort(saved);
    mainglobals.lockmessages = locked;
    if (status) {
        drawedit(&w, nullptr);
        return status == statmoved ? 0 : status;
    }

    sortkeys(keys, mode, descending);
    if (nomemory(std::int64_t(count) * 64)) return errsortmemory;
    std::vector<word> old(static_cast<std::size_t>(count));
    for (SInt32 n = 1; n <= count; ++n)
        if (int err = getword(w.proj, w.wind, n, &old[std::size_t(n - 1)])) return SInt16(err);
    std::vector<word> sorted;
    sorted.reserve(old.size());
    for (const sortkey& k : keys) sorted.push_back(old[k.index]);
    if (int err = putwords(w.proj, w.wind, sorted)) return SInt16(err);

    form first{};
    first.card.kind = selnumber;
    first.card.value = 1;
    SInt16 err = gotowindow(&first);
    disposeform(&first);
    return err == statmoved ? 0 : err;
}
