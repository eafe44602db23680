// The drag tracking and receiving handlers and the drag send procedures.
#pragma once

#include "platform/mactypes.h"

// Not built yet (stand-ins), entered in the callback table.
void MyDefaultTrackingHandler();
void MyDefaultReceiveHandler();
void MySendTextDataProc();
void MySendSpotDataProc();

// The application-wide drag tracking and receive handlers, installed while
// drag and drop is allowed.
void MyInitDragManager();
void MyKillDragManager();
