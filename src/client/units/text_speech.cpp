/*
 * Maps a text id to its spoken sound through a fixed table, behind one switch shared by all
 * callers.
 */
#include "client/units/text_speech.h"

namespace
{
struct SpeechPair
{
    std::int32_t sound;
    std::uint16_t text;
};
// Searched from the start: a text listed twice speaks its first sound.
constexpr SpeechPair kSpeechTable[] = {
    {3488, 14}, {3489, 15}, {3490, 16}, {3491, 17}, {3492, 18}, {3493, 19}, {3494, 20},  {3495, 21},
    {3496, 22}, {3497, 23}, {3498, 13}, {3499, 11}, {3500, 12}, {3501, 65}, {3533, 506}, {3534, 506},
};

struct SpeechState
{
    bool enabled = true;
} sSpeech;
} // namespace

std::int32_t TextGetSpeechSound(std::uint16_t textId)
{
    if (!sSpeech.enabled)
        return 0;
    // Text 506 is paired with 3533 and 3534 and returns 3533.
    for (const SpeechPair& p : kSpeechTable)
        if (p.text == textId)
            return p.sound;
    return 0;
}

void TextSetSpeechEnabled(bool on) { sSpeech.enabled = on; }
