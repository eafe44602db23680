// Stand-in: the tab hooks and the object kinds replace this file.
#include "textengine/weprivate.h"

void WEInstallTabHooks(WEReference, SInt16) {}
void InstallPictureObject(WEReference) {}
void InstallTIFFObject(WEReference) {}
void InstallHyperlinkObjects(WEReference) {}
void InstallIotaObject(WEReference) {}
