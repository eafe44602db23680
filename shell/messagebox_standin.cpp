// Stand-in: replaced by the message box of the application shell; nothing is shown until then.
#include "shell/messagebox_standin.h"

void drawmessage(fred*, UInt16) {}
