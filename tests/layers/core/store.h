#pragma once
#include "core/model.h"
#include "app/main.h"
