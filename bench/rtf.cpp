// A 5 MB RTF document read into a text record (and laid out, as a record
// that lays out its text is after a read), the same document set as a
// field's text (read into a record that is packed into the field without a
// layout, as setting the rtfText does, with or without a live record of the
// field), and the record written back as RTF.
// Aim: at least 50 MB/s each (reported as bytes per second of CPU time).
// A document of many tiny pictures read into a field's record, which makes
// each a field object with an id of its own. Aim: linear in the number of
// pictures (the time per picture stays as the count doubles), 4,000 pictures
// in under 0.5 s.
#include "richtext/rtf.h"
#include "foundation/callbacks.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/pict.h"
#include "richtext/rtfengine.h"
#include "render/fieldimport.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/we.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

GWorldPtr world() {
    static GWorldPtr w = [] {
        fonts::settestmode(true);
        GWorldPtr g;
        const Rect bounds{0, 0, 400, 400};
        (void)NewGWorld(&g, 32, &bounds, CTabHandle(), GDHandle(), 0);
        return g;
    }();
    return w;
}

// Paragraphs of prose with a bold word, an italic run and an escaped byte in each.
std::string document(std::size_t size) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 ";
    while (rtf.size() < size)
        rtf += "\\pard\\ql The quick brown fox {\\b jumps} over the lazy dog, {\\i caf\\'e9 and "
               "cr\\'e8me}, {\\f1\\cf1 code} and plain words follow to fill the line.\\par\n";
    return rtf + "}";
}

WEReference newrecord() {
    SetPort(world());
    LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
    WEReference we = nullptr;
    (void)WENew(&dest, &view, 0, &we);
    return we;
}

void BM_ReadRTF(benchmark::State& state) {
    const std::string rtf = document(5 << 20);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    for (auto _ : state) {
        WEReference we = newrecord();
        EngineTextTarget target(we);
        if (RTFReadHandleCrutch(0, 0, target, h) != 0) state.SkipWithError("read failed");
        state.PauseTiming();
        WEDispose(we);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(rtf.size()));
    DisposeHandle(h);
}
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond)->Iterations(3);

