// An object reference held for the length of a getter or setter, given back
// with writeobj on every path.
#pragma once

#include "foundation/fred.h"
#include "script/objread.h"

namespace props {

struct heldref {
    objread ref{};
    bool held = false;
    heldref() = default;
    heldref(const heldref&) = delete;
    heldref& operator=(const heldref&) = delete;
    ~heldref() { release(); }
    void release() {
        if (held) writeobj(&ref);
        held = false;
    }
};

// The reference's window is open and still shows the card the reference
// was resolved on: what a setter checks before it draws.
bool showsref(const objread& ref);

// A value disposed of on every path.
struct heldvalue {
    fred value{};
    heldvalue() = default;
    heldvalue(const heldvalue&) = delete;
    heldvalue& operator=(const heldvalue&) = delete;
    ~heldvalue() { disposfred(&value); }
};

} // namespace props
