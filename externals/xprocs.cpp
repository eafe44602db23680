// The engine entry table handed to external code: chosen slots of the
// callback table copied to fixed entry numbers, once per run.
#include "externals/xrtn.h"

#include "foundation/callbacks.h"
#include "state/mainglobals.h"

void* carbonprocs[carbonprocentries];

namespace {

// Entries first..last take the callback slots from slot on, in order.
struct run {
    SInt16 first, last, slot;
};

constexpr run runs[] = {
    {0, 0, 123},     {1, 8, 71},      {10, 46, 80},    {47, 47, 117},   {48, 52, 118},   {53, 97, 124},
    {103, 137, 174}, {139, 152, 209}, {154, 191, 224}, {192, 193, 263}, {195, 209, 277}, {210, 211, 353},
    {212, 220, 338}, {221, 221, 349}, {222, 223, 347}, {225, 227, 350}, {228, 259, 395}, {263, 264, 430},
    {265, 274, 441}, {275, 275, 453}, {276, 276, 455}, {277, 281, 457}, {282, 283, 470}, {284, 285, 479},
};

bool filled = false;

} // namespace

void fillcarbonprocs() {
    if (!filled)
        for (const run& r : runs)
            for (SInt16 e = r.first; e <= r.last; ++e)
                carbonprocs[e] = procaddress(SInt16(r.slot + (e - r.first)));
    filled = true;
    mainglobals.xinit2524 = carbonprocs;
}

