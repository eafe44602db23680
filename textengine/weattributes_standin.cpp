// Stand-in: the text attribute layer and the tab and object hooks replace this file.
#include "textengine/weprivate.h"

#include <cstring>

// Reads the alignment of a paragraph and hands it back as a four-character code; any other tag, a
// null record or a size under four bytes gives paramErr.
OSErr WEGetOneAttribute(SInt32 offset, FourCharCode tag, void* value, Size size, WEReference we) {
    WERec* r = werec(we);
    if (!r || tag != FOUR_CHAR_CODE("pjst") || size < Size(sizeof(FourCharCode))) return paramErr;
    WEParaInfo para;
    // An offset of -1 stands for the start of the selection.
    _WEGetExtParaInfo(offset == -1 ? r->selStart : offset, &para, we);
    // This code stays when the alignment matches no case below.
    FourCharCode code = FOUR_CHAR_CODE("deft");
    switch (para.paraRuler.alignment) {
    case weFlushLeft: code = FOUR_CHAR_CODE("left"); break;
    case weFlushRight: code = FOUR_CHAR_CODE("rght"); break;
    case weCenter: code = FOUR_CHAR_CODE("cent"); break;
    case weJustify: code = FOUR_CHAR_CODE("full"); break;
    default: break;
    }
    // Copies exactly four bytes, however large size is.
    std::memcpy(value, &code, sizeof code);
    return noErr;
}

void WEInstallTabHooks(WEReference, SInt16) {}
void InstallPictureObject(WEReference) {}
void InstallTIFFObject(WEReference) {}
void InstallHyperlinkObjects(WEReference) {}
void InstallIotaObject(WEReference) {}
