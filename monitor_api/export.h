#pragma once
// Marks a function as an export of the library; every other symbol stays hidden.
#define VQR_EXPORT extern "C" __attribute__((visibility("default")))
