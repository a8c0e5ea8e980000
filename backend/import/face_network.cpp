#include "import/face_network.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "import/box_fit.h"

namespace tavolux {
namespace {

// The input size the model was exported with.
constexpr int model_side = 256;
// Input sides are padded up to a multiple of the network's coarsest cell, so that every layer's
// grid divides evenly.
constexpr int coarsest_cell = 32;
// Faces scoring below this (after the sigmoid) are dropped.
constexpr float score_threshold = 0.6f;
// Eyes closer than this share of the face's width mean a face seen from the side, whose mouth
// must then lie at least this share of its height below them.
constexpr double profile_eye_distance = 0.25;
constexpr double profile_mouth_drop = 0.2;

struct OutputLayer {
  const char* scores;
  const char* boxes;
  int cell;     // input pixels per cell
  int anchors;  // per cell
};
constexpr OutputLayer output_layers[] = {
    {"Identity:0", "Identity_2:0", 16, 2},
    {"Identity_1:0", "Identity_3:0", 32, 6},
};
constexpr int box_values = 16;  // centre offset, size, six key points

int padded(int side) {
  return (side + coarsest_cell - 1) / coarsest_cell * coarsest_cell;
}

// Whether the key points (offsets of the eyes, nose and mouth in network pixels) describe an
// upright face of size `width` × `height`: the mouth well below the eyes and, unless the face is
// seen from the side (eyes close together), the eyes side by side, tilted by at most 45 degrees.
// Blurred text and patterns sometimes score as faces, but with their key points scattered.
bool upright_face(const float* key_points, double width, double height) {
  double eye_dx = key_points[2] - key_points[0], eye_dy = key_points[3] - key_points[1];
  double mid_x = (key_points[0] + key_points[2]) / 2, mid_y = (key_points[1] + key_points[3]) / 2;
  double mouth_dx = key_points[6] - mid_x, mouth_dy = key_points[7] - mid_y;
  if (std::hypot(eye_dx, eye_dy) < profile_eye_distance * width)
    return mouth_dy > profile_mouth_drop * height;
  return eye_dx > 0 && std::abs(eye_dy) <= eye_dx && eye_dx * mouth_dy - eye_dy * mouth_dx > 0;
}

std::array<std::uint8_t, 8> little_endian(std::int64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return bytes;
}

}  // namespace

struct FaceNetwork::State {
  // The network widens its channels by joining constant zeros of the size of a 256 × 256
  // input's tensor at that depth; they must follow the input's size.
  struct ZeroPad {
    int layer;
    int cell;  // input pixels per pixel of the pad
  };

  cv::dnn::Net net;
  std::vector<ZeroPad> zero_pads;
  std::vector<cv::String> output_names;
  cv::Mat input;
  PixelSize input_size;
  std::vector<cv::Mat> outputs;

  // Sizes the input and the zero pads for a padded input of `size`; the network sets itself up
  // again on its next run only when the size changed.
  void fit_input(PixelSize size) {
    if (size == input_size) return;
    for (const ZeroPad& pad : zero_pads) {
      cv::Mat& zeros = net.getLayer(pad.layer)->blobs[0];
      int shape[] = {1, zeros.size[1], size.height / pad.cell, size.width / pad.cell};
      zeros = cv::Mat(4, shape, CV_32F, cv::Scalar(0.0f));
    }
    int shape[] = {1, size.height, size.width, 3};
    input.create(4, shape, CV_32F);
    input_size = size;
  }

  // Scales the pixels to -1 … 1; the padding is black.
  void load_input(const Raster& rgb, PixelArea area) {
    fit_input({padded(area.width), padded(area.height)});
    input.setTo(cv::Scalar(-1.0f));
    for (int y = 0; y < area.height; ++y) {
      const std::uint8_t* row =
          rgb.row(static_cast<std::uint32_t>(area.top + y)) + std::size_t{3} * area.left;
      float* out = input.ptr<float>() + static_cast<std::size_t>(y) * input_size.width * 3;
      for (int k = 0; k < area.width * 3; ++k) out[k] = row[k] / 127.5f - 1.0f;
    }
  }

