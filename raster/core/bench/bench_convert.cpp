// Pixel-type conversion of a 4096 x 4096 RGB24 image (a gradient with
// noise) on the heap and in the tile cache: to CMYK32, to GRAY8 and to
// 8-bit palettes (the built-in 236 colours and a 256-colour palette of the
// caller's) by every conversion kind, in megapixels per second. Beside them,
// where the library has one: pixman's composite into grey and indexed
// formats (a 15-bit colour table), libvips' ICC transform to CMYK, its
// weighted band sum to grey and its palette quantisation with and without
// Floyd-Steinberg (libimagequant inside a PNG written uncompressed), all on
// one thread. Rates are per second of the process's processor time, so that
// a loaded machine does not count its other work.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "raster/core/imgcache.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"

#ifdef HALVO_BENCH_VIPS
#include <vips/vips.h>
#endif

namespace {

enum { SIDE = 4096 };

// The source pixels, blue, green, red, in rows of SIDE pixels: smooth
// ramps across and up with a little noise, so that dithering has work.
const std::vector<uint8_t>& SourcePixels() {
    static std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(static_cast<size_t>(SIDE) * SIDE * 3);
        std::mt19937 random(5);
        for (int y = 0; y < SIDE; ++y) {
            for (int x = 0; x < SIDE; ++x) {
                uint8_t* q = &p[(static_cast<size_t>(y) * SIDE + x) * 3];
                int noise = static_cast<int>(random() % 17) - 8;
                int v[3] = {x * 255 / (SIDE - 1), y * 255 / (SIDE - 1), ((x + y) / 32) % 256};
                for (int c = 0; c < 3; ++c) {
                    int w = v[c] + noise;
                    q[c] = static_cast<uint8_t>(w < 0 ? 0 : w > 255 ? 255 : w);
                }
            }
        }
        return p;
    }();
    return pixels;
}

void StartEngine() {
    // Every image of storage kind 1 in the cache, with room for all tiles.
    IMGEngineSettings s = IMGDefaultEngineSettings();
    s.cacheSizeLimit = 4;
    s.pageBlocks = 16;
    s.pageMaximum = 512;
    s.compress = 0;
    IMGInitialize(&s);
}

bool WriteSource(IMGImage* image) {
    const std::vector<uint8_t>& pixels = SourcePixels();
    IMGTileIter it;
    for (IMGTile* t = IMGTileIterBegin(&it, image, &image->bounds, IMGLockTileWrite); t;
         t = IMGTileIterNext(&it)) {
        for (int32_t y = t->rect.bottom; y <= t->rect.top; ++y) {
            memcpy(t->data + static_cast<size_t>(y - t->rect.bottom) * t->rowBytes,
                   &pixels[(static_cast<size_t>(y) * SIDE + t->rect.left) * 3],
                   static_cast<size_t>(t->rect.right - t->rect.left + 1) * 3);
        }
    }
    return IMGTileIterEnd(&it) != 0;
}

