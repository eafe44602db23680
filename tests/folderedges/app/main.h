#pragma once
#include "app/main.h"  // same folder: no edge
