// A renderer that accepts every call and draws nothing: benchmarks and memory runs measure
// the client alone with it in the OpenGL slot.
#pragma once

#include "gfx/renderer_table.h"

const RendererFunctionTable* NullRendererGetFunctionTable();
// Calls the table took since the program began (all slots together).
unsigned long NullRendererCallCount();
