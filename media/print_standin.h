// Stand-in: printing replaces this header and its .cpp.
#pragma once

// Ends a batch print job when one is open; printing does not exist yet.
void closebatchprintsession();
