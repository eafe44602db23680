// The projects of the object tests and of the Velscript tests that run in
// the project-file world: "Main" (three windows, backgrounds shared by cards,
// parts on the first card, two menus) and "Other", which stays closed until a
// reference opens it.
//
// Main, window 1 "Tools" (ID 100):
//   backgrounds A (ID 200, named "A": field ID 1 "Notes", button ID 2 "Go")
//               and ID 201 (unnamed: field ID 1)
//   cards 1 ID 300 "Intro" (A), 2 ID 301 (201), 3 ID 302 "Third" (A), 4 ID 303 (201);
//   card 1 holds button ID 5 "OK", field ID 6 "Log", button ID 7, graphic ID 8 "Line"
// window 2 (ID 101, unnamed): background ID 210 "C", cards ID 310, 311, 312
// window 3 "Third" (ID 102): background ID 220, card ID 320
// menus "File" (ID 100: items New, Open, Close, Quit, IDs 1-4) and "Edit" (ID 101, no items)
#pragma once

#include "tests/support/projectbuilder.h"

namespace objectworld {

namespace pb = projectbuilder;

inline pb::project mainproject() {
    pb::project p;
    pb::window tools;
    tools.id = 100;
    tools.name = "Tools";
    tools.backs = {{200, "A", "", {{2, 1, "Notes"}, {1, 2, "Go"}}}, {201, "", "", {{2, 1, ""}}}};
    tools.cards = {
        {300, "Intro", "", 0, {{1, 5, "OK"}, {2, 6, "Log", "", "card text"}, {1, 7, ""}, {0, 8, "Line"}},
         {{1, "one"}}},
        {301, "", "", 1, {}, {{1, "two"}}},
        {302, "Third", "", 0, {}, {{1, "three"}}},
        {303, "", "", 1, {}, {}},
    };
    pb::window second;
    second.id = 101;
    second.backs = {{210, "C", "", {}}};
    second.cards = {{310, "", "", 0, {}, {}}, {311, "", "", 0, {}, {}}, {312, "", "", 0, {}, {}}};
    pb::window third;
    third.id = 102;
    third.name = "Third";
    third.backs = {{220, "", "", {}}};
    third.cards = {{320, "", "", 0, {}, {}}};
    p.windows = {tools, second, third};
    p.menus = {{100, "File", "", {{1, "New", ""}, {2, "Open", ""}, {3, "Close", ""}, {4, "Quit", ""}}},
               {101, "Edit", "", {}}};
    return p;
}

inline pb::project otherproject() {
    pb::project p;
    pb::window w;
    w.id = 100;
    w.backs = {{200, "", "", {{2, 1, ""}}}};
    w.cards = {{300, "", "", 0, {}, {{1, "far away"}}}, {301, "Far", "", 0, {}, {{1, "farther"}}}};
    p.windows = {w};
    return p;
}

} // namespace objectworld
