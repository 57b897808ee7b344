// The video backend over the FFmpeg libraries, built as a module of its own
// and loaded only when a video is written (VideoModule.h).
#include "video/VideoBackend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace korbelt::video {

namespace {

// FFmpeg's message for an error code; the zero-filled buffer keeps the text terminated even if
// nothing is written.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Eight upper-case hex digits of the code read as unsigned, so a negative AVERROR code such as -1
// shows as FFFFFFFF.
std::string Hex8(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

// The compressors offered for AVI files, in the order of the list.
struct Candidate {
    // The FFmpeg encoder name looked up with avcodec_find_encoder_by_name and passed on as the
    // chosen encoder.
    const char* encoder;
    const char* shortName;
};
// AviCodecs keeps only the entries that are compiled in, that the AVI muxer accepts and that have
// an AVI tag, in this order.
constexpr Candidate kAviCandidates[] = {
    {"mjpeg", "Motion JPEG"}, {"mpeg4", "MPEG-4 part 2"}, {"ffv1", "FFV1"},   {"huffyuv", "HuffYUV"},
    {"utvideo", "Ut Video"},  {"libx264", "H.264"},       {"png", "PNG"},
};

// The muxer name for avformat_alloc_output_context2, so the container follows the format and not
// the path's extension.
const char* MuxerOf(Format f) {
    switch (f) {
    case Format::Avi: return "avi";
    case Format::Mp4: return "mp4";
    case Format::WebM: return "webm";
    case Format::Apng: return "apng";
    case Format::WebP: return "webp";
    }
    return "avi";
}

std::string EncoderOf(const StreamSettings& settings) {
    switch (settings.format) {
    // Without a chosen compressor an AVI holds uncompressed frames; the other formats each have
    // one fixed encoder.
    case Format::Avi: return settings.encoder.empty() ? "rawvideo" : settings.encoder;
    case Format::Mp4: return "libx264";
    case Format::WebM: return "libvpx-vp9";
    case Format::Apng: return "apng";
    case Format::WebP: return "libwebp_anim";
    }
    return "rawvideo";
}

bool HasAlpha(AVPixelFormat f) {
    // A pixel format without a descriptor counts as having no alpha.
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
    return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// The pixel format handed to the encoder: raw AVI frames as the bit count
// says (32 with alpha, else 24); formats that keep transparency one with
// alpha; the rest what the encoder takes first among the common ones.
AVPixelFormat PixelFormatFor(const AVCodec* codec, const StreamSettings& settings) {
    // Uncompressed AVI is BGR24 for every bit count but 32; counts below 24 have their colours
    // reduced in Prepared first.
    if (std::string(codec->name) == "rawvideo") return settings.bitsPerPixel == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    const bool alpha = settings.format == Format::Apng || settings.format == Format::WebP;
    // An encoder that lists no pixel formats gets YUV420P.
    if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
    static const AVPixelFormat kCommon[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_BGR0,
                                            AV_PIX_FMT_BGRA,    AV_PIX_FMT_RGB24,    AV_PIX_FMT_BGR24,
                                            AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P,  AV_PIX_FMT_GBRP};
    static const AVPixelFormat kWithAlpha[] = {AV_PIX_FMT_RGBA, AV_PIX_FMT_BGRA, AV_PIX_FMT_ARGB, AV_PIX_FMT_YUVA420P};
    // Scans the encoder's list, which ends at AV_PIX_FMT_NONE.
    auto offered = [&](AVPixelFormat f) {
        for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
            if (*p == f) return true;
        return false;
    };
    // Only animated PNG and WebP look for an alpha format first; if the encoder offers none they
    // fall through to the common list.
    if (alpha)
        for (AVPixelFormat f : kWithAlpha)
            if (offered(f)) return f;
    // JPEG pictures are full range.
    if (codec->id == AV_CODEC_ID_MJPEG && offered(AV_PIX_FMT_YUVJ420P)) return AV_PIX_FMT_YUVJ420P;
    // The order of kCommon decides, not the encoder's own order.
    for (AVPixelFormat f : kCommon)
        if (offered(f)) return f;
    // Reached only when the encoder offers nothing from either list.
    return codec->pix_fmts[0];
}

// The quality items (0..10000) on each encoder's own scale: the quantiser 31
// (worst) to 2 (best) of the JPEG and MPEG-4 encoders, the constant rate
// factor 51..1 of H.264 and 63..0 of VP9, the quality 0..100 of WebP. The
// lossless encoders have no scale.
void SetQuality(AVCodecContext* enc, AVDictionary** options, const std::string& encoder, int quality) {
    // 0 at quality 10000 up to 1 at quality 0, after clamping. Example: quality 7500 gives 0.25.
    const double worse = (10000.0 - std::clamp(quality, 0, 10000)) / 10000.0;
    if (encoder == "mjpeg" || encoder == "mpeg4") {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // The quantiser 2 + 29 × 0.25 = 9.25 for quality 7500, in the lambda units that
        // global_quality takes with AV_CODEC_FLAG_QSCALE.
        enc->global_quality = static_cast<int>(std::lround(FF_QP2LAMBDA * (2 + 29 * worse)));
    } else if (encoder == "libx264") {
        // Quality 7500: 1 + 50 × 0.25 = 13.5, rounded to crf 14.
        av_dict_set(options, "crf", std::to_string(std::lround(1 + 50 * worse)).c_str(), 0);
    } else if (encoder == "libvpx-vp9") {
        // A zero bit rate lets the crf alone set the quality; quality 7500 gives crf round(15.75)
        // = 16.
        enc->bit_rate = 0;
        av_dict_set(options, "crf", std::to_string(std::lround(63 * worse)).c_str(), 0);
    } else if (encoder == "libwebp_anim") {
        // Quality 7500 gives 75.
        av_dict_set(options, "quality", std::to_string(std::lround(100 * (1 - worse))).c_str(), 0);
    }
}

// One output file per object: the constructor opens the encoder and muxer and writes the header,
// Put converts and encodes each frame, Finish drains the encoder and writes the trailer. An object
// destroyed without Finish removes the file it created.
class FfmpegStream final : public Stream {
public:
    explicit FfmpegStream(const StreamSettings& settings) : settings_(settings) {
        try {
            // A throwing constructor runs no destructor, so Close(true) releases what Open
            // allocated and removes a file it created before the error goes on.
            Open();
        } catch (...) {
            Close(true);
            throw;
        }
    }
    // A stream dropped before Finish (an aborted export, an error) leaves no file behind.
    ~FfmpegStream() override { Close(!finished_); }

    void Put(const Frame& f) override {
        // Either the caller's pixels or the padded or reduced copy in prepared_; both have rows
        // encWidth_ pixels of 4 bytes.
        const uint32_t* source = Prepared(f.pixels);
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(source)};
        const int strides[1] = {encWidth_ * 4};
        // The encoder may still hold a reference to the frame's buffers from the last send; this
        // gives a buffer the conversion may overwrite.
        Check(av_frame_make_writable(frame_), "Failed to add Frame. Err: ");
        sws_scale(sws_, planes, strides, 0, encHeight_, frame_->data, frame_->linesize);
        frame_->pts = pts_;
        // AVI counts time in frame times, so each frame is one tick; the other formats count
        // milliseconds, at least 1 per frame. Example: display times 100 and 250 give pts 0, 100
        // and 350.
        const int duration = settings_.format == Format::Avi ? 1 : std::max(f.durationMs, 1);
        // Kept by pts so Send can give each packet its duration when the encoder hands it out,
        // possibly later than its frame.
        durations_[pts_] = duration;
        pts_ += duration;
        Send(frame_);
    }

    void Finish() override {
        // A null frame makes the encoder give out the packets it still holds before the trailer is
        // written.
        Send(nullptr);
        const int e = av_write_trailer(fmt_);
        if (e < 0) throw EVideoError("Unable to write output file. Error " + Hex8(e));
        // Set before Close so neither Close nor the destructor removes the finished file.
        finished_ = true;
        Close(false);
    }

private:
    // Any negative FFmpeg result becomes an EVideoError with the code in hex and FFmpeg's text.
    void Check(int e, const std::string& text) {
        if (e < 0) throw EVideoError(text + Hex8(e) + " (" + AvError(e) + ")");
    }

    void Open() {
        const std::string encoder = EncoderOf(settings_);
        const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
        if (!codec) throw EVideoError("No compressor for " + encoder + " available");
        if (avformat_alloc_output_context2(&fmt_, nullptr, MuxerOf(settings_.format), settings_.path.c_str()) < 0 || !fmt_)
            throw EVideoError("Failed to create AVI video stream");
        enc_ = avcodec_alloc_context3(codec);
        if (!enc_) throw EVideoError("Failed to create AVI video stream");
        const AVPixelFormat pixfmt = PixelFormatFor(codec, settings_);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(pixfmt);
        // Chroma shared by pixel pairs needs even sizes: an odd width or height
        // gains a last column or row repeating the one before it.
        const bool halves = d && (d->log2_chroma_w > 0 || d->log2_chroma_h > 0);
        encWidth_ = settings_.width + (halves && (settings_.width & 1));
        encHeight_ = settings_.height + (halves && (settings_.height & 1));
        enc_->width = encWidth_;
        enc_->height = encHeight_;
        enc_->pix_fmt = pixfmt;
        if (settings_.format == Format::Avi) {
            // AVI ticks are one frame time: frameTimeMs 100 gives a time base of 1/10 s, 10 frames
            // per second and a key frame every 10 frames, about one a second.
            enc_->time_base = AVRational{std::max(settings_.frameTimeMs, 1), 1000};
            enc_->framerate = AVRational{1000, std::max(settings_.frameTimeMs, 1)};
            enc_->gop_size = std::max(1, static_cast<int>(std::lround(1000.0 / std::max(settings_.frameTimeMs, 1))));
        } else {
            enc_->time_base = AVRational{1, 1000};
        }
        // Tells the encoder that YUVJ420P pictures carry full-range levels.
        if (pixfmt == AV_PIX_FMT_YUVJ420P) enc_->color_range = AVCOL_RANGE_JPEG;
        // Muxers such as MP4 want codec headers in the container rather than in the stream.
        if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        SetQuality(enc_, &options, encoder, settings_.quality);
        if (encoder == "libvpx-vp9") av_dict_set(&options, "row-mt", "1", 0);
        if (encoder == "libx264") av_dict_set(&options, "preset", "medium", 0);
        // The caller's options go in last; av_dict_set replaces an existing key, so they override
        // the quality, row-mt and preset set above.
        for (const auto& [name, value] : settings_.options) av_dict_set(&options, name.c_str(), value.c_str(), 0);
        const int opened = avcodec_open2(enc_, codec, &options);
        // Options the encoder did not take are left in the dictionary and are dropped here without
        // error.
        av_dict_free(&options);
        if (opened < 0) throw EVideoError("Failed to create compressed stream: " + AvError(opened));
        stream_ = avformat_new_stream(fmt_, nullptr);
        if (!stream_) throw EVideoError("Failed to create AVI video stream");
        // avformat_write_header may change the stream's time base, which is why Send rescales
        // every packet.
        stream_->time_base = enc_->time_base;
        if (avcodec_parameters_from_context(stream_->codecpar, enc_) < 0)
            throw EVideoError("Failed to set AVI stream format");
        const int e = avio_open(&fmt_->pb, settings_.path.c_str(), AVIO_FLAG_WRITE);
        if (e < 0) throw EVideoError("Failed to create AVI video file. Err: $" + Hex8(e));
        // From here on a failure or an unfinished stream removes the file.
        created_ = true;
        AVDictionary* muxing = nullptr;
        if (settings_.format == Format::Apng)
            av_dict_set(&muxing, "plays", std::to_string(settings_.loopCount < 0 ? 1 : settings_.loopCount).c_str(), 0);
        if (settings_.format == Format::WebP) av_dict_set(&muxing, "loop", std::to_string(settings_.loopCount).c_str(), 0);
        const int header = avformat_write_header(fmt_, &muxing);
        av_dict_free(&muxing);
        if (header < 0) throw EVideoError("Failed to set AVI stream format: " + AvError(header));
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) throw EVideoError("Out of memory");
        frame_->format = pixfmt;
        frame_->width = encWidth_;
        frame_->height = encHeight_;
        // One frame buffer, allocated once and reused by every Put.
        Check(av_frame_get_buffer(frame_, 0), "Failed to add Frame. Err: ");
        // Same size on both sides: only the pixel format changes, the padding having been done in
        // Prepared.
        sws_ = sws_getContext(encWidth_, encHeight_, AV_PIX_FMT_BGRA, encWidth_, encHeight_, pixfmt,
                              SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!sws_) throw EVideoError("Pixelformat not supported");
        // For formats without alpha, and YUVJ420P, the source is full range; the target is full
        // range only for YUVJ420P; brightness 0 and contrast and saturation 1 << 16 (1.0 in 16.16)
        // leave colours as they are.
        if (pixfmt == AV_PIX_FMT_YUVJ420P || !HasAlpha(pixfmt)) {
            // Full-range JPEG levels, limited-range video levels, as players expect.
            const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
            sws_setColorspaceDetails(sws_, coefficients, 1, coefficients, pixfmt == AV_PIX_FMT_YUVJ420P ? 1 : 0,
                                     0, 1 << 16, 1 << 16);
        }
    }

    // The frame as the encoder takes it: reduced to the colours of its bit
    // count (AVI), and padded to even sizes where the pixel format needs them.
    const uint32_t* Prepared(const uint32_t* pixels) {
        const int w = settings_.width, h = settings_.height;
        const bool reduce = settings_.format == Format::Avi && settings_.bitsPerPixel < 24;
        // With no reduction and no padding the caller's pixels go through without a copy.
        if (!reduce && encWidth_ == w && encHeight_ == h) return pixels;
        prepared_.resize(size_t(encWidth_) * size_t(encHeight_));
        for (int y = 0; y < encHeight_; ++y) {
            // Row and column indices are clamped, so padding repeats the last row and column.
            const uint32_t* src = pixels + size_t(std::min(y, h - 1)) * size_t(w);
            uint32_t* dst = prepared_.data() + size_t(y) * size_t(encWidth_);
            for (int x = 0; x < encWidth_; ++x) dst[x] = src[std::min(x, w - 1)];
            if (reduce)
                for (int x = 0; x < encWidth_; ++x) dst[x] = Reduced(dst[x]);
        }
        return prepared_.data();
    }

    // 1 bit: black or white by brightness; 4 bits: the 16 colours of the
    // standard 16-colour palette, nearest; 8 bits: 3 bits of red, 3 of green,
    // 2 of blue (the 3-3-2 palette).
    uint32_t Reduced(uint32_t p) const {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The weights add up to 1000, so 128000 is brightness 128 on 0..255. Example: pure red
        // gives 76245 and becomes black.
        if (settings_.bitsPerPixel == 1) return (r * 299 + g * 587 + b * 114) >= 128000 ? 0xFFFFFFFFu : 0xFF000000u;
        if (settings_.bitsPerPixel == 4) {
            static constexpr uint32_t kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                      0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < 16; ++i) {
                const int dr = r - int(kPalette[i] >> 16), dg = g - int((kPalette[i] >> 8) & 0xFF),
                          db = b - int(kPalette[i] & 0xFF);
                const long distance = long(dr) * dr + long(dg) * dg + long(db) * db;
                // Strictly smaller, so on a tie the earlier palette entry wins.
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            return 0xFF000000u | kPalette[best];
        }
        // Example: red 200 gives level (1400 + 127) / 255 = 5, shown as 5 × 255 / 7 = 182; blue
        // 200 gives level 2, shown as 170. All reductions are opaque.
        const int rr = (r * 7 + 127) / 255, gg = (g * 7 + 127) / 255, bb = (b * 3 + 127) / 255;
        return 0xFF000000u | uint32_t(rr * 255 / 7) << 16 | uint32_t(gg * 255 / 7) << 8 | uint32_t(bb * 255 / 3);
    }

    // Sends one frame, or null to drain, then writes every packet the encoder has ready; EAGAIN
    // means it wants more input and EOF means the drain is done.
    void Send(AVFrame* f) {
        Check(avcodec_send_frame(enc_, f), "Failed to add Frame. Err: ");
        for (;;) {
            const int e = avcodec_receive_packet(enc_, packet_);
            if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return;
            Check(e, "Failed to add Frame. Err: ");
            // A packet whose pts is not in the map keeps the duration the encoder gave it.
            if (const auto it = durations_.find(packet_->pts); it != durations_.end()) packet_->duration = it->second;
            // From the encoder's time base to the stream's, which the muxer may have changed.
            av_packet_rescale_ts(packet_, enc_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            const int written = av_interleaved_write_frame(fmt_, packet_);
            // Unreferenced before the check, so a failed write still leaves the packet empty for
            // the next call.
            av_packet_unref(packet_);
            Check(written, "Failed to add Frame. Err: ");
        }
    }

    // Releases everything; a file that was not finished is removed.
    void Close(bool removeFile) {
        // The file is closed before it may be removed.
        if (fmt_ && fmt_->pb) avio_closep(&fmt_->pb);
        // Only a file this stream opened is removed.
        if (removeFile && created_) std::remove(settings_.path.c_str());
        // Close may run after a partly done Open; each of these releases takes a null handle.
        sws_freeContext(sws_);
        sws_ = nullptr;
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&enc_);
        avformat_free_context(fmt_);
        fmt_ = nullptr;
    }

    StreamSettings settings_;
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* enc_ = nullptr;
    AVStream* stream_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    // The padded sizes the encoder sees; settings_ keeps the caller's.
    int encWidth_ = 0, encHeight_ = 0;
    // The next frame's pts in the encoder's time base.
    int64_t pts_ = 0;
    std::map<int64_t, int> durations_;
    // Reused across frames, so a padded or reduced picture costs no new allocation after the
    // first.
    std::vector<uint32_t> prepared_;
    bool created_ = false, finished_ = false;
};


// English texts of the reading stages; the editor shows its own words by key.
const char* ReadStageText(int key) {
    // Key 143, the decoding failure raised by Next and Picture, falls to the default text.
    switch (key) {
    case 136: return "Cannot open the video file.";
    case 137: return "The file has no video stream.";
    case 138: return "Cannot read the video stream header.";
    case 139: return "Cannot read the size of the video format.";
    case 140: return "Cannot read the video format.";
    case 141: return "Cannot start reading the video stream.";
    case 142: return "No decompressor for this video format.";
    default: return "Cannot decode a video frame.";
    }
}

// The key goes with the error so the editor can show its own words.
[[noreturn]] void FailReading(int key) { throw EVideoReadError(key, ReadStageText(key)); }

// Opens a file, picks its best video stream and decodes it frame by frame: Next moves to the
// following frame and gives its time, Picture converts the frame Next produced, so Picture needs a
// successful Next first.
class FfmpegReader final : public Reader {
public:
    FfmpegReader(const std::string& path, int width) {
        try {
            // As with FfmpegStream, the destructor does not run when the constructor throws, so
            // Close releases the partial state here.
            Open(path, width);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~FfmpegReader() override { Close(); }

    const VideoInfo& Info() const override { return info_; }
    int Width() const override { return outWidth_; }
    int Height() const override { return outHeight_; }

    bool Next(double& seconds) override {
        // Drops the previous frame's data before the decoder fills the frame again.
        av_frame_unref(frame_);
        for (;;) {
            // A decoded frame ready is taken at once; otherwise packets are read and fed until one
            // is.
            const int got = avcodec_receive_frame(dec_, frame_);
            if (got == 0) break;
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) FailReading(143);
            // After the end of the file the decoder has been drained, so EAGAIN then means no
            // frame is left.
            if (ended_) return false;
            const int read = av_read_frame(fmt_, packet_);
            if (read < 0) {
                // The end of the file: what the decoder holds comes out now.
                ended_ = true;
                // A null packet puts the decoder in drain mode; the next receives give out its
                // held frames and then EOF.
                if (avcodec_send_packet(dec_, nullptr) < 0) return false;
                continue;
            }
            // Packets of other streams are read and dropped.
            if (packet_->stream_index == stream_ && avcodec_send_packet(dec_, packet_) < 0) {
                av_packet_unref(packet_);
                FailReading(143);
            }
            av_packet_unref(packet_);
        }
        const int64_t ts = frame_->best_effort_timestamp;
        const AVRational tb = fmt_->streams[stream_]->time_base;
        // Seconds from the stream's start; a frame without a time stamp gets the predicted time.
        // Example: time base 1/90000, ts 93000, start 3000 gives 1.0 s.
        seconds = ts == AV_NOPTS_VALUE ? next_ : double(ts - start_) * av_q2d(tb);
        // The prediction for a frame without a time stamp: one frame period on, or 0.04 s when the
        // rate is unknown.
        next_ = seconds + (info_.frameRate > 0 ? 1.0 / info_.frameRate : 0.04);
        return true;
    }

    void Picture(std::vector<uint32_t>& argb) override {
        // The cached context is reused while the source size and format stay the same, and rebuilt
        // when they change.
        sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format), outWidth_,
                                    outHeight_, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr,
                                    nullptr);
        if (!sws_) FailReading(143);
        argb.resize(size_t(outWidth_) * size_t(outHeight_));
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(argb.data())};
        const int strides[1] = {outWidth_ * 4};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        // Every pixel is made opaque, whatever alpha the conversion left.
        for (uint32_t& p : argb) p |= 0xFF000000u;
    }

