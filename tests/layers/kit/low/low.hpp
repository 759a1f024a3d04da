/*
 * Supplies the constant 1 that the header above it builds on.
 */
#pragma once
inline int low() { return 1; }
