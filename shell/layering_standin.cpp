// Stand-in: window layering and activation of the shell replace these; the desktop layer's own
// ordering and highlighting stand for them.
#include "shell/layering.h"

#include "externals/externalservices.h"
#include "platform/standins.h"

namespace {

// Answers which card window is topmost and which windows bound the document and floating layers by
// walking the system's window list, which runs from front to back. Selecting and highlighting one
// window go to the system after a check that the window still exists. Nothing is kept between
// calls, so the answers follow the list as it stands.
constexpr SInt16 documentcard = 114;
constexpr SInt16 palettecard = 115;

WindowRef firstofkind(SInt16 kind, bool visible) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (GetWindowKind(w) == kind && (!visible || IsWindowVisible(w))) return w;
    return 0;
}

} // namespace

WindowRef topwindow() {
    VELMORA_STANDIN();
    // A visible document wins even over a palette in front of it; hidden windows count only when
    // neither kind shows.
    if (WindowRef w = firstofkind(documentcard, true)) return w;
    if (WindowRef w = firstofkind(palettecard, true)) return w;
    if (WindowRef w = firstofkind(documentcard, false)) return w;
    return firstofkind(palettecard, false);
}

void locatewindows(WindowRef* firstdoc, WindowRef* lastdoc, WindowRef* firstfloat, WindowRef* lastfloat) {
    VELMORA_STANDIN();
    *firstdoc = *lastdoc = *firstfloat = *lastfloat = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (!windowkind(w, classcardormessage)) continue;
        if (windowkind(w, classdocumentlayer)) {
            // The first is set once and the last overwritten, so a lone document is both.
            if (!*firstdoc) *firstdoc = w;
            *lastdoc = w;
        } else if (windowkind(w, classfloating)) {
            if (!*firstfloat) *firstfloat = w;
            *lastfloat = w;
        }
    }
}

void orderwindows() { VELMORA_STANDIN(); }

void selectwindow(WindowRef window) {
    VELMORA_STANDIN();
    if (window && IsValidWindowPtr(window)) SelectWindow(window);
}

void hilitewindows() { VELMORA_STANDIN(); }

void hiliteone(WindowRef window, SInt16 on) {
    VELMORA_STANDIN();
    if (window && IsValidWindowPtr(window)) HiliteWindow(window, on != 0);
}

void showHidePalettes(SInt16 show) {
    VELMORA_STANDIN();
    if (show)
        ShowFloatingWindows();
    else
        HideFloatingWindows();
}
