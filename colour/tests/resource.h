#pragma once
#include "base/resfmt.h"
#define IDR_COLOUR_HEADER 400  // colour/resource.h
