// The scrap: one current clipboard of flavors (type, flags, bytes) in the
// order they were put. Text and pictures cross to other programs through the
// host: putting 'TEXT', 'utxt' or 'PICT' sets the host clipboard to the text
// in UTF-8 and the picture as "image/png" (drawn at its frame's size when a
// program asks for it). A clipboard that another program set becomes a new
// scrap holding 'TEXT' (Mac Roman) and 'utxt' of its text, or of the paths
// of its file list ("text/uri-list", one a line), and 'PICT' of its first
// readable image (PNG, JPEG, TIFF, GIF, BMP). Every other flavor stays
// inside the player.
//
// Flavors whose bytes are exchanged big-endian have a converter registered
// for their type: put runs it towards big-endian on the stored copy, get
// runs it back to host order on the copy handed out.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

// The current scrap, named by an id of its own kind that changes whenever
// the scrap is cleared or replaced (a reference to an earlier scrap is refused
// with badScrapRefErr).
struct ScrapKind;
using ScrapRef = SlotId<ScrapKind>;
using ScrapFlavorType = FourCharCode;
using ScrapFlavorFlags = UInt32;

struct ScrapFlavorInfo {
    ScrapFlavorType flavorType;
    ScrapFlavorFlags flavorFlags;
};

enum : OSStatus {
    internalScrapErr = -4988,
    duplicateScrapFlavorErr = -4989,
    badScrapRefErr = -4990,
    noScrapErr = -100,
    noTypeErr = -102,
};

// A converter between host order and big-endian, in place; currentlynative
// tells the direction. Returns 0.
using ScrapFlavorConverter = OSStatus (*)(OSType domain, OSType type, SInt16 id, void* data, Size size,
                                          bool currentlynative);
void RegisterScrapFlavorConverter(ScrapFlavorType type, ScrapFlavorConverter converter);
// The converter registered for a type (null when none); drags run the same
// converters on the flavors they carry.
ScrapFlavorConverter GetScrapFlavorConverter(ScrapFlavorType type);

[[nodiscard]] OSStatus GetCurrentScrap(ScrapRef* scrap);
[[nodiscard]] OSStatus ClearCurrentScrap();
// -4989 when the flavor is there already; -4990 for a reference that is no
// longer the current scrap.
[[nodiscard]] OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size, const void* data);
// -102 when the scrap has no such flavor.
[[nodiscard]] OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* size);
// Copies at most *size bytes; *size becomes the number copied.
[[nodiscard]] OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data);
// The same, but the bytes as the clipboard holds them: a flavor with a
// converter stays big-endian, as it is exchanged.
[[nodiscard]] OSStatus GetScrapFlavorDataAsHeld(ScrapRef scrap, ScrapFlavorType type, Size* size, void* data);
[[nodiscard]] OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* count);
// Fills at most *count entries; *count becomes the number filled.
[[nodiscard]] OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* count, ScrapFlavorInfo* info);
