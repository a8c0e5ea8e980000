/*
 * Times the steps of importing one photo, by running each of them separately on every distinct
 * photo of the set and averaging over photos and rounds. The images made in one step are the input
 * of the detection and thumbnail steps after it, so the order within the loop matters. load_one is
 * then timed as a whole, beside a plain libvips thumbnail as the yardstick. Any step that fails to
 * give its expected result throws, so a failure never shows up as a short time.
 */
#include "step_profile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

#include "base/base64.h"
#include "import/area_resampler.h"
#include "import/box_fit.h"
#include "import/face_detector.h"
#include "import/face_network.h"
#include "import/load_one.h"
#include "import/photo_images.h"
#include "photo/decode_oriented.h"
#include "photo/working_copies.h"

namespace tavolux::bench {
namespace {

constexpr int rounds = 2;

// Counts the processor time of all threads of the process, so work a library hands to threads of
// its own is included.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Keeps running sums for one step. The averages divide by `samples`, so measure() must have run at
// least once before cpu() or wall() is read.
struct StepTime {
  double cpu_ms = 0, wall_ms = 0;
  int samples = 0;

  // The result of `step` is not returned; a step whose output is needed later assigns it to a
  // variable captured by reference.
  void measure(const std::function<void()>& step) {
    auto wall = std::chrono::steady_clock::now();
    double cpu = process_cpu_ms();
    step();
    cpu_ms += process_cpu_ms() - cpu;
    wall_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    ++samples;
  }
  double cpu() const { return cpu_ms / samples; }
  double wall() const { return wall_ms / samples; }
};

// Encodes the thumbnail as JPEG and wraps it in a base64 data URL. The blob belongs to this
// function and `bytes` points into it, so it is released only after append_base64 has read it.
std::string thumbnail_url(const vips::VImage& thumbnail) {
  VipsBlob* jpeg =
      thumbnail.jpegsave_buffer(vips::VImage::option()->set("Q", 75)->set("strip", true));
  std::size_t size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(vips_blob_get(jpeg, &size));
  std::string url = "data:image/jpeg;base64,";
  append_base64({bytes, size}, url);
  vips_area_unref(VIPS_AREA(jpeg));
  return url;
}

}  // namespace

void print_step_profile(const PhotoSet& photos) {
  auto made = make_detector();
  if (auto* error = std::get_if<std::string>(&made)) throw std::runtime_error(*error);
  // Refers into `made`, which therefore has to live as long as the detector is used; `network`
  // depends on `loaded` in the same way.
  FaceDetector& detector = std::get<FaceDetector>(made);
  auto loaded = FaceNetwork::load_embedded();
  if (auto* error = std::get_if<std::string>(&loaded)) throw std::runtime_error(*error);
  FaceNetwork& network = std::get<FaceNetwork>(loaded);
  // In memory only, as large as the import's: the copies are made and kept as the import does.
  WorkingCopies copies(std::nullopt, max_copy_memory_bytes, 0);
  // The largest reduction that still covers the detection box, as the import allows itself.
  PixelSize fitted = fit_into_box({photos.width, photos.height}, detection_box);
  // Rounding to whole pixels can make the two ratios differ, and the smaller one keeps both sides
  // large enough. Were 6000 × 4000 fitted to 640 × 427, the ratios would be 9.375 and about 9.368,
  // and 9.368 would be used.
  double shrink = std::min(static_cast<double>(photos.width) / fitted.width,
                           static_cast<double>(photos.height) / fitted.height);

  // `large_pass` is the network's run on the image reduced to fit 256 × 256, `small_pass` its run
  // on the full detection image: the names do not refer to the size of the input.
  StepTime decode, images, large_pass, small_pass, detect, encode, whole, reference;
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& path : photos.distinct) {
      // std::get throws when the variant holds something else, which ends the profile on a failed
      // decode.
      decode.measure([&] { std::get<UprightImage>(decode_oriented(path, shrink)); });
      std::variant<PhotoImages, std::string> made_images;
      images.measure([&] { made_images = make_photo_images(path, true, true); });
      const auto& small = std::get<PhotoImages>(made_images);
      // Resized outside any measure() call, so that the network's figure on the small image holds
      // the network alone.
      Raster large_input =
          area_resized(small.detection, fit_into_box({static_cast<int>(small.detection.width()),
                                                      static_cast<int>(small.detection.height())},
                                                     {256, 256}));
      large_pass.measure([&] { network.find(large_input); });
      small_pass.measure([&] { network.find(small.detection); });
      detect.measure([&] { detector.detect(small.detection); });
      encode.measure([&] { thumbnail_url(small.thumbnail); });
      whole.measure([&] { std::get<PhotoMeta>(load_one(&detector, path, &copies)); });
      reference.measure(
          [&] { vips::VImage::thumbnail(path.c_str(), detection_box.width).jpegsave_buffer(); });
    }
  }
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf(
      "%s, %d × %d, where one photo's import goes (one thread, per photo, load average %.1f):\n",
      photos.label.c_str(), photos.width, photos.height, load[0]);
  std::printf("  step                                                  cpu ms  wall ms\n");
  auto row = [](const char* name, double cpu, double wall) {
    std::printf("  %-52s %7.1f  %7.1f\n", name, cpu, wall);
  };
  // The rows overlap and must not be added up: make_photo_images starts again from the file, and
  // the detector's figure stands beside those of its network passes.
  row("decode at reduced scale, upright", decode.cpu(), decode.wall());
  row("  + 640, 320, 256 images and copy (make_photo_images)", images.cpu(), images.wall());
  row("face network alone on the 256 image", large_pass.cpu(), large_pass.wall());
  row("face network alone on the 640 image", small_pass.cpu(), small_pass.wall());
  row("face detection: both passes and second looks", detect.cpu(), detect.wall());
  row("thumbnail JPEG and data URL", encode.cpu(), encode.wall());
  row("load_one keeping the copies, all of the above", whole.cpu(), whole.wall());
  row("reference: libvips thumbnail 640 + JPEG", reference.cpu(), reference.wall());
  // With 30 ms for detection and 120 ms for load_one the share is 25 %; against a reference of 60
  // ms the ratio is 2.00.
  std::printf("  face detector's share of load_one: %.0f %%; load_one / reference: %.2f (cpu)\n",
              100 * detect.cpu() / whole.cpu(), whole.cpu() / reference.cpu());
}

}  // namespace tavolux::bench
