// Movies through libavformat and libavcodec: the file unit's file is the input
// (random access through the archives), the best video stream is decoded and
// turned into RGBA by libswscale. Frames are counted once at open, since a
// stream's own count is often missing; frame k is due (k - 1) frame times after
// the first Wait. The libraries are loaded with the first movie and let go with the last: with
// what they pull in (about a hundred libraries, some 17 MB resident) they would otherwise stay
// for the whole game for a few seconds of movies.
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "sound/movie_decoder.h"
#include "util/log_thread.h"
#include "platform/sanitizers.h"

namespace
{
// clang-format off
#define MX_LIBAV_FUNCTIONS(X) \
    X(av_packet_alloc) \
    X(av_packet_unref) \
    X(av_packet_free) \
    X(av_read_frame) \
    X(av_malloc) \
    X(av_free) \
    X(av_freep) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(avformat_alloc_context) \
    X(avformat_open_input) \
    X(avformat_find_stream_info) \
    X(avformat_close_input) \
    X(av_find_best_stream) \
    X(avcodec_alloc_context3) \
    X(avcodec_parameters_to_context) \
    X(avcodec_open2) \
    X(avcodec_free_context) \
    X(avcodec_send_packet) \
    X(avcodec_receive_frame) \
    X(avcodec_find_decoder) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_unref) \
    X(av_rescale_rnd) \
    X(av_channel_layout_default) \
    X(av_log_set_level) \
    X(sws_getCachedContext) \
    X(sws_scale) \
    X(sws_freeContext) \
    X(swr_alloc_set_opts2) \
    X(swr_init) \
    X(swr_get_delay) \
    X(swr_convert) \
    X(swr_free)
// clang-format on

struct LibavApi
{
#define MX_LIBAV_POINTER(name) decltype(&::name) name = nullptr;
    MX_LIBAV_FUNCTIONS(MX_LIBAV_POINTER)
#undef MX_LIBAV_POINTER
};

// By the major versions of the headers built against, so that an incompatible library is not taken.
constexpr const char* kLibavNames[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};
constexpr int kLibavCount = sizeof kLibavNames / sizeof kLibavNames[0];
// LeakSanitizer takes what an unloaded library's globals pointed to for leaks: under it they
// stay mapped once loaded (whether they are in use is still counted).
#if defined(MX_ADDRESS_SANITIZER)
constexpr int kLibavOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kLibavOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

struct LibavLibraries
{
    std::mutex lock;
    void* handles[kLibavCount] = {};
    LibavApi api;
    int users = 0;     // decoders alive
    int sequences = 0; // holds of a sequence of movies
};
LibavLibraries sLibs;
const LibavApi* sAv = nullptr;

void sUnloadLibav()
{
    sAv = nullptr;
    sLibs.api = LibavApi{};
    for (int i = kLibavCount - 1; i >= 0; --i)
        if (sLibs.handles[i])
        {
            dlclose(sLibs.handles[i]);
            sLibs.handles[i] = nullptr;
        }
}

void* sLibavSymbol(const char* name)
{
    for (void* handle : sLibs.handles)
        if (void* at = dlsym(handle, name))
            return at;
    return nullptr;
}

