// Dialog resource bytes: the first byte chooses the reader ('DLOG', 'ALRT',
// 'DITL' or 'MENU' by its value modulo 4), the rest are the resource. An item
// list that reads is made into a dialog, drawn, dumped and disposed: no crash,
// no leak, no sanitizer report.
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "tests/support/headlessdesktop.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

struct World {
    std::unique_ptr<velhost::HeadlessHost> host = testsupport::opendesktop();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 1) return 0;
    const std::span<const UInt8> bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        veldialogs::DialogTemplate t;
        if (veldialogs::parsedlog(bytes, t)) veldialogs::positioned(t.bounds, t.position);
        break;
    }
    case 1: {
        veldialogs::AlertTemplate t;
        if (veldialogs::parsealrt(bytes, t)) veldialogs::positioned(t.bounds, t.position);
        break;
    }
    case 2: {
        std::vector<veldialogs::ItemTemplate> items;
        if (!veldialogs::parseditl(bytes, items) || items.size() > 64) break;
        DialogRef d = veldialogs::newdialog(kMovableModalWindowClass, Rect{40, 40, 240, 340}, "", items);
        if (!d) break;
        ParamText(reinterpret_cast<const UInt8*>("\x03one"), nullptr, nullptr, nullptr);
        DrawDialog(d);
        veldialogs::dump(d);
        DisposeDialog(d);
        break;
    }
    default: {
        veldialogs::MenuTemplate m;
        veldialogs::parsemenu(bytes, m);
        break;
    }
    }
    return 0;
}