void Count(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(SIDE) * SIDE / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// A palette of the caller's: 256 colours spread over the cube.
IMGPalette* OwnPalette() {
    IMGPalette* p = IMGCreatePalette(IMG_PALETTE_KIND_CUSTOM, 256);
    std::mt19937 random(3);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p->entries[i][c] = static_cast<uint8_t>(random());
    return p;
}

enum Target { TO_CMYK, TO_GRAY, TO_236, TO_OWN };
const char* const kTargetNames[] = {"CMYK32", "GRAY8", "PALETTE236", "PALETTE256own"};

// Args: target, conversion kind, storage.
void BM_Convert(benchmark::State& state) {
    Target target = static_cast<Target>(state.range(0));
    int32_t kind = static_cast<int32_t>(state.range(1));
    int32_t storage = static_cast<int32_t>(state.range(2));
    StartEngine();
    IMGImage* source = IMGCreateImage(IMG_TYPE_RGB24, SIDE, SIDE, 0, 0, storage, nullptr, nullptr);
    IMGPalette* own = target == TO_OWN ? OwnPalette() : nullptr;
    IMGImage* dest =
        target == TO_CMYK   ? IMGCreateImage(IMG_TYPE_CMYK32, SIDE, SIDE, 0, 0, storage, nullptr, nullptr)
        : target == TO_GRAY ? IMGCreateImage(IMG_TYPE_GRAY8, SIDE, SIDE, 0, 0, storage, nullptr, nullptr)
        : target == TO_236  ? IMGCreateImage(IMG_TYPE_PALETTE236, SIDE, SIDE, 0, 0, storage, nullptr, nullptr)
                            : IMGCreatePalettedImage(own, SIDE, SIDE, 8, 1, 0, 0, storage, nullptr, nullptr);
    IMGOpContext* context = IMGCreateOpContext();
    if (!source || !dest || !context || !WriteSource(source)) {
        state.SkipWithError("images not made");
    } else {
        context->conversionKind = kind;
        for (auto _ : state) {
            if (!IMGConvertImage(context, dest, 0, 0, source, 0, 0, SIDE, SIDE)) {
                state.SkipWithError("conversion failed");
                break;
            }
        }
        Count(state);
    }
    state.SetLabel(std::string("ours ") + kTargetNames[target] + " kind " + std::to_string(kind) +
                   (storage == IMG_STORAGE_CACHE ? " cache" : " heap"));
    IMGDestroyOpContext(context);
    IMGDestroyImage(dest);
    IMGDestroyImage(source);
    IMGDestroyPalette(own);
    IMGShutdown();
}

void Conversions(benchmark::internal::Benchmark* b) {
    for (int storage : {IMG_STORAGE_HEAP, IMG_STORAGE_CACHE}) {
        b->Args({TO_CMYK, 1, storage});
        b->Args({TO_GRAY, 1, storage});
        for (int kind = 1; kind <= 6; ++kind) b->Args({TO_236, kind, storage});
        for (int kind = 1; kind <= 6; ++kind) b->Args({TO_OWN, kind, storage});
    }
}
BENCHMARK(BM_Convert)->Apply(Conversions)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// pixman: r8g8b8 into g8 and c8 through an indexed table of 32,768 15-bit
// colours (grey, or the nearest of the 236 colours).
void BM_Pixman(benchmark::State& state) {
    bool grey = state.range(0) == 0;
    std::vector<uint8_t>& pixels = const_cast<std::vector<uint8_t>&>(SourcePixels());
    std::vector<uint8_t> out(static_cast<size_t>(SIDE) * SIDE);
    static pixman_indexed_t indexed;
    IMGImage* uniformImage =
        IMGCreateImage(IMG_TYPE_PALETTE236, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr);
    IMGPalette* uniform = uniformImage->palette;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = i < uniform->count ? uniform->entries[i] : uniform->entries[0];
        indexed.rgba[i] = grey ? 0xFF000000u | i * 0x010101u : 0xFF000000u | e[2] << 16 | e[1] << 8 | e[0];
    }
    for (int c = 0; c < 32768; ++c) {
        int r = (c >> 10 & 31) * 255 / 31, g = (c >> 5 & 31) * 255 / 31, b = (c & 31) * 255 / 31;
        indexed.ent[c] = grey ? static_cast<pixman_index_type>((b + 6 * g + 3 * r) / 10)
                              : IMGPaletteIndexOf(uniform, r, g, b);
    }
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r8g8b8, SIDE, SIDE,
                                                   reinterpret_cast<uint32_t*>(pixels.data()), SIDE * 3);
    pixman_image_t* dst = pixman_image_create_bits(grey ? PIXMAN_g8 : PIXMAN_c8, SIDE, SIDE,
                                                   reinterpret_cast<uint32_t*>(out.data()), SIDE);
    pixman_image_set_indexed(dst, &indexed);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, SIDE, SIDE);
        benchmark::DoNotOptimize(out.data());
    }
    Count(state);
    state.SetLabel(grey ? "pixman GRAY8 (g8, 15-bit table)" : "pixman PALETTE236 nearest (c8, 15-bit table)");
    pixman_image_unref(src);
    pixman_image_unref(dst);
    IMGDestroyImage(uniformImage);
}
BENCHMARK(BM_Pixman)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

#ifdef HALVO_BENCH_VIPS
bool StartVips() {
    static bool started = [] {
        if (VIPS_INIT("bench_convert")) return false;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

// libvips on one thread: 0 ICC transform to its built-in CMYK profile, 1
// weighted band sum to grey, 2 and 3 a 256-colour palette written as an
// uncompressed PNG without and with Floyd-Steinberg dithering.
void BM_Vips(benchmark::State& state) {
    int what = static_cast<int>(state.range(0));
    if (!StartVips()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const std::vector<uint8_t>& pixels = SourcePixels();
    VipsImage* in =
        vips_image_new_from_memory(pixels.data(), pixels.size(), SIDE, SIDE, 3, VIPS_FORMAT_UCHAR);
    in->Type = VIPS_INTERPRETATION_sRGB;
    double weights[3] = {0.3, 0.6, 0.1};
    VipsImage* matrix = vips_image_new_matrix_from_array(3, 1, weights, 3);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        int failed = 0;
        if (what == 0) {
            failed = vips_icc_transform(in, &out, "cmyk", "input_profile", "srgb", nullptr);
        } else if (what == 1) {
            VipsImage* sum = nullptr;
            failed = vips_recomb(in, &sum, matrix, nullptr) || vips_cast_uchar(sum, &out, nullptr);
            if (sum) g_object_unref(sum);
        }
        if (what <= 1) {
            size_t size = 0;
            void* memory = failed ? nullptr : vips_image_write_to_memory(out, &size);
            if (!memory) failed = 1;
            g_free(memory);
        } else {
            void* buffer = nullptr;
            size_t length = 0;
            failed = vips_pngsave_buffer(in, &buffer, &length, "palette", TRUE, "dither",
                                         what == 3 ? 1.0 : 0.0, "compression", 0, "filter",
                                         VIPS_FOREIGN_PNG_FILTER_NONE, "bitdepth", 8, nullptr);
            g_free(buffer);
        }
        if (out) g_object_unref(out);
        if (failed) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            break;
        }
    }
    Count(state);
    const char* labels[] = {"libvips CMYK32 (ICC, lcms)", "libvips GRAY8 (recomb)",
                            "libvips palette 256 nearest (libimagequant, PNG stored)",
                            "libvips palette 256 Floyd-Steinberg (libimagequant, PNG stored)"};
    state.SetLabel(labels[what]);
    g_object_unref(matrix);
    g_object_unref(in);
}
BENCHMARK(BM_Vips)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

}  // namespace

BENCHMARK_MAIN();
