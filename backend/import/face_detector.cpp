#include "import/face_detector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "import/area_resampler.h"
#include "import/box_fit.h"
#include "import/face_model.h"

namespace tavolux {
namespace {

constexpr int input_side = 256;
// Faces scoring below this (after the sigmoid) are dropped.
constexpr float score_threshold = 0.6f;
// Overlapping candidates above this intersection-over-union are one face.
constexpr double same_face_iou = 0.3;
// A weaker candidate with more than this share of its box inside a stronger one is dropped.
constexpr double inside_share = 0.5;
// Windows at full size overlap by at least this much, so that any face small enough to need
// them lies wholly inside one.
constexpr int window_overlap = 64;
// Eyes closer than this share of the face's width mean a face seen from the side, whose mouth
// must then lie at least this share of its height below them.
constexpr double profile_eye_distance = 0.25;
constexpr double profile_mouth_drop = 0.2;
// How far a face box may reach past a window's inner edge and still count as whole.
constexpr double edge_slack = 4;
// The whole-image pass sees the image at 256/640 of its size, where faces below about 16
// network pixels are unreliable; the windows find those.
constexpr double smallest_whole_pass_face = 40;
// Windows see large blurred patterns as faces more often than the whole image does, and any face
// larger than this is found by the whole-image pass.
constexpr double largest_window_face = 96;

struct OutputLayer {
  const char* scores;
  const char* boxes;
  int cells;    // per row and column
  int anchors;  // per cell
};
constexpr OutputLayer output_layers[] = {
    {"Identity:0", "Identity_2:0", 16, 2},
    {"Identity_1:0", "Identity_3:0", 8, 6},
};
constexpr int box_values = 16;  // centre offset, size, six key points
constexpr double everywhere = 1e9;

// A window of the detection image fed to the network: image pixels (x0 + u / scale,
// y0 + v / scale) for network pixels (u, v). A face is kept only when its box lies within
// `bounds` (a face cut by the window's edge is found whole by a neighbour or by the whole-image
// pass) and is at least `min_face` pixels of the image (smaller ones are left to the windows).
struct Window {
  double x0, y0, scale;
  double left, top, right, bottom;  // bounds
  double min_face, max_face;
};

double intersection(const DetectedFace& a, const DetectedFace& b) {
  double left = std::max(a.left, b.left), right = std::min(a.left + a.width, b.left + b.width);
  double top = std::max(a.top, b.top), bottom = std::min(a.top + a.height, b.top + b.height);
  return std::max(0.0, right - left) * std::max(0.0, bottom - top);
}

double iou(const DetectedFace& a, const DetectedFace& b) {
  double inner = intersection(a, b);
  double total = a.width * a.height + b.width * b.height - inner;
  return total > 0 ? inner / total : 0;
}

// Whether `small` lies mostly inside `large`: a window that cuts a face can see part of it as a
// small face of its own.
bool mostly_inside(const DetectedFace& small, const DetectedFace& large) {
  return intersection(small, large) > inside_share * small.width * small.height;
}

// Keeps the best of each group of overlapping candidates, its box averaged with the others of
// its group by score, which steadies the box.
std::vector<DetectedFace> merge_overlapping(std::vector<DetectedFace> candidates) {
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& a, const auto& b) { return a.score > b.score; });
  std::vector<DetectedFace> faces;
  std::vector<bool> used(candidates.size(), false);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (used[i]) continue;
    double weight = 0, left = 0, top = 0, width = 0, height = 0;
    for (std::size_t j = i; j < candidates.size(); ++j) {
      if (used[j]) continue;
      if (iou(candidates[i], candidates[j]) <= same_face_iou) {
        used[j] = mostly_inside(candidates[j], candidates[i]);
        continue;
      }
      used[j] = true;
      const auto& c = candidates[j];
      weight += c.score;
      left += c.score * c.left;
      top += c.score * c.top;
      width += c.score * c.width;
      height += c.score * c.height;
    }
    faces.push_back(
        {left / weight, top / weight, width / weight, height / weight, candidates[i].score});
  }
  return faces;
}

