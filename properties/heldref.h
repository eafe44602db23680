// An object reference held for the length of a getter or setter, given back
// with writeobj on every path.
#pragma once

#include "storage/objread.h"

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

} // namespace props
