/*
 * Sorts windows by comparing the window kind number with fixed sets, except for code 120, which
 * reads a property stored on the window itself. The sets overlap: kind 114 answers to codes 100,
 * 101, 106 and 109, so a yes to one code does not rule out another.
 */
#include "shell/windowclasses.h"

int windowkind(WindowRef window, SInt16 classcode) {
    if (!window || !IsValidWindowPtr(window)) return 0;
    const SInt16 k = GetWindowKind(window);
    switch (classcode) {
    case 100: return k == 114 || k == 115 || k == 118;
    case 101: return k == 114;
    case 102: return k == 115;
    case 103: return k == 116 || k == 117;
    case 104: return k == 116;
    case 105: return k == 117;
    case 106: return k == 114 || k == 116 || k == 131;
    case 107: return k == 115 || k == 117 || k == 118 || k == 119;
    case 108: return k < 113 || k > 132;
    case 109: return k >= 114 && k <= 131;
    case 110: return k == 118;
    case 111: return k == 133;
    case 112: return k == 119;
    case 120: {
        SInt32 kind = 0;
        ByteCount size = 0;
        if (GetWindowProperty(window, FOUR_CHAR_CODE("ZIZi"), FOUR_CHAR_CODE("kind"), sizeof kind, &size, &kind) != noErr)
            return 0;
        // The property counts when it was stored as four bytes or as two; a property of another
        // size gives 0.
        return size == sizeof kind ? kind == 124 : (size == 2 && SInt16(kind) == 124);
    }
    case 121: return k == 125 || k == 126;
    case 122: return k == 127 || k == 128;
    case 123: return k == 129 || k == 130;
    case 131: return k == 131;
    case 134: return k == 20000 || k == 20001;
    default: return 0;
    }
}
