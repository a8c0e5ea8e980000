#include "import/blaze_face_weights.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace tavolux {
namespace {

constexpr int lanes = 8;

// The blocks, stage by stage: channels in and out, stride, how many in a row. The last block
// adds no residual.
struct Stage {
  int inputs, outputs, stride, count;
};
constexpr Stage stages[] = {
    {24, 24, 1, 7}, {24, 24, 2, 1}, {24, 24, 1, 7}, {24, 48, 2, 1},
    {48, 48, 1, 7}, {48, 96, 2, 1}, {96, 96, 1, 7}, {96, 96, 2, 1},
};

struct NotBlazeFace {
  std::string reason;
};

// The convolution layers in the order the model lists them.
class Convolutions {
 public:
  explicit Convolutions(const cv::dnn::Net& net) {
    for (const auto& name : net.getLayerNames()) {
      auto layer = net.getLayer(net.getLayerId(name));
      if (layer->type == "Convolution") layers_.push_back(layer);
    }
  }
  bool all_read() const { return next_ == layers_.size(); }

  // The next layer's weights, which must have the shape outputs × inputs × side × side.
  const std::vector<cv::Mat>& next(int outputs, int inputs, int side, bool bias) {
    if (next_ == layers_.size()) throw NotBlazeFace{"it has fewer convolutions"};
    const auto& blobs = layers_[next_++]->blobs;
    const int shape[] = {outputs, inputs, side, side};
    if (blobs.size() != (bias ? 2u : 1u) || blobs[0].dims != 4 || blobs[0].type() != CV_32F ||
        !std::equal(std::begin(shape), std::end(shape), blobs[0].size.p) ||
        (bias &&
         (blobs[1].total() != static_cast<std::size_t>(outputs) || blobs[1].type() != CV_32F)))
      throw NotBlazeFace{"convolution " + std::to_string(next_) + " has another shape"};
    return blobs;
  }

 private:
  std::vector<cv::Ptr<cv::dnn::Layer>> layers_;
  std::size_t next_ = 0;
};

std::vector<float> values(const cv::Mat& blob) {
  const auto* data = blob.ptr<float>();
  return {data, data + blob.total()};
}

// Outputs padded to whole vectors with zero weights.
PointwiseWeights pointwise(Convolutions& convolutions, int outputs, int inputs) {
  const auto& blobs = convolutions.next(outputs, inputs, 1, true);
  PointwiseWeights result;
  result.inputs = inputs;
  result.outputs = (outputs + lanes - 1) / lanes * lanes;
  result.weights.assign(static_cast<std::size_t>(inputs) * result.outputs, 0.0f);
  result.bias.assign(result.outputs, 0.0f);
  const auto* weights = blobs[0].ptr<float>();
  const auto* bias = blobs[1].ptr<float>();
  for (int o = 0; o < outputs; ++o) {
    result.bias[o] = bias[o];
    for (int i = 0; i < inputs; ++i)
      result.weights[static_cast<std::size_t>(i) * result.outputs + o] = weights[o * inputs + i];
  }
  return result;
}

std::vector<float> depthwise(Convolutions& convolutions, int channels) {
  const auto* weights = convolutions.next(channels, 1, 3, false)[0].ptr<float>();
  std::vector<float> result(static_cast<std::size_t>(9) * channels);
  for (int c = 0; c < channels; ++c) {
    for (int tap = 0; tap < 9; ++tap) result[tap * channels + c] = weights[c * 9 + tap];
  }
  return result;
}

BlazeFaceWeights read(const cv::dnn::Net& net) {
  Convolutions convolutions(net);
  BlazeFaceWeights result;
  constexpr int stem_side = 5, colours = 3, outputs = BlazeFaceWeights::stem_outputs;
  const auto& stem = convolutions.next(outputs, colours, stem_side, true);
  result.stem_bias = values(stem[1]);
  result.stem.resize(stem[0].total());
  const auto* weights = stem[0].ptr<float>();
  for (int o = 0; o < outputs; ++o) {
    for (int c = 0; c < colours; ++c) {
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
  if (!convolutions.all_read()) throw NotBlazeFace{"it has more convolutions"};
  return result;
}

}  // namespace

std::variant<BlazeFaceWeights, std::string> read_blaze_face_weights(
    std::span<const std::uint8_t> model) {
  try {
    cv::dnn::Net net =
        cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(model.data()), model.size());
    if (net.empty()) return std::string("the model holds no network");
    return read(net);
  } catch (const cv::Exception& e) {
    return e.err;
  } catch (const NotBlazeFace& e) {
    return "not the BlazeFace network: " + e.reason;
  }
}

}  // namespace tavolux
