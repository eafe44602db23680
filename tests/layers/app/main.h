#pragma once
#include "core/model.h"
#include "ui/view.h"
