// The printing layer's page-setup and print dialogs (application dialogs
// 2100 and 2101) and the modal loop they run in.
//
// Page Setup offers the papers of the current printer (a popup of their
// names and sizes) and the orientation; Print offers the
// copies and the pages (all, or from and to). What the user chose is written
// into the page format or print settings only when the dialog is accepted.
#pragma once

#include "platform/dialogs.h"

#include <cstddef>
#include <string>
#include <vector>

namespace velprinting {

enum : SInt16 { pagesetupdialog = 2100, printdialog = 2101 };
// Items of the two dialogs.
enum : SInt16 { itemok = 1, itemcancel = 2 };
enum : SInt16 { setuppaper = 4, setupportrait = 5, setuplandscape = 6 };
// The menu of the paper popup (made while the dialog runs).
enum : SInt16 { papermenu = 2100 };
enum : SInt16 { printcopies = 4, printall = 5, printfrom = 6, printfirst = 7, printlast = 9 };

// Runs a shown dialog until an item is hit and answers the item. The player
// installs its own modal loop (which answers by itself when no input can
// come); without one the desktop layer's ModalDialog runs.
using dialogrunner = void (*)(DialogRef dialog, SInt16* item);
void setdialogrunner(dialogrunner runner);

// A paper: its name (UTF-8; empty when it has none) and size in points.
struct paper {
    std::string name;
    double width = 0, height = 0;
};
// What the paper popup shows of a paper: "US Letter (612 x 792 points)",
// or the size alone for a paper of no name.
std::string paperlabel(const paper& p);
// The papers Page Setup offers: the printer's (each once), with the
// format's own paper first when the printer lists none of its size;
// *selected is the index of the format's paper (by name and size, else by
// size alone).
std::vector<paper> paperchoices(const std::vector<paper>& printer, const paper& current, std::size_t* selected);

} // namespace velprinting
