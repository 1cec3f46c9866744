// The RGB24 merge kernels side by side with pixman on the same rows, and with
// pixman on x8r8g8b8 rows of the same pixel count (its fast paths): every
// mode plain and with opacity 128 (and ours alone: the copy with one and with
// two weight rows), each of ours twice, with its wide (SSE2) paths and without
// them (the MMX and scalar code alone, "before"), on 1,024-pixel spans (64
// rows a step, in the second-level cache) and on 4-megapixel images (2,048
// rows of 2,048 pixels, out of cache), one call per row in both, in megapixels
// per second, with memcpy as the bound of the copies. The CMYK32 copy and add
// likewise, beside memcpy of 4-byte rows. The rows are restored to
// their random bytes after every step, outside the timing: merged again and
// again they would drift to a few values (multiply to black, screen to white),
// and the kernels' table lookups and pixman's branches would get easier than
// on real images. Run from a tree built without the sanitizers;
// bench_table.py turns the JSON output into the table of the report.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <string.h>

#include <string>
#include <vector>

#include "raster/bench/benchkit.h"
#include "raster/core/imgtables.h"
#include "raster/merge/mergeops.h"

namespace {

using namespace rasterbench;

// Random RGB24 rows (pixman's r8g8b8 is the same bytes: blue, green, red).
struct Rows : PixelRows {
    Rows(const Shape& shape, int pixelSize) : PixelRows(shape, pixelSize) {
        Fill(src, pristine.size());
        Fill(weight1, static_cast<size_t>(width) * rows);
        Fill(weight2, weight1.size());
    }
    const uint8_t* SrcRow(int y) const { return src.data() + static_cast<size_t>(y) * stride; }
    // Row y's weights: the weight rows its slot reads (one or two), opacity 128.
    IMGBlendWeights Weights(int slot, int y) const {
        size_t at = static_cast<size_t>(y) * width;
        return {slot == IMG_WEIGHT_ROW || slot == IMG_WEIGHT_ROW2 ? weight1.data() + at : nullptr,
                slot == IMG_WEIGHT_ROW2 ? weight2.data() + at : nullptr, 128};
    }
    std::vector<uint8_t> src, weight1, weight2;
};

void OursOf(benchmark::State& state, const IMGRowOps* table, int pixelSize, int mode, int slot, Shape shape,
            bool wide) {
    Rows& rows = RowsFor<Rows>(shape, pixelSize);
    uint32_t saved = IMGCpuFeatures;
    if (!wide) IMGCpuFeatures &= ~static_cast<uint32_t>(IMG_CPU_SSE2);
    IMGMergeRowOp kernel = table[mode].cells[slot].merge;
    IMGMergeContext context = {};
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y) {
            IMGBlendWeights weights = rows.Weights(slot, y);
            kernel(&context, rows.width, rows.DstRow(y), rows.SrcRow(y), slot == 0 ? nullptr : &weights);
        }
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    IMGCpuFeatures = saved;
    Count(state, shape);
}

void Ours(benchmark::State& state, int mode, int slot, Shape shape, bool wide) {
    OursOf(state, IMGMergeOpTableRGB24, 3, mode, slot, shape, wide);
}

// The CMYK32 kernels on rows of 4-byte pixels: the same bytes a pixel as
// pixman's x8r8g8b8.
void OursCMYK32(benchmark::State& state, int mode, int slot, Shape shape, bool wide) {
    OursOf(state, IMGMergeOpTableCMYK32, 4, mode, slot, shape, wide);
}

void Pixman(benchmark::State& state, pixman_op_t op, bool opacity, Shape shape, pixman_format_code_t format) {
    Rows& rows = RowsFor<Rows>(shape, format == PIXMAN_x8r8g8b8 ? 4 : 3);
    pixman_image_t* dst = pixman_image_create_bits(format, rows.width, rows.rows,
                                                   reinterpret_cast<uint32_t*>(rows.dst.data()), rows.stride);
    pixman_image_t* src = pixman_image_create_bits(format, rows.width, rows.rows,
                                                   reinterpret_cast<uint32_t*>(rows.src.data()), rows.stride);
    pixman_color_t half = {0, 0, 0, 0x8080};
    pixman_image_t* mask = opacity ? pixman_image_create_solid_fill(&half) : nullptr;
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y) {
            pixman_image_composite32(op, src, mask, dst, 0, y, 0, 0, 0, y, rows.width, 1);
        }
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Count(state, shape);
}

void Memcpy(benchmark::State& state, Shape shape, int pixelSize) {
    Rows& rows = RowsFor<Rows>(shape, pixelSize);
    for (auto _ : state) {
        for (int y = 0; y < rows.rows; ++y) memcpy(rows.DstRow(y), rows.SrcRow(y), rows.stride);
        benchmark::ClobberMemory();
        rows.Restore(state);
    }
    Count(state, shape);
}

}  // namespace

int main(int argc, char** argv) {
    IMGInitEngineTables();
    for (Shape shape : {kSpan, kImage}) {
        benchmark::RegisterBenchmark((std::string("memcpy/") + shape.name).c_str(), Memcpy, shape, 3);
        benchmark::RegisterBenchmark((std::string("memcpy32/") + shape.name).c_str(), Memcpy, shape, 4);
        for (int mode = 0; mode < IMG_MODE_COUNT; ++mode) {
            for (int slot : {IMG_WEIGHT_NONE, IMG_WEIGHT_OPACITY}) {
                // The engine skips the no-op cells: nothing to measure.
                if (IMGIsNoOperation(IMGMergeOpTableRGB24[mode].cells[slot])) continue;
                std::string name =
                    std::string(kModeWords[mode]) + (slot ? "/opacity128/" : "/plain/") + shape.name;
                benchmark::RegisterBenchmark(("before/" + name).c_str(), Ours, mode, slot, shape, false);
                benchmark::RegisterBenchmark(("ours/" + name).c_str(), Ours, mode, slot, shape, true);
                pixman_op_t op;
                if (PixmanOp(mode, slot != 0, &op)) {
                    benchmark::RegisterBenchmark(("pixman/" + name).c_str(), Pixman, op, slot != 0, shape,
                                                 PIXMAN_r8g8b8);
                    benchmark::RegisterBenchmark(("pixman32/" + name).c_str(), Pixman, op, slot != 0, shape,
                                                 PIXMAN_x8r8g8b8);
                }
            }
        }
        for (bool wide : {false, true}) {
            std::string who = wide ? "ours" : "before";
            for (int mode : {IMG_MODE_COPY, IMG_MODE_ADD}) {
                for (int slot : {IMG_WEIGHT_NONE, IMG_WEIGHT_OPACITY}) {
                    std::string name = "cmyk32/" + who + "/" + kModeWords[mode] +
                                       (slot ? "/opacity128/" : "/plain/") + shape.name;
                    benchmark::RegisterBenchmark(name.c_str(), OursCMYK32, mode, slot, shape, wide);
                }
            }
            benchmark::RegisterBenchmark((who + "/Copy/row/" + shape.name).c_str(), Ours, IMG_MODE_COPY,
                                         IMG_WEIGHT_ROW, shape, wide);
            benchmark::RegisterBenchmark((who + "/Copy/row2/" + shape.name).c_str(), Ours, IMG_MODE_COPY,
                                         IMG_WEIGHT_ROW2, shape, wide);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
