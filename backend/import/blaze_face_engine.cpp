#include "import/blaze_face_engine.h"

#include <algorithm>

namespace tavolux {
namespace {

std::size_t count(int width, int height, int channels) {
  return static_cast<std::size_t>(width) * height * channels;
}

float* row_of(float* data, int y, int width, int channels) {
  return data + count(width, y, channels);
}

}  // namespace

BlazeFaceEngine::BlazeFaceEngine(std::shared_ptr<const BlazeFaceWeights> weights,
                                 const BlazeKernels& kernels)
    : weights_(std::move(weights)), kernels_(&kernels) {}

void BlazeFaceEngine::run(const float* image, PixelSize size, BlazeFaceOutputs& outputs) {
  const BlazeFaceWeights& w = *weights_;
  Features features{nullptr, size.width / 2, size.height / 2, BlazeFaceWeights::stem_outputs};
  const std::size_t largest = count(features.width, features.height, features.channels);
  if (first_.size() < largest) {
    first_.resize(largest);
    second_.resize(largest);
  }
  features.data = first_.data();
  for (int y = 0; y < features.height; ++y) {
    kernels_->stem_row(image, size.width, size.height, y, w.stem.data(), w.stem_bias.data(),
                       row_of(features.data, y, features.width, features.channels));
  }
  Features at16{};
  for (const BlazeBlock& b : w.blocks) {
    if (&b == &w.blocks.back()) at16 = features;
    features = block(b, features, features.data == first_.data() ? second_.data() : first_.data());
  }
  head(w.scores16, at16, BlazeFaceWeights::anchors16, outputs.scores16);
  head(w.boxes16, at16, BlazeFaceWeights::anchors16 * BlazeFaceWeights::box_values,
       outputs.boxes16);
  head(w.scores32, features, BlazeFaceWeights::anchors32, outputs.scores32);
  head(w.boxes32, features, BlazeFaceWeights::anchors32 * BlazeFaceWeights::box_values,
       outputs.boxes32);
}

BlazeFaceEngine::Features BlazeFaceEngine::block(const BlazeBlock& b, Features in, float* out) {
  const int inputs = b.pointwise.inputs, outputs = b.pointwise.outputs;
  Features result{out, in.width / b.stride, in.height / b.stride, outputs};
  depthwise_.resize(static_cast<std::size_t>(result.width) * inputs);
  pooled_.resize(static_cast<std::size_t>(result.width) * inputs);
  auto in_row = [&](int y) {
    return y >= 0 && y < in.height ? row_of(in.data, y, in.width, in.channels) : nullptr;
  };
  for (int y = 0; y < result.height; ++y) {
    const float* residual = nullptr;
    if (b.stride == 1) {
      kernels_->depthwise_row(in_row(y - 1), in_row(y), in_row(y + 1), in.width, inputs,
                              b.depthwise.data(), depthwise_.data());
      residual = in_row(y);
    } else {
      kernels_->depthwise_halving_row(in_row(2 * y), in_row(2 * y + 1), in_row(2 * y + 2), in.width,
                                      inputs, b.depthwise.data(), depthwise_.data());
      if (b.residual) {
        kernels_->max_pool_row(in_row(2 * y), in_row(2 * y + 1), in.width, inputs, pooled_.data());
        residual = pooled_.data();
      }
    }
    kernels_->pointwise(depthwise_.data(), result.width, inputs, outputs,
                        b.pointwise.weights.data(), b.pointwise.bias.data(), residual, inputs, true,
                        row_of(out, y, result.width, outputs));
  }
  return result;
}

void BlazeFaceEngine::head(const PointwiseWeights& h, Features in, int values,
                           std::vector<float>& out) {
  const int pixels = in.width * in.height;
  head_.resize(count(pixels, 1, h.outputs));
  kernels_->pointwise(in.data, pixels, h.inputs, h.outputs, h.weights.data(), h.bias.data(),
                      nullptr, 0, false, head_.data());
  out.resize(count(pixels, 1, values));
  for (int p = 0; p < pixels; ++p) {
    std::copy_n(head_.data() + count(p, 1, h.outputs), values, out.data() + count(p, 1, values));
  }
}

}  // namespace tavolux