// Start positions of windows of `window` pixels covering `length`, overlapping by at least
// `overlap`, spread evenly.
std::vector<int> window_starts(int length, int window, int overlap) {
  if (length <= window) return {0};
  int count =
      1 + static_cast<int>(std::ceil(static_cast<double>(length - window) / (window - overlap)));
  std::vector<int> starts;
  starts.reserve(count);
  for (int i = 0; i < count; ++i) {
    starts.push_back(
        static_cast<int>(std::lround(static_cast<double>(i) * (length - window) / (count - 1))));
  }
  return starts;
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

struct FaceDetector::Network {
  cv::dnn::Net net;
  cv::Mat input;
  std::vector<cv::Mat> outputs;
  std::vector<cv::String> output_names;

  // Fills the network input from `rgb` pixels [x0, x0 + 256) × [y0, y0 + 256), black outside.
  void load_input(const Raster& rgb, int x0, int y0) {
    input.setTo(cv::Scalar(-1.0f));
    float* out = input.ptr<float>();
    int w = std::min(input_side, static_cast<int>(rgb.width()) - x0),
        h = std::min(input_side, static_cast<int>(rgb.height()) - y0);
    for (int v = 0; v < h; ++v) {
      const std::uint8_t* row = rgb.row(static_cast<std::uint32_t>(y0 + v)) + std::size_t{3} * x0;
      float* dst = out + static_cast<std::size_t>(v) * input_side * 3;
      for (int k = 0; k < w * 3; ++k) dst[k] = row[k] / 127.5f - 1.0f;
    }
  }

  void run(const Window& window, std::vector<DetectedFace>& found) {
    net.setInput(input);
    net.forward(outputs, output_names);
    for (std::size_t l = 0; l < std::size(output_layers); ++l) {
      const OutputLayer& layer = output_layers[l];
      const float* scores = outputs[2 * l].ptr<float>();
      const float* boxes = outputs[2 * l + 1].ptr<float>();
      const double cell = static_cast<double>(input_side) / layer.cells;
      for (int index = 0; index < layer.cells * layer.cells * layer.anchors; ++index) {
        float score = 1.0f / (1.0f + std::exp(-scores[index]));
        if (score < score_threshold) continue;
        int cell_index = index / layer.anchors;
        int row = cell_index / layer.cells, column = cell_index % layer.cells;
        const float* box = boxes + static_cast<std::size_t>(index) * box_values;
        double cx = (column + 0.5) * cell + box[0];
        double cy = (row + 0.5) * cell + box[1];
        double x = window.x0 + cx / window.scale, y = window.y0 + cy / window.scale;
        double w = box[2] / window.scale, h = box[3] / window.scale;
        if (w <= 0 || h <= 0 || std::max(w, h) < window.min_face ||
            std::max(w, h) > window.max_face)
          continue;
        if (!upright_face(box + 4, box[2], box[3])) continue;
        DetectedFace face{x - w / 2, y - h / 2, w, h, score};
        if (face.left < window.left - edge_slack || face.top < window.top - edge_slack ||
            face.left + w > window.right + edge_slack || face.top + h > window.bottom + edge_slack)
          continue;
        found.push_back(face);
      }
    }
  }
};

FaceDetector::FaceDetector(std::unique_ptr<Network> network) : network_(std::move(network)) {}
FaceDetector::~FaceDetector() = default;
FaceDetector::FaceDetector(FaceDetector&&) noexcept = default;
FaceDetector& FaceDetector::operator=(FaceDetector&&) noexcept = default;

std::vector<DetectedFace> FaceDetector::detect(const Raster& rgb) {
  try {
    return find_faces(rgb);
  } catch (const cv::Exception&) {
    // The network ran once when the detector was built; should it fail later, the photo simply
    // has no faces rather than failing to load.
    return {};
  }
}

std::vector<DetectedFace> FaceDetector::find_faces(const Raster& rgb) {
  std::vector<DetectedFace> candidates;
  const int width = static_cast<int>(rgb.width()), height = static_cast<int>(rgb.height());
  if (rgb.empty()) return {};

  // The whole image reduced to the network's size finds the larger faces.
  PixelSize whole = fit_into_box({width, height}, {input_side, input_side});
  AreaResampler reduce({width, height}, whole, 3);
  for (std::uint32_t y = 0; y < rgb.height(); ++y) reduce.add_row(rgb.row(y));
  network_->load_input(resampled_rgb(reduce), 0, 0);
  network_->run({0, 0, static_cast<double>(whole.width) / width, -everywhere, -everywhere,
                 everywhere, everywhere, smallest_whole_pass_face, everywhere},
                candidates);

  // Overlapping windows over the image at full size find the small ones.
  if (width > input_side || height > input_side) {
    // The image's own edges do not cut faces off: a face reaching past them is still whole.
    for (int y : window_starts(height, input_side, window_overlap)) {
      for (int x : window_starts(width, input_side, window_overlap)) {
        network_->load_input(rgb, x, y);
        double left = x == 0 ? -everywhere : x, top = y == 0 ? -everywhere : y;
        double right = x + input_side >= width ? everywhere : x + input_side;
        double bottom = y + input_side >= height ? everywhere : y + input_side;
        network_->run({static_cast<double>(x), static_cast<double>(y), 1.0, left, top, right,
                       bottom, 0, largest_window_face},
                      candidates);
      }
    }
  }
  return merge_overlapping(std::move(candidates));
}

std::variant<FaceDetector, std::string> make_detector() {
  return make_detector(embedded_face_model());
}

std::variant<FaceDetector, std::string> make_detector(std::span<const std::uint8_t> model) {
  try {
    cv::setNumThreads(1);
    auto network = std::make_unique<FaceDetector::Network>();
    network->net =
        cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(model.data()), model.size());
    if (network->net.empty()) return std::string("face model: the model holds no network");
    int shape[] = {1, input_side, input_side, 3};
    network->input.create(4, shape, CV_32F);
    for (const auto& layer : output_layers) {
      network->output_names.emplace_back(layer.scores);
      network->output_names.emplace_back(layer.boxes);
    }
    // One run now: it proves the network usable and pays its first-run set-up cost here.
    std::vector<DetectedFace> ignored;
    network->input.setTo(cv::Scalar(0.0f));
    network->run({0, 0, 1, -everywhere, -everywhere, everywhere, everywhere, 0, everywhere},
                 ignored);
    return FaceDetector(std::move(network));
  } catch (const cv::Exception& e) {
    return "face model: " + e.err;
  }
}

}  // namespace tavolux
