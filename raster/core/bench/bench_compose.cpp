// The compositing entry on 4-megapixel cached images: RGB24 in modes 0, 9
// and 28, plain, at opacity 128 and through a fragmenting selection mask;
// converted merges; scaled copies 2x down and 3x up beside the general
// scaled compose, and the nearest 2x reduction of 64 megapixels; the
// whole-image cache-to-cache copy; and pixman's composite and scales on the
// same sizes. The tile code keeps no
// count of its locks, so this program counts the cache's tile locks
// through a link-time wrap of IMGTileCache::LockTile (see the CMake entry)
// and reports them per destination megapixel.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <random>
#include <vector>

#include "raster/core/imgcache.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgregionimage.h"

// Every lock of a cache tile goes through the cache's LockTile; the linker
// sends the calls here first.
namespace {
std::atomic<uint64_t> tileLocks{0};
}
extern "C" IMGCacheTile* __real__ZN12IMGTileCache8LockTileEP12IMGCacheTilei(IMGTileCache* cache,
                                                                            IMGCacheTile* entry,
                                                                            int32_t kind);
extern "C" IMGCacheTile* __wrap__ZN12IMGTileCache8LockTileEP12IMGCacheTilei(IMGTileCache* cache,
                                                                            IMGCacheTile* entry,
                                                                            int32_t kind) {
    tileLocks.fetch_add(1, std::memory_order_relaxed);
    return __real__ZN12IMGTileCache8LockTileEP12IMGCacheTilei(cache, entry, kind);
}

namespace {

enum { SIDE = 2048, LARGE = 8192 };  // 4 and 64 megapixels

// Every image of storage kind 1 in the cache; by default 2,048 blocks of
// 64 KB (no swapping), else `blocks` blocks with the disk store's
// compression as given.
void StartEngine(uint32_t blocks = 0, int32_t compress = 0) {
    IMGEngineSettings s = IMGDefaultEngineSettings();
    s.cacheSizeLimit = 4;
    s.pageBlocks = blocks ? 1 : 16;
    s.pageMaximum = blocks ? blocks : 128;
    s.compress = compress;
    IMGInitialize(&s);
}

IMGPalette* ColourPalette() {
    static IMGPalette palette;
    palette.count = 256;
    for (int i = 0; i < 256; ++i) {
        palette.entries[i][0] = static_cast<uint8_t>(i);
        palette.entries[i][1] = static_cast<uint8_t>(255 - i);
        palette.entries[i][2] = static_cast<uint8_t>(i * 7);
    }
    return &palette;
}

// An image of random pixels, or with `smooth` of gentle slopes with a
// little noise (as photographs predict), cached unless told.
IMGImage* RandomImage(int32_t type, int32_t width, int32_t height, uint32_t seed, bool smooth = false,
                      int32_t storage = IMG_STORAGE_CACHE) {
    IMGImage* image =
        type == IMG_TYPE_PALETTE
            ? IMGCreatePalettedImage(ColourPalette(), width, height, 8, 1, 0, 0, storage, nullptr, nullptr)
            : IMGCreateImage(type, width, height, 0, 0, storage, nullptr, nullptr);
    if (!image) return nullptr;
    std::mt19937 random(seed);
    IMGTileIter it;
    for (IMGTile* t = IMGTileIterBegin(&it, image, &image->bounds, IMGLockTileWrite); t;
         t = IMGTileIterNext(&it)) {
        size_t bytes = static_cast<size_t>(t->rowBytes) * (t->rect.top - t->rect.bottom + 1);
        for (size_t i = 0; i < bytes; ++i) {
            size_t x = t->rect.left * 4 + i % t->rowBytes, y = t->rect.bottom + i / t->rowBytes;
            t->data[i] = static_cast<uint8_t>(smooth ? x / 24 + y / 8 + random() % 5 : random());
        }
    }
    IMGTileIterEnd(&it);
    return image;
}

// A selection mask that cuts every row into runs of 16 pixels, in and out
// in turn, the pattern moving every 16 rows.
IMGMask* FragmentingMask(int32_t width, int32_t height) {
    IMGImage* bits =
        IMGCreateImage(IMG_TYPE_BITMAP1, width, height, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr);
    IMGTile* t = &bits->tileRows[0][0];
    IMGLockTileWrite(t);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = t->data + static_cast<size_t>(y) * t->rowBytes;
        for (int32_t x = 0; x < width; x += 8) row[x / 8] = ((x / 16 + y / 16) % 2) ? 0xFF : 0x00;
    }
    IMGUnlockTile(t);
    IMGMask* mask = IMGCreateMask(width, height);
    IMGRegionFromImage(mask, bits, nullptr);
    IMGDestroyImage(bits);
    return mask;
}

