#include "import/face_network.h"

#include <cmath>

#include "import/blaze_face_engine.h"
#include "import/face_model.h"

namespace tavolux {
namespace {

// Input sides are padded up to a multiple of the network's coarsest cell, so that every layer's
// grid divides evenly.
constexpr int coarsest_cell = 32;
// Faces scoring below this (after the sigmoid) are dropped.
constexpr float score_threshold = 0.6f;
// Eyes closer than this share of the face's width mean a face seen from the side, whose mouth
// must then lie at least this share of its height below them.
constexpr double profile_eye_distance = 0.25;
constexpr double profile_mouth_drop = 0.2;

constexpr int box_values = BlazeFaceWeights::box_values;  // centre offset, size, six key points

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

}  // namespace

struct FaceNetwork::State {
  explicit State(std::shared_ptr<const BlazeFaceWeights> weights)
      : engine(std::move(weights), blaze_kernels()) {}

  BlazeFaceEngine engine;
  PixelSize input_size;  // the image padded to whole cells
  BlazeFaceOutputs outputs;

  void collect_faces(std::vector<DetectedFace>& found) const {
    struct Layer {
      const std::vector<float>& scores;
      const std::vector<float>& boxes;
      int cell, anchors;
    };
    const Layer layers[] = {
        {outputs.scores16, outputs.boxes16, 16, BlazeFaceWeights::anchors16},
        {outputs.scores32, outputs.boxes32, 32, BlazeFaceWeights::anchors32},
    };
    for (const Layer& layer : layers) {
      const int columns = input_size.width / layer.cell;
      const int count = columns * (input_size.height / layer.cell) * layer.anchors;
      for (int index = 0; index < count; ++index) {
        float score = 1.0f / (1.0f + std::exp(-layer.scores[index]));
        if (score < score_threshold) continue;
        int cell_index = index / layer.anchors;
        int row = cell_index / columns, column = cell_index % columns;
        const float* box = layer.boxes.data() + static_cast<std::size_t>(index) * box_values;
        double w = box[2], h = box[3];
        if (w <= 0 || h <= 0 || !upright_face(box + 4, w, h)) continue;
        double cx = (column + 0.5) * layer.cell + box[0];
        double cy = (row + 0.5) * layer.cell + box[1];
        found.push_back({cx - w / 2, cy - h / 2, w, h, score});
      }
    }
  }
};

namespace {

std::variant<std::shared_ptr<const BlazeFaceWeights>, std::string> shared_weights(
    std::span<const std::uint8_t> model) {
  auto read = read_blaze_face_weights(model);
  if (auto* error = std::get_if<std::string>(&read)) return std::move(*error);
  return std::make_shared<const BlazeFaceWeights>(std::move(std::get<BlazeFaceWeights>(read)));
}

}  // namespace

std::variant<FaceNetwork, std::string> FaceNetwork::with(const Weights& weights) {
  if (const auto* error = std::get_if<std::string>(&weights)) return "face model: " + *error;
  return FaceNetwork(std::get<std::shared_ptr<const BlazeFaceWeights>>(weights));
}

std::variant<FaceNetwork, std::string> FaceNetwork::load(std::span<const std::uint8_t> model) {
  return with(shared_weights(model));
}

std::variant<FaceNetwork, std::string> FaceNetwork::load_embedded() {
  static const Weights weights = shared_weights(embedded_face_model());
  return with(weights);
}

FaceNetwork::FaceNetwork(std::shared_ptr<const BlazeFaceWeights> weights)
    : state_(std::make_unique<State>(std::move(weights))) {}
FaceNetwork::~FaceNetwork() = default;
FaceNetwork::FaceNetwork(FaceNetwork&&) noexcept = default;
FaceNetwork& FaceNetwork::operator=(FaceNetwork&&) noexcept = default;

std::vector<DetectedFace> FaceNetwork::find(const Raster& rgb) {
  std::vector<DetectedFace> found;
  if (rgb.empty()) return found;
  state_->input_size = {padded(static_cast<int>(rgb.width())),
                        padded(static_cast<int>(rgb.height()))};
  state_->engine.run(rgb, state_->input_size, state_->outputs);
  state_->collect_faces(found);
  return found;
}

}  // namespace tavolux
