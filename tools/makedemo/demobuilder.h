// The demo project's source and its builder: a readable description of one
// window with its backgrounds, cards, parts and scripts (demo/demo.txt),
// turned into a project file by the player's own creation and storage code.
//
// The source, one statement a line (words, numbers and "quoted texts"):
//   project                      the following script is the project's
//   window "name" rect T L B R [theme N] [style N] [flags N]
//   background "name"            the following parts belong to it
//   card "name" background "name"
//   graphic STYLE [options]      a graphic, button or field of the card or
//   button STYLE "name" [options]   background last named
//   field STYLE "name" [options]
//   script ... end script        the script of the object last named
//   text ... end text            the text of the last field or text graphic
// Part options: rect T L B R, fill N, pen N (colour indexes), nofill,
// noframe, penwidth N, shadow N, ink N, corner N, line H1 V1 H2 V2,
// arc START ANGLE, points H V H V ..., font N, size N, face N, align N,
// showname, hidename, hilite, control, lines, disabled, locked, wide,
// text "...". A part that cannot show an option is refused: shadow belongs
// to buttons and fields, corner to rounded rectangle graphics (101), arc to
// arc graphics (107), line to line graphics (103), points to polygon
// graphics (104) and buttons (202). Lines starting with # are comments.
#pragma once

#include "platform/mactypes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace demo {

struct part {
    UInt16 cls = 0;
    UInt16 style = 100;
    std::string name;
    std::string script;
    std::string text;
    std::vector<std::string> options;  // the words after the name, as written
    int line = 0;                      // where it was written, for messages
};

struct layer {
    std::string name;
    std::string script;
    std::vector<part> parts;
};

struct card : layer {
    std::string background;
};

struct source {
    std::string projectscript;
    std::string windowname;
    std::string windowscript;
    Rect windowrect{80, 256, 422, 768};
    UInt16 theme = 1;
    UInt16 style = 0;
    UInt32 flags = 15;
    std::vector<layer> backgrounds;
    std::vector<card> cards;
};

// Reads a source text; false with a message naming the line in error.
bool parse(const std::string& text, source* out, std::string* error);
// Writes the project file at path (replacing a project file there); false
// with a message in error.
bool build(const source& project, const std::filesystem::path& path, std::string* error);

} // namespace demo
