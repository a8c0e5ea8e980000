#include "import/face_detector.h"

#include <algorithm>
#include <cmath>

#include "import/area_resampler.h"
#include "import/box_fit.h"
#include "import/face_model.h"

namespace tavolux {
namespace {

// The large-face pass sees the image fitted into the model's own 256 × 256, where faces below
// about 16 network pixels (40 of a 640 image) are unreliable.
constexpr PixelSize large_face_box{256, 256};
constexpr double smallest_large_pass_face = 40;
// The small-face pass sees the whole image at full size (reduced any further, faces of 24 pixels
// are missed). It sees large blurred patterns as faces more often than the large-face pass does,
// and any face larger than this is found by the latter.
constexpr double largest_small_pass_face = 96;
// From this size up both passes can see a face, and a real one is seen by both or scores high
// in one. What one pass alone takes for a face there at a lower score is most often a pattern:
// an animal's eye or face, a sweet, fur, a fruit. Smaller faces are left to the small-face pass.
constexpr double smallest_face_both_passes_see = smallest_large_pass_face;
constexpr float single_pass_score = 0.8f;
// Below that size a pattern can score as high as a real face, with the key points of one (a
// rocket's painted tip did). Such a face gets a second look: its surroundings enlarged so that it
// is as large as the network sees faces most surely. Real faces from about 17 pixels up are found
// again there, such patterns not.
constexpr double second_look_face = 48;
constexpr double second_look_surroundings = 3;  // the side looked at, in face sizes
// Overlapping candidates above this intersection-over-union are one face.
constexpr double same_face_iou = 0.3;
// A weaker candidate with more than this share of its box inside a stronger one is dropped.
constexpr double inside_share = 0.5;

enum Pass : unsigned { large_pass = 1, small_pass = 2 };

struct Candidate {
  DetectedFace face;
  Pass pass;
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

// Whether `small` lies mostly inside `large`: a pass can see part of a face as a small face of
// its own.
bool mostly_inside(const DetectedFace& small, const DetectedFace& large) {
  return intersection(small, large) > inside_share * small.width * small.height;
}

// A face merged from overlapping candidates, with the passes that saw it.
struct MergedFace {
  DetectedFace face;
  unsigned passes = 0;
};

// Keeps the best of each group of overlapping candidates, its box averaged with the others of
// its group by score, which steadies the box.
std::vector<MergedFace> merge_overlapping(std::vector<Candidate> candidates) {
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& a, const auto& b) { return a.face.score > b.face.score; });
  std::vector<MergedFace> faces;
  std::vector<bool> used(candidates.size(), false);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (used[i]) continue;
    double weight = 0, left = 0, top = 0, width = 0, height = 0;
    unsigned passes = 0;
    for (std::size_t j = i; j < candidates.size(); ++j) {
      if (used[j]) continue;
      if (iou(candidates[i].face, candidates[j].face) <= same_face_iou) {
        used[j] = mostly_inside(candidates[j].face, candidates[i].face);
        continue;
      }
      used[j] = true;
      const auto& c = candidates[j].face;
      weight += c.score;
      left += c.score * c.left;
      top += c.score * c.top;
      width += c.score * c.width;
      height += c.score * c.height;
      passes |= candidates[j].pass;
    }
    faces.push_back(
        {{left / weight, top / weight, width / weight, height / weight, candidates[i].face.score},
         passes});
  }
  return faces;
}

// Runs `network` on `image`, a reduced copy of `rgb`, and adds the faces of at least
// `min_face` pixels of `rgb`.
void add_large_faces(FaceNetwork& network, const Raster& image, const Raster& rgb, double min_face,
                     std::vector<Candidate>& candidates) {
  double sx = static_cast<double>(rgb.width()) / image.width();
  double sy = static_cast<double>(rgb.height()) / image.height();
  for (const DetectedFace& found : network.find(image)) {
    DetectedFace face{found.left * sx, found.top * sy, found.width * sx, found.height * sy,
                      found.score};
    if (std::max(face.width, face.height) >= min_face) candidates.push_back({face, large_pass});
  }
}

// Runs `network` on `rgb` and adds the faces of at most `max_face` pixels.
void add_small_faces(FaceNetwork& network, const Raster& rgb, double max_face,
                     std::vector<Candidate>& candidates) {
  for (const DetectedFace& face : network.find(rgb)) {
    if (std::max(face.width, face.height) <= max_face) candidates.push_back({face, small_pass});
  }
}

