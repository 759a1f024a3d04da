/*
 * Builds one step on the lower header, giving 1 + 1 = 2.
 */
#pragma once
#include "kit/low/low.hpp"
inline int high() { return low() + 1; }
