// Hostile settings texts as a pictureInfo or rulerInfo value: the lines of
// the text are read as data (keys and words compared, numbers converted,
// nothing run), never crash, overread or leak, whatever they hold.
//
// The first byte picks the reader; the rest is the text.
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "fuzz/objectworld.h"
#include "properties/pictures.h"
#include "properties/rulerinfo.h"
#include "render/pictinfo.h"
#include "script/tokenizer.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzworld::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    HandleGuard text(NewHandle(Size(size - 1)));
    if (!text.get()) return 0;
    if (size > 1) std::memcpy(deref(text.get()), data + 1, size - 1);
    HandleGuard atoms;
    if (tokenize(text.get(), atoms.out())) return 0;
    Handle vars = NewHandle(0);
    SInt32 i = 0;
    if (data[0] & 1) {
        rulersettings settings{};
        (void)props::lowsetrulerinfo(nullptr, derefas<atom>(atoms.get()), derefread(text.get()), vars, &i, &settings, 1);
    } else {
        PictInfo info{};
        (void)props::lowsetpictureinfo(nullptr, derefas<atom>(atoms.get()), derefread(text.get()), vars, &i, &info, true);
    }
    dumpvars(vars);
    return 0;
}
