#include "import/blaze_face_engine.h"

#include <algorithm>
#include <array>
#include <span>

namespace tavolux {
namespace {

std::size_t count(int width, int height, int channels) {
  return static_cast<std::size_t>(width) * height * channels;
}

constexpr int stem_side = 5, colours = 3, stem_taps = stem_side * stem_side * colours;

// Makes `buffer` hold at least `size` values. Working buffers only grow: shrinking and growing
// again between the large and the small images would clear them on every call.
void grow(std::vector<float>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
}

// The network's input pixels under each output pixel of one row of the stem (the 5 × 5
// stride-2 convolution), tap by tap, so that the stem runs as a 1 × 1 convolution of them. The
// input is the image scaled to -1 … 1, padded with black (-1) to `padded`; the convolution sees
// zeros one pixel before and two after each side of that. `rows` holds five input rows, row iy in
// slot iy mod 5, each converted once though it serves up to three output rows; `held` says which
// row each slot holds.
void stem_patches(const Raster& rgb, PixelSize padded, int out_row, std::vector<float>& rows,
                  StemRowsHeld& held, float* patches) {
  static const auto scaled = [] {
    std::array<float, 256> values{};
    for (std::size_t v = 0; v < values.size(); ++v)
      values[v] = static_cast<float>(v) / 127.5f - 1.0f;
    return values;
  }();
  const int width = static_cast<int>(rgb.width()), height = static_cast<int>(rgb.height());
  // Each input row with the convolution's zeros around it: pixel x at x + 1. The zeros before
  // and after are never overwritten.
  const std::size_t span = static_cast<std::size_t>(padded.width + 3) * colours;
  const auto padded_samples = static_cast<std::size_t>(padded.width) * colours;
  std::array<const float*, stem_side> slots{};
  for (int ky = 0; ky < stem_side; ++ky) {
    const int iy = 2 * out_row - 1 + ky;
    const int slot = (iy + stem_side) % stem_side;
    float* row = rows.data() + span * static_cast<std::size_t>(slot);
    slots[static_cast<std::size_t>(ky)] = row;
    if (held[static_cast<std::size_t>(slot)] == iy) continue;
    held[static_cast<std::size_t>(slot)] = iy;
    if (iy < 0 || iy >= padded.height) {
      std::fill_n(row + colours, padded_samples, 0.0f);
    } else if (iy >= height) {
      std::fill_n(row + colours, padded_samples, -1.0f);
    } else {
      const std::uint8_t* pixels = rgb.row(static_cast<std::uint32_t>(iy));
      for (int k = 0; k < width * colours; ++k) row[colours + k] = scaled[pixels[k]];
      std::fill(row + colours + width * colours, row + colours + padded_samples, -1.0f);
    }
  }
  // Output pixel x reads input pixels 2x - 1 to 2x + 3 of each row, 15 values side by side.
  constexpr int patch_row = stem_side * colours;
  for (int x = 0; x < padded.width / 2; ++x) {
    for (int ky = 0; ky < stem_side; ++ky, patches += patch_row)
      std::copy_n(slots[static_cast<std::size_t>(ky)] + static_cast<std::size_t>(2 * x) * colours,
                  patch_row, patches);
  }
}

// Rows of features kept per block while a level's blocks run row by row: each row of a 3 × 3
// convolution's output needs the rows above and below it.
constexpr int ring_rows = 3;

}  // namespace

BlazeFaceEngine::BlazeFaceEngine(std::shared_ptr<const BlazeFaceWeights> weights,
                                 const BlazeKernels& kernels)
    : weights_(std::move(weights)), kernels_(&kernels) {}

void BlazeFaceEngine::run(const Raster& rgb, PixelSize padded, BlazeFaceOutputs& outputs) {
  const BlazeFaceWeights& w = *weights_;
  Features features{nullptr, padded.width / 2, padded.height / 2, BlazeFaceWeights::stem_outputs};
  // The levels' features alternate between the two buffers: the first holds the largest, the
  // second at most those of the next level, a quarter of the pixels with as many channels.
  const std::size_t largest = count(features.width, features.height, features.channels);
  if (first_.size() < largest) {
    first_.resize(largest);
    second_.resize(largest / 4);
  }
  // Each level of the network starts with the stem or a block that halves the size, followed
  // by blocks that keep it; the last block's input also feeds the 16-pixel heads.
  std::span<const BlazeBlock> blocks = w.blocks;
  auto same_size_run = [&] {
    auto end =
        std::find_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.stride != 1; });
    auto run = blocks.first(static_cast<std::size_t>(end - blocks.begin()));
    blocks = blocks.subspan(run.size());
    return run;
  };
  const int stem_width = features.width;
  grow(stem_patches_, count(stem_width, 1, stem_taps));
  stem_rows_.assign(static_cast<std::size_t>(padded.width + 3) * colours * stem_side, 0.0f);
  stem_rows_held_.fill(stem_row_unset);
  features = level(
      [&](int y, float* out) {
        stem_patches(rgb, padded, y, stem_rows_, stem_rows_held_, stem_patches_.data());
        kernels_->pointwise(stem_patches_.data(), stem_width, stem_taps,
                            BlazeFaceWeights::stem_outputs, w.stem.data(), w.stem_bias.data(),
                            nullptr, 0, true, out);
      },
      features, same_size_run(), first_.data());
  Features at16{};
  while (!blocks.empty()) {
    const BlazeBlock& halving = blocks.front();
    blocks = blocks.subspan(1);
    if (blocks.empty()) at16 = features;
    const Features in = features;
    Features out{nullptr, in.width / 2, in.height / 2, halving.pointwise.outputs};
    features = level([&](int y, float* row) { halving_row(halving, in, y, row); }, out,
                     same_size_run(), in.data == first_.data() ? second_.data() : first_.data());
  }
  head(w.scores16, at16, BlazeFaceWeights::anchors16, outputs.scores16);
  head(w.boxes16, at16, BlazeFaceWeights::anchors16 * BlazeFaceWeights::box_values,
       outputs.boxes16);
  head(w.scores32, features, BlazeFaceWeights::anchors32, outputs.scores32);
  head(w.boxes32, features, BlazeFaceWeights::anchors32 * BlazeFaceWeights::box_values,
       outputs.boxes32);
}