struct Run {
    IMGImage* dst;
    IMGImage* src;
    IMGOpContext* context;
};

// Times one compose of the whole destination a step; the destination keeps
// what the last step left (the kernels' cost does not depend on it).
void Compose(benchmark::State& state, const std::function<int32_t(const Run&)>& call, int32_t dstType,
             int32_t srcType, int32_t dstSide, int32_t srcSide, int32_t opacity, int32_t resampling,
             bool masked, bool fullMask = false, int32_t storage = IMG_STORAGE_CACHE, uint32_t blocks = 0) {
    StartEngine(blocks);
    Run run = {RandomImage(dstType, dstSide, dstSide, 1, false, storage),
               RandomImage(srcType, srcSide, srcSide, 2, false, storage), IMGCreateOpContext()};
    IMGSetOpacity(run.context, opacity);
    run.context->resamplingKind = resampling;
    if (masked) IMGAttachMask(run.dst, FragmentingMask(dstSide, dstSide));
    if (fullMask) {
        IMGMask* all = IMGCreateMask(dstSide, dstSide);
        IMGCreateMaskRegion(all);
        IMGAttachMask(run.dst, all);
    }
    call(run);  // the first touch of every tile outside the timing
    tileLocks = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (!call(run)) state.SkipWithError("the compose failed");
        ++steps;
    }
    double mp = static_cast<double>(dstSide) * dstSide / 1e6;
    state.counters["MP/s"] = benchmark::Counter(mp, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["locks/MP"] = steps ? static_cast<double>(tileLocks.load()) / steps / mp : 0;
    IMGDestroyOpContext(run.context);
    IMGDestroyImage(run.dst);
    IMGDestroyImage(run.src);
    IMGShutdown();
}

// The whole destination from the source one pixel up and to the right, so
// that no tile lines up with another.
int32_t Shifted(const Run& r, int32_t mode) {
    return IMGCompose(r.context, r.dst, 0, 0, SIDE - 1, SIDE - 1, nullptr, r.src, 1, 1, SIDE - 1, SIDE - 1,
                      nullptr, static_cast<uint32_t>(mode));
}

void BM_ComposeRGB24(benchmark::State& state) {
    int32_t mode = static_cast<int32_t>(state.range(0));
    int32_t opacity = static_cast<int32_t>(state.range(1));
    bool masked = state.range(2) != 0;
    Compose(
        state, [mode](const Run& r) { return Shifted(r, mode); }, IMG_TYPE_RGB24, IMG_TYPE_RGB24, SIDE, SIDE,
        opacity, 1, masked);
}
BENCHMARK(BM_ComposeRGB24)
    ->ArgNames({"mode", "opacity", "mask"})
    ->Args({0, 255, 0})
    ->Args({0, 128, 0})
    ->Args({0, 255, 1})
    ->Args({9, 255, 0})
    ->Args({9, 128, 0})
    ->Args({9, 255, 1})
    ->Args({28, 255, 0})
    ->Args({28, 128, 0})
    ->Args({28, 255, 1})
    ->Unit(benchmark::kMillisecond);

