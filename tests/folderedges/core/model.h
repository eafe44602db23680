#pragma once
#include "ui/view.h"