private:
    void Open(const std::string& path, int width) {
        if (avformat_open_input(&fmt_, path.c_str(), nullptr, nullptr) < 0) FailReading(136);
        if (avformat_find_stream_info(fmt_, nullptr) < 0) FailReading(138);
        const AVCodec* codec = nullptr;
        const int found = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        // No video stream or any error other than a missing decoder is key 137; a missing decoder
        // is 142.
        if (found == AVERROR_STREAM_NOT_FOUND || (found < 0 && found != AVERROR_DECODER_NOT_FOUND)) FailReading(137);
        if (found == AVERROR_DECODER_NOT_FOUND || !codec) FailReading(142);
        stream_ = found;
        AVStream* st = fmt_->streams[stream_];
        const AVCodecParameters* par = st->codecpar;
        if (par->width <= 0 || par->height <= 0) FailReading(139);
        dec_ = avcodec_alloc_context3(codec);
        if (!dec_ || avcodec_parameters_to_context(dec_, par) < 0) FailReading(140);
        if (avcodec_open2(dec_, codec, nullptr) < 0) FailReading(142);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) FailReading(141);
        info_.width = par->width;
        info_.height = par->height;
        info_.palettised = par->format == AV_PIX_FMT_PAL8;
        // The average frame rate when known, else the stream's base rate; 0 when neither is
        // usable.
        AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        if (std::string(fmt_->iformat->name) == "avi") {
            // The stream header's scale and rate: FFmpeg's time base of the stream.
            const AVRational tb = st->time_base;
            // For AVI the time base is the header's scale over rate, a frame time: 1/25 gives 100
            // / 25 = 4 hundredths; a zero denominator falls back to num / 100.
            info_.delayHundredths =
                tb.den != 0 ? int(std::lround(double(tb.num) * 100.0 / tb.den)) : tb.num / 100;
        } else {
            // 30 fps gives round(3.33) = 3 hundredths; an unknown rate gives 4.
            info_.delayHundredths = info_.frameRate > 0 ? int(std::lround(100.0 / info_.frameRate)) : 4;
        }
        // The container's duration is in AV_TIME_BASE units (microseconds); unknown leaves it as
        // it was.
        if (fmt_->duration > 0) info_.durationSeconds = double(fmt_->duration) / AV_TIME_BASE;
        // The header's count, else an estimate from duration and rate, which is 0 when either is
        // unknown.
        info_.frameCount = st->nb_frames > 0 ? st->nb_frames
                                             : int64_t(std::llround(info_.durationSeconds * info_.frameRate));
        // Subtracted in Next so the first frame's time is close to 0.
        start_ = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        outWidth_ = width > 0 ? width : info_.width;
        // The height keeps the proportions and is at least 1. Example: 1920×1080 at width 640
        // gives 360.
        outHeight_ = std::max(1, int(std::lround(double(info_.height) * outWidth_ / info_.width)));
    }

    void Close() {
        sws_freeContext(sws_);
        sws_ = nullptr;
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&dec_);
        // Also sets fmt_ to null.
        avformat_close_input(&fmt_);
    }

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    SwsContext* sws_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    // Index of the chosen video stream in fmt_.
    int stream_ = -1;
    int64_t start_ = 0;
    double next_ = 0;
    // Set once the file has no more packets and the decoder has been told to drain.
    bool ended_ = false;
    VideoInfo info_;
    int outWidth_ = 0, outHeight_ = 0;
};

