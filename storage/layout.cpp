/*
 * Describes, as constant tables, which blobs follow each kind of record and which slot of the
 * fixed part belongs to each. A caller picks a row by kind through layoutof and walks its steps in
 * order; the entries of a menu's item list have a separate table behind itemsteps. Nothing here
 * reads or changes a record.
 */
#include "storage/layout.h"

#include "storage/records.h"

#include <cstddef>

namespace storagelayout {

namespace {

// The cast narrows without a warning, so a slot must start within the first 256 bytes of its
// record.
#define SLOT(record, field) static_cast<UInt8>(offsetof(record, field))

// Row order is blob order: moving or dropping a row shifts where each later blob is looked for. A
// row marked false depends on what the stored slot holds.
constexpr step headsteps[] = {
    {blob::script, SLOT(headrec, script), true},     {blob::patterns, SLOT(headrec, patterns), true},
    {blob::brushes, SLOT(headrec, brushes), true},   {blob::object, SLOT(headrec, blob26), false},
    {blob::object, SLOT(headrec, blob34), false},    {blob::object, SLOT(headrec, blob38), false},
    {blob::uprops, SLOT(headrec, uprops), false},
};

constexpr step windsteps[] = {
    {blob::script, SLOT(windrec, script), true}, {blob::object, SLOT(windrec, blob48), false},
    {blob::object, SLOT(windrec, blob56), false}, {blob::object, SLOT(windrec, blob60), false},
    {blob::uprops, SLOT(windrec, uprops), false}, {blob::object, SLOT(windrec, name), true},
};

constexpr step menusteps[] = {
    {blob::script, SLOT(menurec, script), true},  {blob::items, SLOT(menurec, items), true},
    {blob::object, SLOT(menurec, blob30), false}, {blob::object, SLOT(menurec, blob38), false},
    {blob::object, SLOT(menurec, blob42), false}, {blob::uprops, SLOT(menurec, uprops), false},
    {blob::object, SLOT(menurec, name), true},
};

constexpr step xressteps[] = {
    {blob::object, SLOT(xresrec, data), true},
    {blob::object, SLOT(xresrec, name), true},
};

// The one table with a backtext and an alternate-data list.
constexpr step cardsteps[] = {
    {blob::script, SLOT(cardrec, script), true},     {blob::spots, SLOT(cardrec, spots), true},
    {blob::backtext, SLOT(cardrec, backtext), true}, {blob::object, SLOT(cardrec, blob40), false},
    {blob::alts, SLOT(cardrec, alts), false},        {blob::object, SLOT(cardrec, blob52), false},
    {blob::uprops, SLOT(cardrec, uprops), false},    {blob::object, SLOT(cardrec, name), true},
};

constexpr step backsteps[] = {
    {blob::script, SLOT(backrec, script), true},  {blob::spots, SLOT(backrec, spots), true},
    {blob::object, SLOT(backrec, blob36), false}, {blob::object, SLOT(backrec, blob44), false},
    {blob::object, SLOT(backrec, blob48), false}, {blob::uprops, SLOT(backrec, uprops), false},
    {blob::object, SLOT(backrec, name), true},
};

// Here the name comes first, where the other tables that have one put it last.
constexpr step itemblobs[] = {
    {blob::object, SLOT(itemrec, name), true},    {blob::script, SLOT(itemrec, script), true},
    {blob::object, SLOT(itemrec, blob26), false}, {blob::object, SLOT(itemrec, blob34), false},
    {blob::object, SLOT(itemrec, blob38), false}, {blob::uprops, SLOT(itemrec, uprops), false},
};

#undef SLOT

// Indexed directly by kind, so rows must stay in kind order; index 7, for example, is the card.
// The spans point at the static arrays above and stay valid for the whole run.
const kindlayout layouts[9] = {
    {sizeof(headrec), headsteps}, {sizeof(librec), {}},      {2, {}},
    {2, {}},                      {sizeof(windrec), windsteps}, {sizeof(menurec), menusteps},
    {sizeof(xresrec), xressteps}, {sizeof(cardrec), cardsteps}, {sizeof(backrec), backsteps},
};

} // namespace

// A kind above kindback gets the kindlib row, which has no steps, so a walker finds no blobs and
// the index stays inside the table.
const kindlayout& layoutof(UInt16 kind) { return layouts[kind <= kindback ? kind : UInt16(kindlib)]; }

std::span<const step> itemsteps() { return itemblobs; }

} // namespace storagelayout