template <class FirstRow>
BlazeFaceEngine::Features BlazeFaceEngine::level(const FirstRow& first_row, Features size,
                                                 std::span<const BlazeBlock> blocks, float* out) {
  const int width = size.width, height = size.height, channels = size.channels;
  const std::size_t row_size = count(width, 1, channels);
  auto out_row = [&](int y) { return out + row_size * y; };
  if (blocks.empty()) {
    for (int y = 0; y < height; ++y) first_row(y, out_row(y));
    return {out, width, height, channels};
  }
  // The rows run down all blocks at once: at each step the first row maker adds a row and each
  // block k then adds the row k rows above it, from the three rows around it that the stage
  // before it has just made. Only the last block's rows are kept whole; the others stay in
  // small rings of rows, in the processor's cache.
  const int stages = static_cast<int>(blocks.size());
  grow(rings_, row_size * ring_rows * stages);
  grow(depthwise_, row_size);
  auto ring_row = [&](int stage, int y) {
    return rings_.data() + row_size * (stage * ring_rows + y % ring_rows);
  };
  for (int step = 0; step < height + stages; ++step) {
    if (step < height) first_row(step, ring_row(0, step));
    for (int k = 1; k <= stages; ++k) {
      const int y = step - k;
      if (y < 0 || y >= height) continue;
      const float* row = ring_row(k - 1, y);
      const float* above = y > 0 ? ring_row(k - 1, y - 1) : nullptr;
      const float* below = y + 1 < height ? ring_row(k - 1, y + 1) : nullptr;
      const BlazeBlock& b = blocks[k - 1];
      kernels_->depthwise_row(above, row, below, width, channels, b.depthwise.data(),
                              depthwise_.data());
      kernels_->pointwise(depthwise_.data(), width, channels, channels, b.pointwise.weights.data(),
                          b.pointwise.bias.data(), row, channels, true,
                          k == stages ? out_row(y) : ring_row(k, y));
    }
  }
  return {out, width, height, channels};
}

void BlazeFaceEngine::halving_row(const BlazeBlock& b, Features in, int y, float* out) {
  const int inputs = b.pointwise.inputs, width = in.width / 2;
  auto in_row = [&](int row) {
    return row < in.height ? in.data + count(in.width, row, in.channels) : nullptr;
  };
  grow(halving_depthwise_, count(width, 1, inputs));
  grow(pooled_, count(width, 1, inputs));
  kernels_->depthwise_halving_row(in_row(2 * y), in_row(2 * y + 1), in_row(2 * y + 2), in.width,
                                  inputs, b.depthwise.data(), halving_depthwise_.data());
  if (b.residual) {
    kernels_->max_pool_row(in_row(2 * y), in_row(2 * y + 1), in.width, inputs, pooled_.data());
  }
  kernels_->pointwise(halving_depthwise_.data(), width, inputs, b.pointwise.outputs,
                      b.pointwise.weights.data(), b.pointwise.bias.data(),
                      b.residual ? pooled_.data() : nullptr, inputs, true, out);
}

void BlazeFaceEngine::head(const PointwiseWeights& h, Features in, int values,
                           std::vector<float>& out) {
  const int pixels = in.width * in.height;
  grow(head_, count(pixels, 1, h.outputs));
  kernels_->pointwise(in.data, pixels, h.inputs, h.outputs, h.weights.data(), h.bias.data(),
                      nullptr, 0, false, head_.data());
  out.resize(count(pixels, 1, values));
  for (int p = 0; p < pixels; ++p) {
    std::copy_n(head_.data() + count(p, 1, h.outputs), values, out.data() + count(p, 1, values));
  }
}

}  // namespace tavolux
