/*
 * Turns image bytes held in a handle into a picture, through a graphics importer opened for the
 * given type.
 */
#include "externals/imagedata.h"

#include "foundation/errors.h"
#include "platform/movies.h"

SInt16 importimagedata(Handle data, OSType type, PicHandle* picture) {
    *picture = PicHandle();
    ComponentInstance ci = OpenDefaultComponent(GraphicsImporterComponentType, type);
    if (!ci) return errunsupportedformat;
    SInt16 err = 0;
    // Both failures only set err, so CloseComponent below still releases the importer.
    if (GraphicsImportSetDataHandle(ci, data) != noErr) err = errnomemory;
    else if (OSErr e = GraphicsImportGetAsPicture(ci, picture); e != noErr) err = e == memFullErr ? errnomemory : errcantimport;
    CloseComponent(ci);
    return err;
}
