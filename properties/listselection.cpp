// The selected lines of list fields: hilitedLines read and set, and
// hilitedText.
#include "properties/listselection.h"

#include "card/cardwindow.h"
#include "commands/putting.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <string>

namespace {

// Gives null both for an empty textrec and for one that IsValidList rejects, so callers need only
// one test for a list that is not loaded.
ListHandle liveList(const spot& s) {
    const ListHandle list = ListHandle(s.textrec);
    return list && IsValidList(list) ? list : ListHandle();
}

// The bottom of the data bounds lies one past the last row, so with rows counted from 0 it is the
// number of rows.
SInt32 rowcount(ListHandle list) {
    ListBounds b{};
    GetListDataBounds(list, &b);
    return b.bottom;
}

bool blank(UInt8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Selects the rows the text names, item by item, each item read as data
// (a number, nothing evaluated) and limited to 1 ... rows. An item with a
// blank inside is no number followed by a comma: 2; an item that is no
// number: 13. The rows before a bad item stay selected.
SInt16 selectrows(ListHandle list, const UInt8* text, SInt32 length) {
    const SInt32 rows = rowcount(list);
    SInt32 at = 0;
    // Empty text selects nothing and succeeds. Since at may equal length, a trailing comma still
    // yields one more, empty item: "2," is read as "2" and "".
    while (at <= length && length > 0) {
        SInt32 end = at;
        while (end < length && text[end] != ',') ++end;
        SInt32 a = at, b = end;
        while (a < b && blank(text[a])) ++a;
        while (b > a && blank(text[b - 1])) --b;
        for (SInt32 i = a; i < b; ++i)
            if (blank(text[i])) return errsyntax;
        SInt32 n = 0, count = 0;
        if (SInt16 err = literalints(text + a, b - a, &n, 1, &count)) return err;
        // With 4 rows, "2, 9" selects cells 1 and 3, as 9 is limited to 4 and cells count from 0.
        // An empty list is skipped because clamp needs its low bound to be no greater than its
        // high one.
        if (rows > 0) LSetSelect(true, Cell{std::clamp<SInt32>(n, 1, rows) - 1, 0}, list);
        at = end + 1;
    }
    return 0;
}

} // namespace

SInt16 lowcells(const spot* part, std::string* out) {
    out->clear();
    if (!islist(part)) return errnoproperty;
    ListHandle list = liveList(*part);
    // A list that is not loaded is read from a temporary one of the
    // field's lines.
    ListHandle temporary = 0;
    if (!list) {
        // The loading works on a copy, so the caller's const part is left as it was.
        spot copy = *part;
        temporary = list = fudgealistrec(&copy);
        if (!list) return errnoproperty;
    }
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        if (!out->empty()) *out += ',';
        *out += std::to_string(cell.v + 1);
        // LGetSelect searches from the given cell onward and would find the same one again, so the
        // search moves to the start of the next row.
        ++cell.v;
        cell.h = 0;
    }
    // Only the list made here is disposed of; a live one still belongs to its field.
    if (temporary) LDispose(temporary);
    return 0;
}

SInt16 hilitedtext(const spot* part, std::string* out) {
    out->clear();
    const ListHandle list = liveList(*part);
    // Unlike lowcells, this loads no temporary list: without a live one the text is empty and the
    // result 0.
    if (!list) return 0;
    Cell cell{0, 0};
    bool first = true;
    while (LGetSelect(true, &cell, list)) {
        UInt8 data[256];
        // LGetCell takes the buffer's size here and returns the cell's length in it, so it is set
        // anew for each cell.
        SInt16 length = sizeof data;
        LGetCell(data, &length, cell, list);
        // A flag rather than a test for empty output, so that an empty first cell keeps its
        // separator: "" and "b" give a return, then "b".
        if (!first) *out += '\r';
        first = false;
        out->append(reinterpret_cast<const char*>(data), std::size_t(std::clamp<SInt16>(length, 0, 256)));
        ++cell.v;
        cell.h = 0;
    }
    return 0;
}

namespace props {

// The target is resolved twice: first to check it and find where the value starts, then again
// after the value is read, to store and redraw. In between only the copy in part is used.
SInt16 sethilited(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    SInt32 at = 0;
    spot part{};
    {
        heldref first;
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &first.ref, 1)) return err;
        first.held = true;
        const objread& ref = first.ref;
        if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
            return errnopart;
        if (!showsref(ref)) return errlistnotshown;
        part = loadentry<spot>(ref.partlist, ref.partindex);
        if (!islist(&part)) return errnoproperty;
    }
    // The list, loaded from the field's lines when it is not live yet.
    bool loaded = false;
    if (!liveList(part)) {
        forcelistload(&part, 0);
        loaded = true;
    }
    const ListHandle list = liveList(part);
    if (!list) return errnullhandle;
    Handle rows{};
    SInt32 used = 0;
    SInt16 err = listonewh(h, tokens + at, text, vars, &used, &rows);
    if (!err) {
        HandleGuard guard(rows);
        Cell cell{0, 0};
        // The old selection is cleared only once the value has been read, so a failure in
        // listonewh leaves it alone. A bad item found by selectrows comes too late for that.
        while (LGetSelect(true, &cell, list)) {
            LSetSelect(false, cell, list);
            ++cell.v;
            cell.h = 0;
        }
        err = selectrows(list, derefread(rows), SInt32(GetHandleSize(rows)));
    }
    heldref held;
    SInt32 again = 0;
    // An error from the value or its rows takes precedence over one from finding the part again.
    if (SInt16 e = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err ? err : e;
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist))
        return err ? err : errnopart;
    if (loaded && !err) {
        // The entry is loaded afresh and only its textrec replaced, so other changes made to it
        // since the first lookup are kept.
        spot now = loadentry<spot>(ref.partlist, ref.partindex);
        now.textrec = part.textrec;
        storeentry(ref.partlist, ref.partindex, now);
    }
    Rect bounds{};
    calcspot(ref.partlist, ref.partindex, &bounds);
    // Drawn even after an error, since selectrows may already have changed some rows.
    if (showsref(ref)) drawedit(&ref.location, &bounds);
    if (err) return err;
    // Surplus words are reported only here, when the new selection is already in place.
    return tokens[at + used].token == tkendofline ? 0 : errextrawords;
}

} // namespace props
