#pragma once
#include "ui/view.h"
#include "ui/widgets.h"
