/*
 * Runs the BlazeFace model through OpenCV to give reference outputs and weights for the tests. The
 * constructor patches the model's fixed reshapes, loads it and notes its constant zero pads; each
 * run then resizes those pads to the image before the forward pass. opencv_convolutions is
 * separate: it loads the model unpatched and only copies out the weights and biases.
 */
#include "opencv_blaze_face.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace tavolux::test {
namespace {

constexpr int model_side = 256;

// Goes through an unsigned type so the shifts are well defined for negative values; -1 becomes
// eight bytes of 0xff.
std::array<std::uint8_t, 8> little_endian(std::int64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

// The output reshapes name the anchor count of a 256 × 256 input (512 of the 16-pixel cells,
// 384 of the 32-pixel ones) with 1 score or 16 box values each, as three little-endian 64-bit
// integers; -1 lets the count follow the input.
std::vector<std::uint8_t> any_size_model(std::span<const std::uint8_t> model) {
  // The counts are cells times anchors: 256 / 16 = 16 cells a side with 2 anchors each give 512,
  // and 256 / 32 = 8 a side with 6 each give 384.
  constexpr std::int64_t fixed_shapes[][3] = {{1, 512, 1}, {1, 512, 16}, {1, 384, 1}, {1, 384, 16}};
  std::vector<std::uint8_t> bytes(model.begin(), model.end());
  for (const auto& shape : fixed_shapes) {
    std::vector<std::uint8_t> pattern;
    for (std::int64_t value : shape) {
      auto encoded = little_endian(value);
      pattern.insert(pattern.end(), encoded.begin(), encoded.end());
    }
    // Searches for all 24 bytes, as the third integer is what tells the score shape from the box
    // shape with the same count.
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end()) throw std::runtime_error("not the BlazeFace 256 × 256 model");
    auto any_count = little_endian(-1);
    // Skips the first integer and overwrites the second in place. The file keeps its length, so
    // the length fields around the shape stay right.
    std::copy(any_count.begin(), any_count.end(), at + 8);
  }
  return bytes;
}

}  // namespace

struct OpenCvBlazeFace::Net {
  // The constant zeros that widen the channels, with the input pixels per pixel of each.
  struct ZeroPad {
    int layer;
    int cell;
  };
  cv::dnn::Net net;
  std::vector<ZeroPad> zero_pads;
};

OpenCvBlazeFace::OpenCvBlazeFace(std::span<const std::uint8_t> model) : net_(new Net) {
  // Applies to OpenCV in the whole process, not just to this network.
  cv::setNumThreads(1);
  auto bytes = any_size_model(model);
  net_->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& name : net_->net.getLayerNames()) {
    int id = net_->net.getLayerId(name);
    auto layer = net_->net.getLayer(id);
    // Takes the cell size from the pad's width in the original model: a pad 32 wide stands for 256
    // / 32 = 8 input pixels. It has to be noted now, because run() replaces these blobs.
    if (layer->type == "Const" && layer->blobs.size() == 1 && layer->blobs[0].dims == 4)
      net_->zero_pads.push_back({id, model_side / layer->blobs[0].size[3]});
  }
}

// Defined here, where Net is complete, as unique_ptr needs the full type to delete it.
OpenCvBlazeFace::~OpenCvBlazeFace() = default;

BlazeFaceOutputs OpenCvBlazeFace::run(const float* image, PixelSize size) {
  for (const Net::ZeroPad& pad : net_->zero_pads) {
    cv::Mat& zeros = net_->net.getLayer(pad.layer)->blobs[0];
    // Channels stay as the model has them; a 640 × 480 image with cells of 8 gets zeros 60 high
    // and 80 wide. The division drops remainders, so both sides should be multiples of the cell.
    int shape[] = {1, zeros.size[1], size.height / pad.cell, size.width / pad.cell};
    zeros = cv::Mat(4, shape, CV_32F, cv::Scalar(0.0f));
  }
  int shape[] = {1, size.height, size.width, 3};
  // Wraps the caller's floats without copying; the cast is needed only because cv::Mat takes a
  // non-const pointer.
  cv::Mat input(4, shape, CV_32F, const_cast<float*>(image));
  net_->net.setInput(input);
  std::vector<cv::Mat> outputs;
  // The outputs arrive in the order of these names and fill BlazeFaceOutputs by position, so the
  // order must match its fields.
  net_->net.forward(outputs, std::vector<cv::String>{"Identity:0", "Identity_2:0", "Identity_1:0",
                                                     "Identity_3:0"});
  auto values = [](const cv::Mat& m) {
    return std::vector<float>(m.ptr<float>(), m.ptr<float>() + m.total());
  };
  return {values(outputs[0]), values(outputs[1]), values(outputs[2]), values(outputs[3])};
}

std::vector<OnnxConvolution> opencv_convolutions(std::span<const std::uint8_t> model) {
  cv::dnn::Net net =
      cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(model.data()), model.size());
  auto tensor = [](const cv::Mat& blob) {
    // Checked before the blob is read through a float pointer below.
    if (blob.type() != CV_32F) throw std::runtime_error("OpenCV holds other than 32-bit floats");
    OnnxTensor result;
    result.dims.assign(blob.size.p, blob.size.p + blob.dims);
    result.values.assign(blob.ptr<float>(), blob.ptr<float>() + blob.total());
    return result;
  };
  std::vector<OnnxConvolution> convolutions;
  for (const auto& name : net.getLayerNames()) {
    auto layer = net.getLayer(net.getLayerId(name));
    if (layer->type != "Convolution") continue;
    OnnxConvolution convolution{tensor(layer->blobs.at(0)), std::nullopt};
    if (layer->blobs.size() > 1) convolution.bias = tensor(layer->blobs[1]);
    convolutions.push_back(std::move(convolution));
  }
  return convolutions;
}

}  // namespace tavolux::test
