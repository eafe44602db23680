// Movies, tunes and their components in the desktop layer.
//
// The still-image half is here: graphics importers (component type 'grip')
// turn image data or files into pictures, graphics exporters ('grex') turn
// pictures into image files, all on the codecs of platform/images and the
// picture format of platform/quickdraw. Movies themselves are not played yet;
// only their component instance type is declared for the player's globals.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/slottable.h"

struct FSSpec;

// An open component (importer, exporter, note allocator, tune player ...),
// named by a 32-bit id of its own kind (0 = none; platform/slottable.h).
struct ComponentInstanceKind;
using ComponentInstance = SlotId<ComponentInstanceKind>;
using GraphicsImportComponent = ComponentInstance;
using GraphicsExportComponent = ComponentInstance;

enum : OSType {
    GraphicsImporterComponentType = FOUR_CHAR_CODE("grip"),
    GraphicsExporterComponentType = FOUR_CHAR_CODE("grex"),
};

// Selectors that callers may ask about with ComponentFunctionImplemented.
enum : SInt16 {
    kGraphicsImportSetDataFileSelect = 3,
    kGraphicsImportSetDataHandleSelect = 5,
    kGraphicsImportGetAsPictureSelect = 35,
    kGraphicsExportDoExportSelect = 47,
    kGraphicsExportSetInputPictureSelect = 64,
};

enum : OSErr {
    badComponentInstance = -2147, // not an open component of the kind the call wants
    badComponentSelector = -2148,
    noDataSetErr = -8970, // an importer with no data, an exporter with no input or output
};

// TIFF compression methods of the TIFF exporter.
enum : OSType { kQTTIFFCompression_None = 1, kQTTIFFCompression_PackBits = 32773 };
// Interlace styles of the PNG exporter.
enum : UInt32 { kQTPNGFilterPreferred = 0, kQTPNGInterlaceNone = 0, kQTPNGInterlaceAdam7 = 1 };
// Quality of the JPEG exporter: 0 (least) to 1024 (lossless).
using CodecQ = UInt32;
enum : CodecQ {
    codecMinQuality = 0,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecMaxQuality = 0x3FF,
    codecLosslessQuality = 0x400
};

// The size and depth of an image, as an importer describes it.
struct ImageDescription {
    OSType cType = 0; // the importer's format
    SInt16 width = 0;
    SInt16 height = 0;
    SInt16 depth = 32; // 1 for MacPaint documents
};

// --- components ---------------------------------------------------------------------
// The importer or exporter of a subtype (a file type such as 'JPEG'); 0 when
// there is none. Importers: 'PICT', 'JPEG', 'PNGf', 'GIFf', 'TIFF', 'BMPf',
// '8BPS' and '8BIM' (Photoshop), 'TPIC' and 'tga ' (Targa), 'PNTG' (MacPaint),
// 'qtif'. Exporters: 'PICT', 'BMPf', 'JPEG', 'PNGf', 'TIFF', '8BPS', 'TPIC',
// 'qtif' (GIF files are written by ImageDestinationWriteGIF).
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
OSErr CloseComponent(ComponentInstance ci);
// Whether the component answers a selector of the list above.
Boolean ComponentFunctionImplemented(ComponentInstance ci, SInt16 selector);

// --- importers ------------------------------------------------------------------------
// The importer for a file: by its Finder type, else its extension, else the
// signature of its first bytes; the file is set as its data. -2003
// (imageUnknownFormatErr) when nothing knows it.
[[nodiscard]] OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* ci);
// The importer reads the handle's bytes when asked (the handle stays the caller's).
[[nodiscard]] OSErr GraphicsImportSetDataHandle(GraphicsImportComponent ci, Handle data);
[[nodiscard]] OSErr GraphicsImportSetDataFile(GraphicsImportComponent ci, const FSSpec* file);
// Whether the data is an image of the importer's format.
[[nodiscard]] OSErr GraphicsImportValidate(GraphicsImportComponent ci, Boolean* valid);
[[nodiscard]] OSErr GraphicsImportGetImageDescription(GraphicsImportComponent ci, ImageDescription* description);
[[nodiscard]] OSErr GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* bounds);
// A new picture of the image's pixels at its own resolution (frame 0, 0,
// height, width); the caller owns it.
[[nodiscard]] OSErr GraphicsImportGetAsPicture(GraphicsImportComponent ci, PicHandle* picture);

// --- exporters ------------------------------------------------------------------------
// The picture stays the caller's; it is drawn at its frame's size when exported.
[[nodiscard]] OSErr GraphicsExportSetInputPicture(GraphicsExportComponent ci, PicHandle picture);
// The file's data fork is replaced by the image (the file must exist).
[[nodiscard]] OSErr GraphicsExportSetOutputFile(GraphicsExportComponent ci, const FSSpec* file);
// The handle's bytes are replaced by the image.
[[nodiscard]] OSErr GraphicsExportSetOutputHandle(GraphicsExportComponent ci, Handle h);
[[nodiscard]] OSErr GraphicsExportSetCompressionQuality(GraphicsExportComponent ci, CodecQ quality);
[[nodiscard]] OSErr GraphicsExportSetInterlaceStyle(GraphicsExportComponent ci, UInt32 style);
[[nodiscard]] OSErr GraphicsExportSetCompressionMethod(GraphicsExportComponent ci, OSType method);
[[nodiscard]] OSErr GraphicsExportDoExport(GraphicsExportComponent ci, UInt32* actualSizeWritten);

// --- image destinations --------------------------------------------------------------
// Writes the picture as a GIF file (the file must exist; its data fork is replaced).
[[nodiscard]] OSErr ImageDestinationWriteGIF(PicHandle picture, const FSSpec* file);
