// Stand-in: the find command replaces this; nothing is ever found, so nothing is highlighted.
#include "commands/findservices.h"

void clearfind() {}