  void collect_faces(PixelArea area, std::vector<DetectedFace>& found) const {
    for (std::size_t l = 0; l < std::size(output_layers); ++l) {
      const OutputLayer& layer = output_layers[l];
      const float* scores = outputs[2 * l].ptr<float>();
      const float* boxes = outputs[2 * l + 1].ptr<float>();
      const int columns = input_size.width / layer.cell;
      const int count = columns * (input_size.height / layer.cell) * layer.anchors;
      for (int index = 0; index < count; ++index) {
        float score = 1.0f / (1.0f + std::exp(-scores[index]));
        if (score < score_threshold) continue;
        int cell_index = index / layer.anchors;
        int row = cell_index / columns, column = cell_index % columns;
        const float* box = boxes + static_cast<std::size_t>(index) * box_values;
        double w = box[2], h = box[3];
        if (w <= 0 || h <= 0 || !upright_face(box + 4, w, h)) continue;
        double cx = (column + 0.5) * layer.cell + box[0];
        double cy = (row + 0.5) * layer.cell + box[1];
        found.push_back({area.left + cx - w / 2, area.top + cy - h / 2, w, h, score});
      }
    }
  }
};

std::variant<FaceNetwork, std::string> FaceNetwork::load(std::span<const std::uint8_t> model) {
  auto any_size = any_size_model(model);
  if (auto* error = std::get_if<std::string>(&any_size)) return "face model: " + *error;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(any_size);
  try {
    // The loading threads already keep every processor busy; the network's own threads would
    // only compete with them.
    cv::setNumThreads(1);
    auto state = std::make_unique<State>();
    state->net =
        cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (state->net.empty()) return std::string("face model: the model holds no network");
    for (const auto& name : state->net.getLayerNames()) {
      int id = state->net.getLayerId(name);
      auto layer = state->net.getLayer(id);
      if (layer->type == "Const" && layer->blobs.size() == 1 && layer->blobs[0].dims == 4)
        state->zero_pads.push_back({id, model_side / layer->blobs[0].size[3]});
    }
    for (const auto& layer : output_layers) {
      state->output_names.emplace_back(layer.scores);
      state->output_names.emplace_back(layer.boxes);
    }
    FaceNetwork network(std::move(state));
    // One run now: it proves the network usable and pays its first-run set-up cost here.
    Raster grey(model_side, model_side);
    std::fill_n(grey.data(), grey.byte_size(), std::uint8_t{128});
    network.find(grey);
    return network;
  } catch (const cv::Exception& e) {
    return "face model: " + e.err;
  }
}

FaceNetwork::FaceNetwork(std::unique_ptr<State> state) : state_(std::move(state)) {}
FaceNetwork::~FaceNetwork() = default;
FaceNetwork::FaceNetwork(FaceNetwork&&) noexcept = default;
FaceNetwork& FaceNetwork::operator=(FaceNetwork&&) noexcept = default;

std::vector<DetectedFace> FaceNetwork::find(const Raster& rgb, PixelArea area) {
  std::vector<DetectedFace> found;
  if (area.width <= 0 || area.height <= 0) return found;
  state_->load_input(rgb, area);
  state_->net.setInput(state_->input);
  state_->net.forward(state_->outputs, state_->output_names);
  state_->collect_faces(area, found);
  return found;
}

std::vector<DetectedFace> FaceNetwork::find(const Raster& rgb) {
  return find(rgb, {0, 0, static_cast<int>(rgb.width()), static_cast<int>(rgb.height())});
}

std::variant<std::vector<std::uint8_t>, std::string> any_size_model(
    std::span<const std::uint8_t> model) {
  // The output reshapes name the anchor count of a 256 × 256 input (512 of the 16-pixel cells,
  // 384 of the 32-pixel ones) with 1 score or 16 box values each, as three little-endian 64-bit
  // integers; -1 lets the count follow the input.
  constexpr std::int64_t fixed_shapes[][3] = {{1, 512, 1}, {1, 512, 16}, {1, 384, 1}, {1, 384, 16}};
  std::vector<std::uint8_t> bytes(model.begin(), model.end());
  for (const auto& shape : fixed_shapes) {
    std::vector<std::uint8_t> pattern;
    for (std::int64_t value : shape) {
      auto encoded = little_endian(value);
      pattern.insert(pattern.end(), encoded.begin(), encoded.end());
    }
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end() ||
        std::search(at + 1, bytes.end(), pattern.begin(), pattern.end()) != bytes.end())
      return std::string("the model's output shapes are not those of BlazeFace 256 × 256");
    auto any_count = little_endian(-1);
    std::copy(any_count.begin(), any_count.end(), at + 8);
  }
  return bytes;
}

}  // namespace tavolux
