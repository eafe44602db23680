// Stand-in: replaced by the definition in shell/mainglobals.cpp.
#include "shell/mainglobals_standin.h"

mainglobalsrecord mainglobals{};
