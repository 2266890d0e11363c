#pragma once
// The screen's size in pixels; see runtime/render/screen.h.
#include "runtime/render/screen.h"
