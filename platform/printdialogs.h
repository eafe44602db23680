// The printing layer's page-setup and print dialogs (application dialogs
// 2100 and 2101) and the modal loop they run in.
//
// Page Setup shows the paper and offers the orientation; Print offers the
// copies and the pages (all, or from and to). What the user chose is written
// into the page format or print settings only when the dialog is accepted.
#pragma once

#include "platform/dialogs.h"

namespace velprinting {

enum : SInt16 { pagesetupdialog = 2100, printdialog = 2101 };
// Items of the two dialogs.
enum : SInt16 { itemok = 1, itemcancel = 2 };
enum : SInt16 { setuppaper = 4, setupportrait = 5, setuplandscape = 6 };
enum : SInt16 { printcopies = 4, printall = 5, printfrom = 6, printfirst = 7, printlast = 9 };

// Runs a shown dialog until an item is hit and answers the item. The player
// installs its own modal loop (which answers by itself when no input can
// come); without one the desktop layer's ModalDialog runs.
using dialogrunner = void (*)(DialogRef dialog, SInt16* item);
void setdialogrunner(dialogrunner runner);

} // namespace velprinting