// Setting a field's rtfText: the document read into a record that is packed
// into the part. With a live record (a field shown and laid out) the read
// record is packed into the part all the same.
void readintofield(benchmark::State& state, bool live) {
    const std::string rtf = document(5 << 20);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    SetPort(world());
    for (auto _ : state) {
        state.PauseTiming();
        spot part;
        defaultspot(&part);
        part.cls = 2;
        part.style = 300;
        part.rect = Rect{0, 0, 400, 380};
        if (live) part.textrec = newrecord().id;
        state.ResumeTiming();
        if (importrtf(&part, h, 0, nullptr) != 0) state.SkipWithError("read failed");
        state.PauseTiming();
        Handle list;
        if (PtrToHand(&part, &list, sizeof part) == noErr) (void)dumpspot(list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(rtf.size()));
    DisposeHandle(h);
}
void BM_ReadRTFIntoField(benchmark::State& state) { readintofield(state, false); }
void BM_ReadRTFIntoLiveField(benchmark::State& state) { readintofield(state, true); }
BENCHMARK(BM_ReadRTFIntoField)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRTFIntoLiveField)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteRTF(benchmark::State& state) {
    const std::string rtf = document(5 << 20);
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    WEReference we = newrecord();
    EngineTextTarget target(we);
    RTFReadHandleCrutch(0, 0, target, h);
    Handle out = NewHandle(0);
    for (auto _ : state) {
        if (RTFWriteHandleCrutch(0, WEGetTextLength(we), target, out, nullptr, 1) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(SInt64(state.iterations()) * SInt64(GetHandleSize(out)));
    DisposeHandle(out);
    DisposeHandle(h);
    WEDispose(we);
}
BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond)->Iterations(3);

// Pictures of 2 x 2 pixels, one after another between letters.
std::string pictures(int count) {
    const Rect frame{0, 0, 2, 2};
    qd::PictWriter w(frame);
    w.op(0x31);  // paintRect
    w.rect(frame);
    std::string hex;
    for (UInt8 b : w.finish()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24 ";
    for (int i = 0; i < count; ++i) rtf += "x{\\pict\\macpict\\picw2\\pich2 " + hex + "}";
    return rtf + "}";
}

// The rtfText of a field that allows objects is set as the player sets it:
// the document read into a record made like the field's, then packed into
// the field.
// A field that allows objects, as the player makes one.
spot picturefield() {
    static const bool callbacks = (initcarbonprocs(), true);  // the object handlers come from the table
    (void)callbacks;
    spot part;
    defaultspot(&part);
    part.cls = 2;
    part.style = 300;
    part.flags |= spotobjects;
    part.rect = Rect{0, 0, 400, 380};
    return part;
}

// The field's record, laid out as the player shows it.
WEReference fieldrecord(spot* part) {
    LongRect dest{0, 0, 0, 380}, view{0, 0, 400, 400};
    return createwerec(part, &dest, &view);
}

// Frees what the field holds.
void dropfield(const spot& part) {
    Handle list;
    if (PtrToHand(&part, &list, sizeof part) == noErr) (void)dumpspot(list);
}

// The document of the benchmark's count of pictures, with the port set.
Handle picturedocument(const benchmark::State& state) {
    const std::string rtf = pictures(int(state.range(0)));
    Handle h = NewHandle(Size(rtf.size()));
    std::memcpy(deref(h), rtf.data(), rtf.size());
    SetPort(world());
    return h;
}

// The counters of a benchmark over a number of pictures, and its document
// freed.
void endpictures(benchmark::State& state, Handle document) {
    state.counters["pictures"] = double(state.range(0));
    state.SetComplexityN(state.range(0));
    DisposeHandle(document);
}

void BM_ReadRTFPictures(benchmark::State& state) {
    Handle h = picturedocument(state);
    for (auto _ : state) {
        state.PauseTiming();
        spot part = picturefield();
        state.ResumeTiming();
        const SInt16 err = importrtf(&part, h, 0, nullptr);
        state.PauseTiming();
        SInt32 objects = 0;
        if (!err) {
            WEReference we = fieldrecord(&part);
            objects = WECountObjects(we);
            WEDispose(we);
        }
        dropfield(part);
        if (err || objects != state.range(0)) {
            std::fprintf(stderr, "error %d, %d objects\n", int(err), int(objects));
            state.SkipWithError("the pictures did not read");
            break;
        }
        state.ResumeTiming();
    }
    endpictures(state, h);
}
BENCHMARK(BM_ReadRTFPictures)
    ->Unit(benchmark::kMillisecond)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(1)
    ->Complexity();

// The pictures of such a field deleted one after another from the end, as
// typing backspace over them does.
void BM_DeletePicturesOneByOne(benchmark::State& state) {
    Handle h = picturedocument(state);
    for (auto _ : state) {
        state.PauseTiming();
        spot part = picturefield();
        WEReference we = importrtf(&part, h, 0, nullptr) == 0 ? fieldrecord(&part) : nullptr;
        if (!we || WECountObjects(we) != state.range(0)) {
            state.SkipWithError("the pictures did not read");
            break;
        }
        state.ResumeTiming();
        for (SInt32 at = 2 * SInt32(state.range(0)) - 1; at > 0; at -= 2) {
            WESetSelection(at, at + 1, we);
            (void)WEDelete(we);
        }
        state.PauseTiming();
        const SInt32 left = WECountObjects(we);
        WEDispose(we);
        dropfield(part);
        if (left != 0) {
            state.SkipWithError("pictures were left");
            break;
        }
        state.ResumeTiming();
    }
    endpictures(state, h);
}
BENCHMARK(BM_DeletePicturesOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(1)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
