#pragma once
// The shared temporary folder of the tests now lives in tests/common.
#include "common/temp_dir.h"