class FfmpegBackend final : public Backend {
public:
    // The AVI tag's four bytes, lowest first, give the four-character code shown with each
    // compressor.
    std::vector<CodecEntry> AviCodecs() const override {
        std::vector<CodecEntry> list;
        const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
        if (!avi) return list;
        for (const Candidate& c : kAviCandidates) {
            const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
            // avformat_query_codec returns 1 only when the muxer can store that codec.
            if (!codec || avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1) continue;
            const unsigned tag = av_codec_get_tag(avi->codec_tag, codec->id);
            if (tag == 0) continue;
            std::string fourcc;
            for (int i = 0; i < 4; ++i) fourcc += char((tag >> (8 * i)) & 0xFF);
            list.push_back({fourcc, c.shortName, c.encoder});
        }
        return list;
    }

    bool HasEncoder(const std::string& encoder) const override {
        return avcodec_find_encoder_by_name(encoder.c_str()) != nullptr;
    }

    // Lists an encoder's own encoding options with their defaults; an integer option with a unit
    // becomes a choice among that unit's constants, and types other than the handled ones are
    // skipped.
    std::vector<EncoderOption> EncoderOptions(const std::string& encoder) const override {
        std::vector<EncoderOption> list;
        const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
        if (!codec || !codec->priv_class) return list;
        const AVClass* cls = codec->priv_class;
        // av_opt_next over the address of the class walks the encoder's private option table.
        for (const AVOption* o = nullptr; (o = av_opt_next(&cls, o));) {
            if (o->type == AV_OPT_TYPE_CONST || !(o->flags & AV_OPT_FLAG_ENCODING_PARAM)) continue;
            EncoderOption option;
            option.name = o->name;
            option.help = o->help ? o->help : "";
            option.minimum = o->min;
            option.maximum = o->max;
            switch (o->type) {
            case AV_OPT_TYPE_INT:
            case AV_OPT_TYPE_INT64:
            case AV_OPT_TYPE_UINT64:
                option.kind = o->unit ? EncoderOption::Kind::Choice : EncoderOption::Kind::Integer;
                option.value = std::to_string(o->default_val.i64);
                break;
            case AV_OPT_TYPE_BOOL:
                option.kind = EncoderOption::Kind::Flag;
                option.value = std::to_string(o->default_val.i64);
                break;
            case AV_OPT_TYPE_FLOAT:
            case AV_OPT_TYPE_DOUBLE:
                option.kind = EncoderOption::Kind::Number;
                option.value = std::to_string(o->default_val.dbl);
                break;
            case AV_OPT_TYPE_STRING:
                option.kind = EncoderOption::Kind::Text;
                option.value = o->default_val.str ? o->default_val.str : "";
                break;
            default: continue;
            }
            // The value shown becomes the name of the constant equal to the default; a unit with
            // no constants leaves a plain integer.
            if (option.kind == EncoderOption::Kind::Choice) {
                for (const AVOption* c = nullptr; (c = av_opt_next(&cls, c));)
                    if (c->type == AV_OPT_TYPE_CONST && c->unit && std::string(c->unit) == o->unit) {
                        option.choices.push_back(c->name);
                        if (c->default_val.i64 == o->default_val.i64) option.value = c->name;
                    }
                if (option.choices.empty()) option.kind = EncoderOption::Kind::Integer;
            }
            list.push_back(std::move(option));
        }
        return list;
    }

