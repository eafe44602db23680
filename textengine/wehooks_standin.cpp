// Stand-in: the object kinds replace this file.
#include "textengine/weprivate.h"

void InstallPictureObject(WEReference) {}
void InstallTIFFObject(WEReference) {}
void InstallHyperlinkObjects(WEReference) {}
void InstallIotaObject(WEReference) {}
