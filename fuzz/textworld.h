// The harness of the text engine targets: a 200 by 200 colour world drawn
// into with the test fonts, and a check of a styled text record's tables
// that aborts with the reason when they disagree.
#pragma once

#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline GWorldPtr fuzztextworld() {
    static GWorldPtr w = [] {
        fonts::settestmode(true);
        GWorldPtr g;
        const Rect bounds{0, 0, 200, 200};
        (void)NewGWorld(&g, 32, &bounds, CTabHandle(), GDHandle(), 0);
        return g;
    }();
    return w;
}

inline void fuzzchecktext(WEReference we) {
    std::string why;
    if (!wecheckinvariants(we, &why)) {
        std::fprintf(stderr, "invariant broken: %s\n", why.c_str());
        std::abort();
    }
}
