// Stand-in: the message box of the application shell replaces this file; nothing is shown yet.
#include "shell/message_standin.h"

void drawmessage(fred*, SInt16) {}
