// Stand-in: the script cache replaces this file.
#include "script/hierstandin.h"

int cleanhier() { return 0; }
