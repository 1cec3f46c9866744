// The RGB24 and CMYK32 fill kernels side by side with pixman in one run: every
// mode plain and with opacity 128, on 1,024-pixel spans (64 rows a step, in
// the second-level cache) and on 4-megapixel images (2,048 rows of 2,048
// pixels, out of cache), one call per row, in megapixels per second, each of
// ours twice: with its wide (SSE2) paths and without them ("before"). Beside
// them pixman's solid fill (SRC of a solid colour), its masked fills (OVER of
// a solid colour through an a8 mask row, and through a solid opacity of 128)
// and its blend operators with a solid source, each on r8g8b8 (the bytes of
// RGB24) and on x8r8g8b8 (its fast paths, 4 bytes a pixel as CMYK32),
// pixman_fill (its fastest solid fill, on 32-bit pixels, one call over all
// rows), and memset as the bound of a plain fill. The rows are restored to their random
// bytes after every step, outside the timing. Run from a tree built without
// the sanitizers; bench_table.py turns the JSON output into the report's
// table.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <string.h>

#include <string>
#include <vector>

#include "raster/bench/benchkit.h"
#include "raster/core/imgtables.h"
#include "raster/fill/fillops.h"

namespace {

using namespace rasterbench;

// Random rows of `size`-byte pixels and one a8 mask row per row.
struct Rows : PixelRows {
    Rows(const Shape& shape, int size) : PixelRows(shape, size) {
        Fill(mask, static_cast<size_t>(width) * rows);
    }
    std::vector<uint8_t> mask;
};

struct Table {
    const char* name;
    const IMGRowOps* ops;
    int size;
    CLRColorModel model;
};
const Table kTables[] = {{"RGB24", IMGFillOpTableRGB24, 3, CLR_MODEL_RGB255},
                         {"CMYK32", IMGFillOpTableCMYK32, 4, CLR_MODEL_CMYK255}};

void Ours(benchmark::State& state, Table table, int mode, int slot, Shape shape, bool wide) {
    Rows& rows = RowsFor<Rows>(shape, table.size);
    uint32_t saved = IMGCpuFeatures;
    if (!wide) IMGCpuFeatures &= ~static_cast<uint32_t>(IMG_CPU_SSE2);
    IMGFillRowOp kernel = table.ops[mode].cells[slot].fill;
    IMGFillKernelContext context = {};
    context.color.model = static_cast<uint16_t>(table.model);
    const uint8_t colour[4] = {0x3C, 0x96, 0xD2, 0x28};
    memcpy(context.color.value.bytes, colour, 4);
    context.pixelSize = table.size;
    IMGBlendWeights weights = {nullptr, nullptr, 128};
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y)
            kernel(&context, rows.width, rows.DstRow(y), slot ? &weights : nullptr);
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    IMGCpuFeatures = saved;
    Count(state, shape);
}

enum class Mask { None, Solid128, A8 };

void Pixman(benchmark::State& state, pixman_op_t op, Mask maskKind, pixman_format_code_t format,
            Shape shape) {
    Rows& rows = RowsFor<Rows>(shape, format == PIXMAN_r8g8b8 ? 3 : 4);
    pixman_image_t* dst = pixman_image_create_bits(format, rows.width, rows.rows,
                                                   reinterpret_cast<uint32_t*>(rows.dst.data()), rows.stride);
    pixman_color_t colour = {0xD2D2, 0x9696, 0x3C3C, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&colour);
    pixman_color_t half = {0, 0, 0, 0x8080};
    pixman_image_t* mask = nullptr;
    if (maskKind == Mask::Solid128) mask = pixman_image_create_solid_fill(&half);
    if (maskKind == Mask::A8) {
        mask = pixman_image_create_bits(PIXMAN_a8, rows.width, rows.rows,
                                        reinterpret_cast<uint32_t*>(rows.mask.data()), rows.width);
    }
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y) {
            pixman_image_composite32(op, src, mask, dst, 0, 0, 0, y, 0, y, rows.width, 1);
        }
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Count(state, shape);
}

// pixman_fill over all rows of 32-bit pixels at once.
void PixmanFill(benchmark::State& state, Shape shape) {
    Rows& rows = RowsFor<Rows>(shape, 4);
    for (auto _ : state) {
        pixman_fill(reinterpret_cast<uint32_t*>(rows.dst.data()), rows.stride / 4, 32, 0, 0, rows.width,
                    rows.rows, 0x28D2963Cu);
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    Count(state, shape);
}

void Memset(benchmark::State& state, int size, Shape shape) {
    Rows& rows = RowsFor<Rows>(shape, size);
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y) memset(rows.DstRow(y), 0x5A, rows.stride);
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    Count(state, shape);
}

}  // namespace

int main(int argc, char** argv) {
    IMGInitEngineTables();
    const struct {
        const char* name;
        pixman_format_code_t format;
        int size;
    } formats[] = {{"r8g8b8", PIXMAN_r8g8b8, 3}, {"x8r8g8b8", PIXMAN_x8r8g8b8, 4}};
    for (Shape shape : {kSpan, kImage}) {
        benchmark::RegisterBenchmark((std::string("pixman_fill/x8r8g8b8/") + shape.name).c_str(), PixmanFill,
                                     shape);
        for (const auto& f : formats) {
            std::string tail = std::string("/") + f.name + "/" + shape.name;
            benchmark::RegisterBenchmark(("memset" + tail).c_str(), Memset, f.size, shape);
            benchmark::RegisterBenchmark(("pixman/SolidFill" + tail).c_str(), Pixman, PIXMAN_OP_SRC,
                                         Mask::None, f.format, shape);
            benchmark::RegisterBenchmark(("pixman/MaskA8" + tail).c_str(), Pixman, PIXMAN_OP_OVER, Mask::A8,
                                         f.format, shape);
            benchmark::RegisterBenchmark(("pixman/Opacity128" + tail).c_str(), Pixman, PIXMAN_OP_OVER,
                                         Mask::Solid128, f.format, shape);
        }
        for (const Table& table : kTables) {
            for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
                for (int slot : {IMG_WEIGHT_NONE, IMG_WEIGHT_OPACITY}) {
                    // Empty cells are never called, the no-op cells skipped.
                    const IMGKernelCell& cell = table.ops[mode].cells[slot];
                    if (!cell.fill || IMGIsNoOperation(cell)) continue;
                    std::string name = std::string(kModeWords[mode]) + (slot ? "/opacity128/" : "/plain/") +
                                       table.name + "/" + shape.name;
                    benchmark::RegisterBenchmark(("before/" + name).c_str(), Ours, table, mode, slot, shape,
                                                 false);
                    benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours, table, mode, slot, shape,
                                                 true);
                }
            }
        }
        for (const auto& f : formats) {
            for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
                for (bool opacity : {false, true}) {
                    pixman_op_t op;
                    if (!PixmanOp(mode, opacity, &op)) continue;
                    std::string name = std::string(kModeWords[mode]) +
                                       (opacity ? "/opacity128/" : "/plain/") + f.name + "/" + shape.name;
                    benchmark::RegisterBenchmark(("pixman/" + name).c_str(), Pixman, op,
                                                 opacity ? Mask::Solid128 : Mask::None, f.format, shape);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