// CMYK32, 4 bytes a pixel as x8r8g8b8: cached images shifted as above, heap
// images (one tile each) shifted alike, and cached images with the tiles
// lined up (the area at the same place in both; the whole but the last row
// and column, so that mode 0 copies and shares no tile).
void BM_ComposeCMYK32(benchmark::State& state) {
    int32_t mode = static_cast<int32_t>(state.range(0));
    int32_t opacity = static_cast<int32_t>(state.range(1));
    int32_t images = static_cast<int32_t>(state.range(2));
    static const char* const labels[] = {"cache, off the grid", "heap", "cache, on the grid"};
    state.SetLabel(labels[images]);
    Compose(
        state,
        [mode, images](const Run& r) {
            if (images != 2) return Shifted(r, mode);
            return IMGCompose(r.context, r.dst, 0, 0, SIDE - 1, SIDE - 1, nullptr, r.src, 0, 0, SIDE - 1,
                              SIDE - 1, nullptr, static_cast<uint32_t>(mode));
        },
        IMG_TYPE_CMYK32, IMG_TYPE_CMYK32, SIDE, SIDE, opacity, 1, false, false,
        images == 1 ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE);
}
BENCHMARK(BM_ComposeCMYK32)
    ->ArgNames({"mode", "opacity", "images"})
    ->ArgsProduct({{0}, {255, 128}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// memcpy of the bytes of one 4-megapixel image of 3 and of 4 bytes a pixel,
// in one call: the bound of a plain copy, in megapixels a second.
void BM_Memcpy(benchmark::State& state) {
    size_t bytes = static_cast<size_t>(SIDE) * SIDE * state.range(0);
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 3 ? "RGB24 bytes" : "CMYK32 bytes");
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(SIDE) * SIDE / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Memcpy)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The working set four times the memory store: the compose copy (RGB24,
// shifted as above) and the RGB24 to CMYK32 conversion with the default
// settings (compression on) and with compression off, beside the same in
// memory (storage 0), on random and on smooth pixels. The blocks are a
// quarter of the tiles of both images.
uint32_t TilesOf(int32_t type) {
    IMGTileGeometry g = IMGTileGeometryOf(type);
    return static_cast<uint32_t>(((SIDE + g.width - 1) / g.width) * ((SIDE + g.height - 1) / g.height));
}

void BM_Swapped(benchmark::State& state) {
    bool convert = state.range(0) != 0;
    int32_t store = static_cast<int32_t>(state.range(1));  // 0 memory, 1 compressed, 2 raw
    bool smooth = state.range(2) != 0;
    int32_t dstType = convert ? IMG_TYPE_CMYK32 : IMG_TYPE_RGB24;
    uint32_t tiles = TilesOf(IMG_TYPE_RGB24) + TilesOf(dstType);
    StartEngine(store ? tiles / 4 : 2048, store == 1);
    IMGImage* src = RandomImage(IMG_TYPE_RGB24, SIDE, SIDE, 2, smooth);
    IMGImage* dst = RandomImage(dstType, SIDE, SIDE, 1, smooth);
    IMGOpContext* context = IMGCreateOpContext();
    auto call = [&]() {
        if (convert) return IMGConvertImage(context, dst, 0, 0, src, 0, 0, SIDE, SIDE);
        return IMGCompose(context, dst, 0, 0, SIDE - 1, SIDE - 1, nullptr, src, 1, 1, SIDE - 1, SIDE - 1,
                          nullptr, IMG_MODE_COPY);
    };
    if (!src || !dst || !context || !call()) state.SkipWithError("the images or the first pass failed");
    for (auto _ : state)
        if (!call()) state.SkipWithError("the pass failed");
    static const char* const stores[] = {"in memory", "4x the memory store, compressed",
                                         "4x the memory store, raw"};
    state.SetLabel(std::string(convert ? "RGB24 to CMYK32" : "compose copy") + ", " + stores[store] +
                   (smooth ? ", smooth" : ", noise"));
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(SIDE) * SIDE / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    IMGDestroyOpContext(context);
    IMGDestroyImage(dst);
    IMGDestroyImage(src);
    IMGShutdown();
}
BENCHMARK(BM_Swapped)
    ->ArgNames({"convert", "store", "smooth"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Mode 0 between types: through the working type of the plan.
void BM_ComposeConverted(benchmark::State& state) {
    static const int32_t pairs[][2] = {{IMG_TYPE_RGB24, IMG_TYPE_GRAY8},
                                       {IMG_TYPE_PALETTE, IMG_TYPE_RGB24},
                                       {IMG_TYPE_RGB24, IMG_TYPE_BITMAP1}};
    static const char* const names[] = {"RGB24 onto GRAY8", "PALETTE onto RGB24", "RGB24 onto BITMAP1"};
    const int32_t* p = pairs[state.range(0)];
    state.SetLabel(names[state.range(0)]);
    Compose(
        state, [](const Run& r) { return Shifted(r, IMG_MODE_COPY); }, p[1], p[0], SIDE, SIDE, 255, 1, false);
}
BENCHMARK(BM_ComposeConverted)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Scaled: 2x down (4 MP onto 1 MP) and 3x up (683 x 683 onto 4 MP), by the
// scaled copy and by the general scaled compose (an all-in selection mask
// on the destination takes the copy's road away), nearest pixel and
// averaging.
void BM_Scaled(benchmark::State& state) {
    bool up = state.range(0) != 0;
    int32_t kind = static_cast<int32_t>(state.range(1));
    bool general = state.range(2) != 0;
    int32_t dstSide = up ? SIDE : SIDE / 2, srcSide = up ? (SIDE + 2) / 3 : SIDE;
    state.SetLabel(std::string(up ? "3x up" : "2x down") + (general ? ", general compose" : ", scaled copy"));
    Compose(
        state,
        [dstSide, srcSide](const Run& r) {
            return IMGCompose(r.context, r.dst, 0, 0, dstSide, dstSide, nullptr, r.src, 0, 0, srcSide,
                              srcSide, nullptr, IMG_MODE_COPY);
        },
        IMG_TYPE_RGB24, IMG_TYPE_RGB24, dstSide, srcSide, 255, kind, false, general);
}
BENCHMARK(BM_Scaled)
    ->ArgNames({"up", "kind", "general"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The scaled copy 2x down by the nearest pixel from 64 megapixels (8,192
// square onto 4,096 square), both images held in the memory store (a
// block for every tile, no swapping); BM_PixmanScaleLarge is its peer.
void BM_ScaledLarge(benchmark::State& state) {
    IMGTileGeometry g = IMGTileGeometryOf(IMG_TYPE_RGB24);
    auto tiles = [&g](int32_t side) {
        return uint32_t(((side + g.width - 1) / g.width) * ((side + g.height - 1) / g.height));
    };
    state.SetLabel("2x down from 64 MP, nearest, scaled copy");
    Compose(
        state,
        [](const Run& r) {
            return IMGCompose(r.context, r.dst, 0, 0, LARGE / 2, LARGE / 2, nullptr, r.src, 0, 0, LARGE,
                              LARGE, nullptr, IMG_MODE_COPY);
        },
        IMG_TYPE_RGB24, IMG_TYPE_RGB24, LARGE / 2, LARGE, 255, 1, false, false, IMG_STORAGE_CACHE,
        tiles(LARGE) + tiles(LARGE / 2) + 16);
}
BENCHMARK(BM_ScaledLarge)->Unit(benchmark::kMillisecond);

// The whole of one cached image onto another of the same size: tile shares.
void BM_CacheToCacheCopy(benchmark::State& state) {
    Compose(
        state,
        [](const Run& r) {
            return IMGCompose(r.context, r.dst, 0, 0, SIDE, SIDE, nullptr, r.src, 0, 0, SIDE, SIDE, nullptr,
                              IMG_MODE_COPY);
        },
        IMG_TYPE_RGB24, IMG_TYPE_RGB24, SIDE, SIDE, 255, 1, false);
}
BENCHMARK(BM_CacheToCacheCopy)->Unit(benchmark::kMillisecond);

// pixman on the same sizes: composite of r8g8b8 (the same bytes as RGB24)
// and of x8r8g8b8, and the bilinear scale.
pixman_image_t* PixmanImage(pixman_format_code_t format, int32_t side, uint32_t seed) {
    int bpp = PIXMAN_FORMAT_BPP(format) / 8;
    int stride = (side * bpp + 3) & ~3;
    pixman_image_t* image = pixman_image_create_bits(format, side, side, nullptr, stride);
    uint8_t* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(image));
    std::mt19937 random(seed);
    for (size_t i = 0; i < static_cast<size_t>(stride) * side; ++i) bits[i] = static_cast<uint8_t>(random());
    return image;
}

void BM_PixmanComposite(benchmark::State& state) {
    static const pixman_op_t ops[] = {PIXMAN_OP_SRC, PIXMAN_OP_OVER, PIXMAN_OP_MULTIPLY, PIXMAN_OP_SCREEN};
    static const char* const names[] = {"SRC (mode 0)", "OVER, solid mask 128 (mode 0, opacity 128)",
                                        "MULTIPLY (mode 9)", "SCREEN (mode 28)"};
    pixman_op_t op = ops[state.range(0)];
    pixman_format_code_t format = state.range(1) ? PIXMAN_x8r8g8b8 : PIXMAN_r8g8b8;
    state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) ? ", x8r8g8b8" : ", r8g8b8"));
    pixman_image_t* dst = PixmanImage(format, SIDE, 1);
    pixman_image_t* src = PixmanImage(format, SIDE, 2);
    pixman_color_t half = {0, 0, 0, 0x8080};
    pixman_image_t* mask = op == PIXMAN_OP_OVER ? pixman_image_create_solid_fill(&half) : nullptr;
    for (auto _ : state) pixman_image_composite32(op, src, mask, dst, 1, 1, 0, 0, 0, 0, SIDE - 1, SIDE - 1);
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(SIDE) * SIDE / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanComposite)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// Nearest and bilinear scaling, on r8g8b8 (the same bytes as RGB24) and on
// x8r8g8b8, where pixman has its fast scaling paths.
void BM_PixmanScale(benchmark::State& state) {
    bool up = state.range(0) != 0;
    bool bilinear = state.range(1) != 0;
    pixman_format_code_t format = state.range(2) ? PIXMAN_x8r8g8b8 : PIXMAN_r8g8b8;
    int32_t dstSide = up ? SIDE : SIDE / 2, srcSide = up ? (SIDE + 2) / 3 : SIDE;
    state.SetLabel(std::string(up ? "3x up" : "2x down") + (bilinear ? ", bilinear" : ", nearest") +
                   (state.range(2) ? ", x8r8g8b8" : ", r8g8b8"));
    pixman_image_t* dst = PixmanImage(format, dstSide, 1);
    pixman_image_t* src = PixmanImage(format, srcSide, 2);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(srcSide) / dstSide),
                                pixman_double_to_fixed(static_cast<double>(srcSide) / dstSide));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dstSide, dstSide);
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(dstSide) * dstSide / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanScale)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The nearest 2x reduction from 64 megapixels, r8g8b8 and x8r8g8b8: the
// peer of BM_ScaledLarge.
void BM_PixmanScaleLarge(benchmark::State& state) {
    pixman_format_code_t format = state.range(0) ? PIXMAN_x8r8g8b8 : PIXMAN_r8g8b8;
    state.SetLabel(std::string("2x down from 64 MP, nearest") + (state.range(0) ? ", x8r8g8b8" : ", r8g8b8"));
    pixman_image_t* dst = PixmanImage(format, LARGE / 2, 1);
    pixman_image_t* src = PixmanImage(format, LARGE, 2);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, LARGE / 2, LARGE / 2);
    state.counters["MP/s"] = benchmark::Counter(double(LARGE / 2) * (LARGE / 2) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanScaleLarge)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// What the nearest scaled copy cannot pass: the same pixel moves of RGB24
