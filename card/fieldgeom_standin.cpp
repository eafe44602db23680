// Stand-in: the card display's field geometry replaces this file.

#include "foundation/partpredicates.h"

#include "card/fieldconfig.h"
#include "card/fieldgeometry.h"
#include "platform/standins.h"
#include "render/spot.h"
#include "shell/mainglobals.h"

#include <algorithm>

namespace {

bool textfield(const spot* p) { return p->style == stylerectfield || p->style == stylescrollfield; }
bool hasruler(const spot* p) { return textfield(p) && (spotoptions(*p) & optionruler); }

} // namespace

SInt16 fieldbarwidth(const spot* part) {
    VELMORA_STANDIN();
    if (part->style != stylescrollfield && part->style != stylescrolllist) return 0;
    // The low two bits choose the bar: 0 the standard width, 1 the small one, 2 and 3 no bar. A
    // global width of 0 falls back to 15 or 11.
    switch (spotbyte(*part, spotfield::barsize) & 3) {
        case 0: return mainglobals.sbarwidth ? mainglobals.sbarwidth : 15;
        case 1: return mainglobals.smallsbarwidth ? mainglobals.smallsbarwidth : 11;
        default: return 0;
    }
}

void fldmargins(const spot* part, Rect* m) {
    VELMORA_STANDIN();
    if (textfield(part))
        *m = (part->flags & spotwidemargins) ? Rect{4, 8, 1, 6} : Rect{1, 3, 1, 3};
    else
        *m = Rect{-1, 3, 3, 3};
    // A text field with normal margins and a 15 wide bar gets a right margin of 3 + 15 = 18, or 19
    // when wrapping is off.
    if (fieldcanscroll(part)) m->right = SInt16(m->right + fieldbarwidth(part) + ((part->flags & spotdontwrap) ? 1 : 0));
}

void ldestview(const spot* part, Rect* dest, Rect* view) {
    VELMORA_STANDIN();
    Rect r = part->rect;
    *view = r;
    view->top += 1, view->left += 1, view->bottom -= 1, view->right -= 1;
    *dest = r;
    // These offsets are the view's one-pixel inset plus the text field margins of fldmargins: wide
    // 1 + 4, 1 + 8 and 1 + 6, normal 1 + 1 and 1 + 3. A change to one function's margins needs the
    // same change in the other. The bottom stays at the part's edge.
    if (part->flags & spotwidemargins)
        dest->top += 5, dest->left += 9, dest->right -= 7;
    else
        dest->top += 2, dest->left += 4, dest->right -= 4;
    SInt16 w = fieldbarwidth(part);
    bool scrolls = fieldcanscroll(part);
    // Without wrapping both rectangles end one pixel short of the bar. With a right edge of 200
    // and a bar of 15 both end at 184; wrapped text with normal margins is laid out to 181 in a
    // view that ends at 184.
    if (scrolls) {
        if (part->flags & spotdontwrap)
            dest->right = view->right = SInt16(r.right - w - 1);
        else
            dest->right = SInt16(dest->right - w), view->right = SInt16(view->right - w);
    }
    if (spotframed(*part)) {
        SInt16 pw = spotpenwidth(*part), ph = spotpenheight(*part);
        for (Rect* x : {dest, view}) x->top += ph, x->left += pw, x->bottom -= ph, x->right -= pw;
    }
    // Scrolling moves the layout frame alone; the view stays where it is on the card.
    if (scrolls) {
        SInt32 scroll = part->style == stylescrolllist ? spotlistscroll(*part) : spotfieldscroll(*part);
        dest->top = SInt16(dest->top - scroll), dest->bottom = SInt16(dest->bottom - scroll);
    }
    if (hasruler(part)) {
        // The ruler takes 31 pixels off the top. In a shorter field the min stops the top at the
        // bottom, giving an empty rectangle and not an inverted one.
        dest->top = std::min<SInt16>(dest->bottom, SInt16(dest->top + 31));
        view->top = std::min<SInt16>(view->bottom, SInt16(view->top + 31));
    }
    if ((part->style == stylelistfield || part->style == stylescrolllist) && mainglobals.curwind.tool == tooltext)
        dest->top -= 2, dest->bottom -= 2;
}

void controlrect(const spot* part, Rect* b) {
    VELMORA_STANDIN();
    *b = part->rect;
    if (spotframed(*part)) {
        SInt16 pw = spotpenwidth(*part), ph = spotpenheight(*part);
        b->top += ph, b->left += pw, b->bottom -= ph, b->right -= pw;
    }
    // A bar width of 0 leaves an empty rectangle at the right edge.
    b->left = SInt16(b->right - fieldbarwidth(part));
    if (hasruler(part)) b->top = std::min<SInt16>(b->bottom, SInt16(b->top + 31));
}

void rulercontrolrect(const spot* part, Rect* b) {
    VELMORA_STANDIN();
    if (!hasruler(part)) {
        *b = Rect{0, 0, 0, 0};
        return;
    }
    *b = part->rect;
    if (spotframed(*part)) {
        SInt16 pw = spotpenwidth(*part), ph = spotpenheight(*part);
        b->top += ph, b->left += pw, b->bottom -= ph, b->right -= pw;
    }
    b->bottom = SInt16(b->top + 31);
}
