/*
 * Sorts the flat list of a model's convolutions into the weight layout the row kernels read, and
 * refuses any model of another shape. Reading goes by position: a cursor hands out one convolution
 * per call, so the order of calls in read() must match the model's. Each tensor is then reordered
 * from output first to the outputs or channels of one input or tap side by side. A mismatch
 * travels as a NotBlazeFace exception and becomes a message at the public function.
 */
#include "import/blaze_face_weights.h"

#include "import/onnx_convolutions.h"

namespace tavolux {
namespace {

constexpr int lanes = 8;

// The blocks, stage by stage: channels in and out, stride, how many in a row. The last block
// adds no residual.
struct Stage {
  int inputs, outputs, stride, count;
};
// A stage's inputs equal the outputs of the one before, and a stage of several blocks keeps its
// channel count. With 32 blocks of two convolutions, the stem and four heads, 69 convolutions are
// expected.
constexpr Stage stages[] = {
    {24, 24, 1, 7}, {24, 24, 2, 1}, {24, 24, 1, 7}, {24, 48, 2, 1},
    {48, 48, 1, 7}, {48, 96, 2, 1}, {96, 96, 1, 7}, {96, 96, 2, 1},
};

struct NotBlazeFace {
  std::string reason;
};

// The convolutions in the order the model lists them.
class Convolutions {
 public:
  explicit Convolutions(std::vector<OnnxConvolution> all) : all_(std::move(all)) {}
  bool all_read() const { return next_ == all_.size(); }

  // The next convolution, whose weights must have the shape outputs × inputs × side × side.
  const OnnxConvolution& next(int outputs, int inputs, int side, bool bias) {
    if (next_ == all_.size()) throw NotBlazeFace{"it has fewer convolutions"};
    // Advancing before the check makes the message below count convolutions from 1.
    const OnnxConvolution& convolution = all_[next_++];
    const std::vector<std::int64_t> shape = {outputs, inputs, side, side};
    if (convolution.weights.dims != shape || convolution.bias.has_value() != bias ||
        (bias && convolution.bias->values.size() != static_cast<std::size_t>(outputs)))
      throw NotBlazeFace{"convolution " + std::to_string(next_) + " has another shape"};
    return convolution;
  }

 private:
  std::vector<OnnxConvolution> all_;
  std::size_t next_ = 0;
};

// Outputs padded to whole vectors with zero weights.
PointwiseWeights pointwise(Convolutions& convolutions, int outputs, int inputs) {
  const OnnxConvolution& convolution = convolutions.next(outputs, inputs, 1, true);
  PointwiseWeights result;
  result.inputs = inputs;
  // Two scores become 8 outputs, (2 + 7) / 8 * 8, while 24, 48 and 96 stay as they are.
  result.outputs = (outputs + lanes - 1) / lanes * lanes;
  result.weights.assign(static_cast<std::size_t>(inputs) * result.outputs, 0.0f);
  result.bias.assign(result.outputs, 0.0f);
  const auto& weights = convolution.weights.values;
  const auto& bias = convolution.bias->values;
  for (int o = 0; o < outputs; ++o) {
    result.bias[o] = bias[o];
    // The target stride is the padded output count: with 96 inputs and 2 outputs, output 1 of
    // input 3 moves from 99 to 3 * 8 + 1 = 25.
    for (int i = 0; i < inputs; ++i)
      result.weights[static_cast<std::size_t>(i) * result.outputs + o] = weights[o * inputs + i];
  }
  return result;
}

std::vector<float> depthwise(Convolutions& convolutions, int channels) {
  const auto& weights = convolutions.next(channels, 1, 3, false).weights.values;
  std::vector<float> result(static_cast<std::size_t>(9) * channels);
  for (int c = 0; c < channels; ++c) {
    // With 24 channels, tap 4 of channel 2 moves from 22 to 98.
    for (int tap = 0; tap < 9; ++tap) result[tap * channels + c] = weights[c * 9 + tap];
  }
  return result;
}

BlazeFaceWeights read(std::vector<OnnxConvolution> all) {
  Convolutions convolutions(std::move(all));
  BlazeFaceWeights result;
  constexpr int stem_side = 5, colours = 3, outputs = BlazeFaceWeights::stem_outputs;
  const OnnxConvolution& stem = convolutions.next(outputs, colours, stem_side, true);
  result.stem_bias = stem.bias->values;
  const auto& weights = stem.weights.values;
  result.stem.resize(weights.size());
  for (int o = 0; o < outputs; ++o) {
    for (int c = 0; c < colours; ++c) {
      // Output 1, colour 2, tap 7 moves from 5 * 25 + 7 = 132 to 23 * 24 + 1 = 553.
      for (int tap = 0; tap < stem_side * stem_side; ++tap) {
        result.stem[(tap * colours + c) * outputs + o] =
            weights[(o * colours + c) * stem_side * stem_side + tap];
      }
    }
  }
  for (const Stage& stage : stages) {
    for (int k = 0; k < stage.count; ++k) {
      BlazeBlock block;
      block.stride = stage.stride;
      // Depthwise must be read before pointwise, as each call takes the next convolution.
      block.depthwise = depthwise(convolutions, stage.inputs);
      block.pointwise = pointwise(convolutions, stage.outputs, stage.inputs);
      result.blocks.push_back(std::move(block));
    }
  }
  result.blocks.back().residual = false;
  // The heads, in the model's order.
  constexpr int features = 96, box_values = BlazeFaceWeights::box_values;
  result.boxes32 = pointwise(convolutions, BlazeFaceWeights::anchors32 * box_values, features);
  result.scores32 = pointwise(convolutions, BlazeFaceWeights::anchors32, features);
  result.boxes16 = pointwise(convolutions, BlazeFaceWeights::anchors16 * box_values, features);
  result.scores16 = pointwise(convolutions, BlazeFaceWeights::anchors16, features);
  // Leftover convolutions mean a larger network, even though all shapes so far matched.
  if (!convolutions.all_read()) throw NotBlazeFace{"it has more convolutions"};
  return result;
}

}  // namespace

std::variant<BlazeFaceWeights, std::string> read_blaze_face_weights(
    std::span<const std::uint8_t> model) {
  auto convolutions = read_onnx_convolutions(model);
  if (auto* reason = std::get_if<std::string>(&convolutions)) return std::move(*reason);
  try {
    return read(std::get<std::vector<OnnxConvolution>>(std::move(convolutions)));
  } catch (const NotBlazeFace& e) {
    return "not the BlazeFace network: " + e.reason;
  }
}

}  // namespace tavolux
