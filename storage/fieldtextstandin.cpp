// Stand-in: field text storage replaces this file.
#include "storage/fieldtextstandin.h"

void wenewpacktext(spot*, WEReference) {}