    std::unique_ptr<Stream> Open(const StreamSettings& settings) const override { return std::make_unique<FfmpegStream>(settings); }

    std::unique_ptr<Reader> OpenReader(const std::string& path, int width) const override {
        return std::make_unique<FfmpegReader>(path, width);
    }

    // Every demuxer's comma-separated extension list, split and merged without duplicates in
    // first-seen order. Example: "mov,mp4,m4a" adds three entries.
    std::vector<std::string> ReadableExtensions() const override {
        std::vector<std::string> list;
        void* state = nullptr;
        while (const AVInputFormat* f = av_demuxer_iterate(&state)) {
            if (!f->extensions) continue;
            std::string all = f->extensions;
            // Going up to the size keeps the piece after the last comma; a missing comma is
            // clamped to the end of the text.
            for (size_t at = 0; at <= all.size();) {
                const size_t comma = std::min(all.find(',', at), all.size());
                const std::string ext = all.substr(at, comma - at);
                if (!ext.empty() && std::find(list.begin(), list.end(), ext) == list.end()) list.push_back(ext);
                at = comma + 1;
            }
        }
        return list;
    }
};

} // namespace

} // namespace korbelt::video

// The name the loader resolves; C linkage keeps it unmangled. Each call sets the log level again
// (debug when KORBELT_VIDEO_LOG is set, with any value, else quiet) and returns the one static
// backend.
extern "C" korbelt::video::Backend* KorbeltVideoBackend() {
    av_log_set_level(std::getenv("KORBELT_VIDEO_LOG") ? AV_LOG_DEBUG : AV_LOG_QUIET);
    static korbelt::video::FfmpegBackend backend;
    return &backend;
}
