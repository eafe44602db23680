// The script facts the engine asks of the platform: which script a font
// belongs to, whether a script reads right to left or has two-byte
// characters, the byte and character types of text, and the display order
// of a line's runs. The platform here has one left-to-right single-byte
// script; a test may install a layer of its own to exercise the engine's
// branches for more scripts.
#include "textengine/weprivate.h"

#include <algorithm>
#include <vector>

namespace {
const wescriptlayer* installed = nullptr;
} // namespace

void wesetscriptlayer(const wescriptlayer* layer) { installed = layer; }
const wescriptlayer* wescripts() { return installed; }

ScriptCode wefontscript(SInt16 font) { return installed ? installed->fonttoscript(font) : FontToScript(font); }

bool wescriptrtl(ScriptCode script) { return installed && installed->rtl(script); }

bool wescriptdoublebyte(ScriptCode script) { return installed && installed->doublebyte(script); }

bool wefontrtl(SInt16 font) { return wescriptrtl(wefontscript(font)); }

bool wedualcaret() { return installed && installed->dualcaret; }

UInt32 wecapabilities() {
    if (!installed || installed->scriptcount < 2) return 0;
    UInt32 flags = weFMultiScript;
    for (ScriptCode s = 0; s <= 32; ++s) {
        if (installed->doublebyte(s)) flags |= weFDoubleByteScript;
        if (installed->rtl(s)) flags |= weFBidiScript;
    }
    return flags;
}

bool weformatorder(SInt32 firstRun, SInt32 n, bool lineRtl, SInt32* order, WEReference we) {
    std::vector<UInt8> directions(std::size_t(std::max<SInt32>(n, 0)));
    WESegmentContext context{firstRun, we};
    for (SInt32 i = 0; i < n; ++i) directions[std::size_t(i)] = GetSegmentDirection(i, &context) ? 1 : 0;
    if (installed && installed->formatorder) {
        installed->formatorder(n, lineRtl, directions.data(), order);
        return true;
    }
    for (SInt32 i = 0; i < n; ++i) order[i] = i;
    return true;
}