// The square of `side` pixels of `rgb` centred on `cx`, `cy`, enlarged to `out` × `out` pixels by
// bilinear interpolation (a blocky enlargement hides small faces); beyond the image's edges its
// border pixels repeat.
Raster enlarged_square(const Raster& rgb, double cx, double cy, double side, int out) {
  Raster result(static_cast<std::uint32_t>(out), static_cast<std::uint32_t>(out));
  const int last_x = static_cast<int>(rgb.width()) - 1, last_y = static_cast<int>(rgb.height()) - 1;
  const double step = side / out, first = -side / 2 + step / 2 - 0.5;
  for (int y = 0; y < out; ++y) {
    const double sy = cy + first + y * step, fy = std::floor(sy), ay = sy - fy;
    const std::uint8_t* above = rgb.row(std::clamp(static_cast<int>(fy), 0, last_y));
    const std::uint8_t* below = rgb.row(std::clamp(static_cast<int>(fy) + 1, 0, last_y));
    std::uint8_t* row = result.row(static_cast<std::uint32_t>(y));
    for (int x = 0; x < out; ++x) {
      const double sx = cx + first + x * step, fx = std::floor(sx), ax = sx - fx;
      const int x0 = 3 * std::clamp(static_cast<int>(fx), 0, last_x);
      const int x1 = 3 * std::clamp(static_cast<int>(fx) + 1, 0, last_x);
      for (int c = 0; c < 3; ++c) {
        double top = above[x0 + c] + ax * (above[x1 + c] - above[x0 + c]);
        double bottom = below[x0 + c] + ax * (below[x1 + c] - below[x0 + c]);
        row[3 * x + c] = static_cast<std::uint8_t>(std::lround(top + ay * (bottom - top)));
      }
    }
  }
  return result;
}

// Whether the network finds `face` again in its surroundings enlarged so that it measures
// `second_look_face` pixels.
bool seen_again_enlarged(FaceNetwork& network, const Raster& rgb, const DetectedFace& face) {
  const double size = std::max(face.width, face.height);
  const double side = size * second_look_surroundings;
  const double cx = face.left + face.width / 2, cy = face.top + face.height / 2;
  const int out = static_cast<int>(std::lround(side * second_look_face / size));
  const double scale = side / out;  // image pixels per enlarged pixel
  return std::ranges::any_of(
      network.find(enlarged_square(rgb, cx, cy, side, out)), [&](const DetectedFace& found) {
        DetectedFace back{cx - side / 2 + found.left * scale, cy - side / 2 + found.top * scale,
                          found.width * scale, found.height * scale, found.score};
        return iou(back, face) > same_face_iou;
      });
}

// Whether a face is kept: one that both passes saw is; one that a single pass saw must score high
// at a size both could see, and be found again enlarged below it.
bool convincing(FaceNetwork& network, const Raster& rgb, const MergedFace& merged) {
  if (merged.passes == (large_pass | small_pass)) return true;
  const DetectedFace& face = merged.face;
  if (std::max(face.width, face.height) >= smallest_face_both_passes_see)
    return face.score >= single_pass_score;
  return seen_again_enlarged(network, rgb, face);
}

}  // namespace

FaceDetector::FaceDetector(FaceNetwork network) : network_(std::move(network)) {}

std::vector<DetectedFace> FaceDetector::detect(const Raster& rgb, const Raster* fitted_to_network) {
  if (rgb.empty()) return {};
  const int width = static_cast<int>(rgb.width()), height = static_cast<int>(rgb.height());
  const PixelSize large_size = fit_into_box({width, height}, large_face_box);
  const bool fitted_given = fitted_to_network &&
                            static_cast<int>(fitted_to_network->width()) == large_size.width &&
                            static_cast<int>(fitted_to_network->height()) == large_size.height;
  Raster reduced;
  if (!fitted_given) reduced = area_resized(rgb, large_size);
  std::vector<Candidate> candidates;
  add_large_faces(network_, fitted_given ? *fitted_to_network : reduced, rgb,
                  smallest_large_pass_face, candidates);
  add_small_faces(network_, rgb, largest_small_pass_face, candidates);
  std::vector<DetectedFace> faces;
  for (const MergedFace& merged : merge_overlapping(std::move(candidates))) {
    if (convincing(network_, rgb, merged)) faces.push_back(merged.face);
  }
  return faces;
}

namespace {

std::variant<FaceDetector, std::string> detector_with(
    std::variant<FaceNetwork, std::string> loaded) {
  if (auto* error = std::get_if<std::string>(&loaded)) return std::move(*error);
  return FaceDetector(std::move(std::get<FaceNetwork>(loaded)));
}

}  // namespace

std::variant<FaceDetector, std::string> make_detector() {
  return detector_with(FaceNetwork::load_embedded());
}

std::variant<FaceDetector, std::string> make_detector(std::span<const std::uint8_t> model) {
  return detector_with(FaceNetwork::load(model));
}

}  // namespace tavolux
