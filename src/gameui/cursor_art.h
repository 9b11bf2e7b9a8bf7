// The in-game cursor's pictures: the glove's cels from the UI's archive and the held item's
// inventory graphic, drawn for the client's cursor state machine.
#pragma once

#include <cstdint>

void CursorArtInstall();
// Whether the cel of a cursor index is loaded (after its first draw); tests.
bool CursorArtHasCel(std::uint32_t cursor);