// between two flat images (no tiles, no locks), each output pixel one
// four-byte move of its source pixel, rows repeated by memcpy; and filling
// the destination's bytes alone (memset).
void BM_ScaledCeiling(benchmark::State& state) {
    bool up = state.range(0) != 0;
    bool fill = state.range(1) != 0;
    int32_t dstSide = up ? SIDE : SIDE / 2, srcSide = up ? (SIDE + 2) / 3 : SIDE;
    state.SetLabel(std::string(up ? "3x up" : "2x down") +
                   (fill ? ", memset of the destination" : ", flat RGB24"));
    const size_t dstRow = size_t(dstSide) * 3, srcRow = size_t(srcSide) * 3;
    std::vector<uint8_t> src(srcRow * srcSide + 4), dst(dstRow * dstSide + 4);
    std::mt19937 random(3);
    for (auto& b : src) b = static_cast<uint8_t>(random());
    std::vector<int32_t> columns(dstSide), rows(dstSide);
    for (int32_t i = 0; i < dstSide; ++i) {
        columns[i] = int32_t((int64_t(i + 1) * srcSide + dstSide - 1) / dstSide - 1) * 3;
        rows[i] = int32_t((int64_t(i + 1) * srcSide + dstSide - 1) / dstSide - 1);
    }
    for (auto _ : state) {
        if (fill) {
            memset(dst.data(), 7, dstRow * dstSide);
        } else {
            for (int32_t y = 0; y < dstSide; ++y) {
                uint8_t* out = dst.data() + size_t(y) * dstRow;
                if (y && rows[y] == rows[y - 1]) {
                    memcpy(out, out - dstRow, dstRow);
                    continue;
                }
                const uint8_t* in = src.data() + size_t(rows[y]) * srcRow;
                for (int32_t i = 0; i < dstSide; ++i) memcpy(out + size_t(i) * 3, in + columns[i], 4);
            }
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(dstSide) * dstSide / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScaledCeiling)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