bool sAcquireLibav()
{
    std::lock_guard<std::mutex> hold(sLibs.lock);
    if (sAv)
        return ++sLibs.users, true;
    for (int i = 0; i < kLibavCount; ++i)
        if (!(sLibs.handles[i] = dlopen(kLibavNames[i], kLibavOpenFlags)))
        {
            LogMessage("Cutscene: %s cannot be loaded: %s", kLibavNames[i], dlerror());
            sUnloadLibav();
            return false;
        }
    bool all = true;
#define MX_LIBAV_RESOLVE(name)                                                                                    \
    if (void* at = sLibavSymbol(#name))                                                                           \
        sLibs.api.name = reinterpret_cast<decltype(&::name)>(at);                                                 \
    else                                                                                                          \
        all = false, LogMessage("Cutscene: the movie libraries lack %s", #name);
    MX_LIBAV_FUNCTIONS(MX_LIBAV_RESOLVE)
#undef MX_LIBAV_RESOLVE
    if (!all)
    {
        sUnloadLibav();
        return false;
    }
    sAv = &sLibs.api;
    sLibs.users = 1;
    sAv->av_log_set_level(AV_LOG_QUIET);
    return true;
}

void sUnloadWhenUnused()
{
    if (sAv && sLibs.users == 0 && sLibs.sequences == 0)
        sUnloadLibav();
}

void sReleaseLibav()
{
    std::lock_guard<std::mutex> hold(sLibs.lock);
    if (sLibs.users > 0)
        --sLibs.users;
    sUnloadWhenUnused();
}

// Holds the libraries for as long as it lives.
class LibavUse
{
  public:
    LibavUse() : held_(sAcquireLibav()) {}
    ~LibavUse()
    {
        if (held_)
            sReleaseLibav();
    }
    LibavUse(const LibavUse&) = delete;
    LibavUse& operator=(const LibavUse&) = delete;
    bool held() const { return held_; }

  private:
    bool held_;
};

constexpr int kIoBufferBytes = 65536;
constexpr std::uint32_t kMaxMovieSide = 4096; // larger pictures are refused before any allocation
constexpr double kDefaultFrameRate = 25.0;
constexpr int kSoundRate = 22050;
constexpr int kSoundChannels = 2;
// A movie's sound is decoded whole before it plays; a file may not make us hold more than this.
constexpr std::size_t kMaxSoundBytes = 128u << 20;
constexpr std::size_t kWaveHeaderBytes = 44;

int sRead(void* opaque, std::uint8_t* buffer, int size)
{
    auto* file = static_cast<HZFILE>(opaque);
    DWORD got = 0;
    if (!ZFileReadFile(file, buffer, DWORD(size), &got, nullptr) && got == 0)
        return AVERROR_EOF;
    return got == 0 ? AVERROR_EOF : int(got);
}

std::int64_t sSeek(void* opaque, std::int64_t offset, int whence)
{
    auto* file = static_cast<HZFILE>(opaque);
    const DWORD size = ZFileGetFileSize(file, nullptr);
    if (whence == AVSEEK_SIZE)
        return size;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = ZFileSetFilePointer(file, 0, nullptr, 1);
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    const std::int64_t to = base + offset;
    if (to < 0 || to > std::int64_t(size))
        return -1;
    ZFileSetFilePointer(file, LONG(to), nullptr, 0);
    return to;
}

class LibavMovie final : public MovieDecoder
{
  public:
    LibavMovie(HZFILE file, MovieTickFn tick) : file_(file), tick_(tick) {}
    ~LibavMovie() override { Close(); }

    bool Open()
    {
        if (!libav_.held() || !OpenInput())
            return false;
        // Count the video packets, then start again from the top.
        std::uint32_t frames = 0;
        AVPacket* packet = sAv->av_packet_alloc();
        if (!packet)
            return false;
        while (sAv->av_read_frame(format_, packet) >= 0)
        {
            if (packet->stream_index == stream_)
                ++frames;
            sAv->av_packet_unref(packet);
        }
        sAv->av_packet_free(&packet);
        Close();
        if (frames == 0 || !OpenInput())
            return false;
        DecodeSound();
        Close();
        if (!OpenInput())
            return false;
        header_.frameCount = frames;
        header_.currentFrame = 1;
        return true;
    }

    const std::uint8_t* SoundImage(std::uint32_t* bytes) const override
    {
        *bytes = std::uint32_t(sound_.size());
        return sound_.size() > kWaveHeaderBytes ? sound_.data() : nullptr;
    }

    const MovieHeader& Header() const override { return header_; }

    bool Wait() override
    {
        const DWORD now = tick_();
        if (!started_)
        {
            started_ = true;
            start_ = now;
        }
        const double due = double(header_.currentFrame - 1) * 1000.0 / rate_;
        return double(now - start_) < due;
    }

    bool Decompress() override
    {
        if (decoded_ == header_.currentFrame)
            return true;
        while (decoded_ < header_.currentFrame)
        {
            if (!DecodeOne())
                return false;
            ++decoded_;
        }
        return true;
    }

    const std::uint8_t* Pixels(std::uint32_t* pitch) const override
    {
        if (pitch)
            *pitch = header_.width * 4;
        return decoded_ ? rgba_.data() : nullptr;
    }

    void NextFrame() override
    {
        if (header_.currentFrame < header_.frameCount)
            ++header_.currentFrame;
    }

  private:
    bool OpenInput()
    {
        ZFileSetFilePointer(file_, 0, nullptr, 0);
        auto* ioBuffer = static_cast<std::uint8_t*>(sAv->av_malloc(kIoBufferBytes));
        if (!ioBuffer)
            return false;
        io_ = sAv->avio_alloc_context(ioBuffer, kIoBufferBytes, 0, file_, sRead, nullptr, sSeek);
        if (!io_)
        {
            sAv->av_free(ioBuffer);
            return false;
        }
        format_ = sAv->avformat_alloc_context();
        if (!format_)
            return false;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (sAv->avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0)
        {
            format_ = nullptr; // freed by the failed open
            return false;
        }
        if (sAv->avformat_find_stream_info(format_, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        stream_ = sAv->av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            return false;
        AVStream* st = format_->streams[stream_];
        const AVCodecParameters* par = st->codecpar;
        if (par->width <= 0 || par->height <= 0 || std::uint32_t(par->width) > kMaxMovieSide ||
            std::uint32_t(par->height) > kMaxMovieSide)
            return false;
        codecContext_ = sAv->avcodec_alloc_context3(codec);
        if (!codecContext_ || sAv->avcodec_parameters_to_context(codecContext_, par) < 0 ||
            sAv->avcodec_open2(codecContext_, codec, nullptr) < 0)
            return false;
        header_.width = std::uint32_t(par->width);
        header_.height = std::uint32_t(par->height);
        AVRational r = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        rate_ = r.num > 0 && r.den > 0 ? av_q2d(r) : kDefaultFrameRate;
        frame_ = sAv->av_frame_alloc();
        packet_ = sAv->av_packet_alloc();
        rgba_.assign(std::size_t(header_.width) * header_.height * 4, 0);
        return frame_ && packet_;
    }

    void Close()
    {
        sAv->sws_freeContext(scale_);
        scale_ = nullptr;
        sAv->av_packet_free(&packet_);
        sAv->av_frame_free(&frame_);
        sAv->avcodec_free_context(&codecContext_);
        if (format_)
            sAv->avformat_close_input(&format_);
        if (io_)
        {
            sAv->av_freep(&io_->buffer);
            sAv->avio_context_free(&io_);
        }
        draining_ = false;
    }

    // Decodes the best sound stream whole into a WAV image of the sound module's format.
    void DecodeSound()
    {
        const AVCodec* codec = nullptr;
        const int index = sAv->av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, stream_, &codec, 0);
        if (index < 0 || !codec)
            return;
        AVCodecContext* audio = sAv->avcodec_alloc_context3(codec);
        SwrContext* resample = nullptr;
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        std::vector<std::uint8_t> pcm;
        bool ok = audio && sAv->avcodec_parameters_to_context(audio, format_->streams[index]->codecpar) >= 0 &&
                  sAv->avcodec_open2(audio, codec, nullptr) >= 0;
        if (ok && audio->ch_layout.nb_channels <= 0)
            sAv->av_channel_layout_default(&audio->ch_layout, 2);
        ok = ok && audio->sample_rate > 0 &&
             sAv->swr_alloc_set_opts2(&resample, &out, AV_SAMPLE_FMT_S16, kSoundRate, &audio->ch_layout,
                                      audio->sample_fmt, audio->sample_rate, 0, nullptr) >= 0 &&
             sAv->swr_init(resample) >= 0;
        auto take = [&](AVFrame* frame)
        {
            const int room = int(sAv->av_rescale_rnd(sAv->swr_get_delay(resample, audio->sample_rate) +
                                                         (frame ? frame->nb_samples : 0),
                                                     kSoundRate, audio->sample_rate, AV_ROUND_UP));
            if (room <= 0 || pcm.size() + std::size_t(room) * 4 > kMaxSoundBytes)
                return;
            const std::size_t at = pcm.size();
            pcm.resize(at + std::size_t(room) * 4);
            std::uint8_t* outPlanes[1] = {pcm.data() + at};
            const int got =
                sAv->swr_convert(resample, outPlanes, room,
                                 frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                 frame ? frame->nb_samples : 0);
            pcm.resize(at + std::size_t(std::max(got, 0)) * 4);
        };
        AVPacket* packet = ok ? sAv->av_packet_alloc() : nullptr;
        AVFrame* frame = ok ? sAv->av_frame_alloc() : nullptr;
        if (packet && frame)
        {
            while (sAv->av_read_frame(format_, packet) >= 0)
            {
                if (packet->stream_index == index && sAv->avcodec_send_packet(audio, packet) >= 0)
                    while (sAv->avcodec_receive_frame(audio, frame) >= 0)
                    {
                        take(frame);
                        sAv->av_frame_unref(frame);
                    }
                sAv->av_packet_unref(packet);
            }
            sAv->avcodec_send_packet(audio, nullptr);
            while (sAv->avcodec_receive_frame(audio, frame) >= 0)
            {
                take(frame);
                sAv->av_frame_unref(frame);
            }
            take(nullptr);
        }
        sAv->av_frame_free(&frame);
        sAv->av_packet_free(&packet);
        sAv->swr_free(&resample);
        sAv->avcodec_free_context(&audio);
        if (pcm.empty())
            return;
        sound_.clear();
        auto put32 = [&](std::uint32_t x)
        {
            for (int i = 0; i < 4; ++i)
                sound_.push_back(std::uint8_t(x >> (8 * i)));
        };
        auto put16 = [&](std::uint16_t x)
        {
            sound_.push_back(std::uint8_t(x));
            sound_.push_back(std::uint8_t(x >> 8));
        };
        auto id = [&](const char* four) { sound_.insert(sound_.end(), four, four + 4); };
        id("RIFF");
        put32(std::uint32_t(36 + pcm.size()));
        id("WAVE");
        id("fmt ");
        put32(16);
        put16(1);
        put16(kSoundChannels);
        put32(kSoundRate);
        put32(kSoundRate * kSoundChannels * 2);
        put16(kSoundChannels * 2);
        put16(16);
        id("data");
        put32(std::uint32_t(pcm.size()));
        sound_.insert(sound_.end(), pcm.begin(), pcm.end());
    }

    // Takes the next picture out of the decoder, feeding it packets as it asks.
    bool DecodeOne()
    {
        for (;;)
        {
            const int got = sAv->avcodec_receive_frame(codecContext_, frame_);
            if (got == 0)
                return Convert();
            if (got != AVERROR(EAGAIN) || draining_)
                return false;
            int read = sAv->av_read_frame(format_, packet_);
            while (read >= 0 && packet_->stream_index != stream_)
            {
                sAv->av_packet_unref(packet_);
                read = sAv->av_read_frame(format_, packet_);
            }
            if (read < 0)
            {
                draining_ = true;
                sAv->avcodec_send_packet(codecContext_, nullptr);
                continue;
            }
            const int sent = sAv->avcodec_send_packet(codecContext_, packet_);
            sAv->av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return false;
        }
    }

    bool Convert()
    {
        // A picture that changed its size mid-stream is refused rather than scaled into the old buffer.
        if (std::uint32_t(frame_->width) != header_.width || std::uint32_t(frame_->height) != header_.height)
        {
            sAv->av_frame_unref(frame_);
            return false;
        }
        const auto format = AVPixelFormat(frame_->format);
        if (format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_BGRA)
        {
            // The sample movies' form: a swap of bytes, several times cheaper than a scaler pass.
            const bool opaque = format == AV_PIX_FMT_BGR0;
            for (std::uint32_t y = 0; y < header_.height; ++y)
            {
                const std::uint8_t* from = frame_->data[0] + std::ptrdiff_t(y) * frame_->linesize[0];
                std::uint8_t* to = rgba_.data() + std::size_t(y) * header_.width * 4;
                for (std::uint32_t x = 0; x < header_.width; ++x, from += 4, to += 4)
                {
                    to[0] = from[2];
                    to[1] = from[1];
                    to[2] = from[0];
                    to[3] = opaque ? 0xFF : from[3];
                }
            }
            sAv->av_frame_unref(frame_);
            return true;
        }
        scale_ = sAv->sws_getCachedContext(scale_, frame_->width, frame_->height, format, frame_->width,
                                           frame_->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scale_)
        {
            sAv->av_frame_unref(frame_);
            return false;
        }
        std::uint8_t* planes[4] = {rgba_.data(), nullptr, nullptr, nullptr};
        int strides[4] = {int(header_.width * 4), 0, 0, 0};
        sAv->sws_scale(scale_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        sAv->av_frame_unref(frame_);
        return true;
    }

    LibavUse libav_; // first, so that it outlives everything the libraries made
    HZFILE file_;
    MovieTickFn tick_;
    MovieHeader header_{};
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scale_ = nullptr;
    int stream_ = -1;
    double rate_ = kDefaultFrameRate;
    bool draining_ = false;
    bool started_ = false;
    DWORD start_ = 0;
    std::uint32_t decoded_ = 0; // frames taken out of the decoder so far
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint8_t> sound_; // a WAV image, empty for a silent movie
};
} // namespace

std::unique_ptr<MovieDecoder> MovieOpenWithLibav(HZFILE file, DWORD, MovieTickFn tick)
{
    if (!file || !tick)
        return nullptr;
    auto movie = std::make_unique<LibavMovie>(file, tick);
    if (!movie->Open())
    {
        LogMessage("Cutscene: no movie the decoder can play");
        return nullptr;
    }
    return movie;
}

bool MovieLibavHasGameFormat()
{
    const LibavUse libav;
    return libav.held() && sAv->avcodec_find_decoder(AV_CODEC_ID_BINKVIDEO) != nullptr;
}

bool MovieLibavIsLoaded()
{
    std::lock_guard<std::mutex> hold(sLibs.lock);
    return sAv != nullptr;
}

MovieSequenceHold::MovieSequenceHold()
{
    std::lock_guard<std::mutex> hold(sLibs.lock);
    ++sLibs.sequences;
}

MovieSequenceHold::~MovieSequenceHold()
{
    std::lock_guard<std::mutex> hold(sLibs.lock);
    --sLibs.sequences;
    sUnloadWhenUnused();
}
