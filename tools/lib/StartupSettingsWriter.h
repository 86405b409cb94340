#pragma once
// Writes the start-up settings "vkxx.ini" (the engine only reads them).
#include <cstdint>
#include <vector>

#include "core/Environment.h"

std::vector<uint8_t> EncodeStartupSettings(const CEnvironment& settings);
