// The cutscene player's view of a movie: a small decoder interface of ours, so
// that the player is tested with a scripted decoder and plays real movies
// through FFmpeg's libavformat and libavcodec, loaded while a movie is open. A decoder reads its movie through
// a file of the file unit, which stays open while the decoder lives.
#pragma once

#include <cstdint>
#include <memory>

#include "base/archive/archive.h"

// The four words the player reads; frames are numbered from 1.
struct MovieHeader
{
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t frameCount;
    std::uint32_t currentFrame;
};

class MovieDecoder
{
  public:
    virtual ~MovieDecoder() = default;
    virtual const MovieHeader& Header() const = 0;
    // True while the current frame is not yet due.
    virtual bool Wait() = 0;
    // Decodes the current frame; false when it cannot be had (the last picture stays).
    virtual bool Decompress() = 0;
    // The decoded picture, width x height RGBA bytes, rows pitch bytes apart; null before any.
    virtual const std::uint8_t* Pixels(std::uint32_t* pitch) const = 0;
    virtual void NextFrame() = 0;
    // The movie's sound as a RIFF/WAVE image of 22050 Hz 16-bit stereo PCM; null for a silent movie.
    virtual const std::uint8_t* SoundImage(std::uint32_t* bytes) const
    {
        *bytes = 0;
        return nullptr;
    }
};

using MovieTickFn = DWORD (*)();
// Null when the file holds no movie that can be decoded. openFlags are the player's
// flags by kind; a decoder that has no use for them ignores them.
using MovieOpenFn = std::unique_ptr<MovieDecoder> (*)(HZFILE file, DWORD openFlags, MovieTickFn tick);

std::unique_ptr<MovieDecoder> MovieOpenWithLibav(HZFILE file, DWORD openFlags, MovieTickFn tick);
// Whether libavcodec here can decode the game's movie format.
bool MovieLibavHasGameFormat();
// Whether the movie libraries are loaded: while a decoder of theirs lives or a sequence holds them.
bool MovieLibavIsLoaded();

// Movies played one after another while this lives share one load of the libraries (loaded
// with the first, let go when the hold ends); without a hold each movie loads them again.
class MovieSequenceHold
{
  public:
    MovieSequenceHold();
    ~MovieSequenceHold();
    MovieSequenceHold(const MovieSequenceHold&) = delete;
    MovieSequenceHold& operator=(const MovieSequenceHold&) = delete;
};
