// Draining a display object's message queue when a process only needs to know which message
// types arrived.
#pragma once
#include <cstdint>

struct DisplayObject;

// Takes and frees the whole queue; the types seen as bits (1 << type, types 0..15).
uint32_t DrainObjectMessageTypes(DisplayObject* object);
