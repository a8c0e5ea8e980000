// Measures photo import on generated 24-megapixel JPEGs and prints the figures:
//   import_bench [PHOTOS]   (default 16; needs ImageMagick's convert, exiftool and vipsthumbnail)
// Per-step times are measured one step at a time (CPU time of the whole process, which the other
// programs on the machine do not inflate, and wall time); throughput and peak memory come from
// separate processes so that each run's peak resident size is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>

#include "base/vips_runtime.h"
#include "import/face_detector.h"
#include "import/load_images.h"
#include "import/photo_images.h"
#include "photo/decode_oriented.h"

namespace fs = std::filesystem;
using namespace tavolux;

namespace {

constexpr int distinct_photos = 4;

struct Clock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = process_cpu_ms();

  static double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }
  double wall_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
        .count();
  }
  double cpu_ms() const { return process_cpu_ms() - cpu; }
};

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// 6000 × 4000 photos with camera-like detail (a real group photo enlarged, with sensor-like
// noise), half of them stored sideways with an orientation tag, as cameras do.
std::vector<std::string> make_photos(const fs::path& dir, int count) {
  std::string source = std::string(SHARED_FACES_DIR) + "/sample1.jpg";
  std::vector<std::string> distinct;
  for (int i = 0; i < distinct_photos; ++i) {
    std::string path = (dir / ("distinct" + std::to_string(i) + ".jpg")).string();
    bool sideways = i % 2 == 1;
    std::string command = "convert '" + source + "' -resize 6000x4000! -seed ";
    command += std::to_string(i + 1);
    command += " -attenuate 0.4 +noise Gaussian ";
    command += sideways ? "-rotate -90 " : "";
    command += "-quality 92 '" + path + "'";
    run(command);
    if (sideways) run("exiftool -q -n -Orientation=6 -overwrite_original '" + path + "'");
    distinct.push_back(path);
  }
  std::vector<std::string> photos;
  for (int i = 0; i < count; ++i) {
    std::string path = (dir / ("photo" + std::to_string(i) + ".jpg")).string();
    fs::copy_file(distinct[i % distinct_photos], path);
    photos.push_back(path);
  }
  return photos;
}

std::string thumbnail_url(const vips::VImage& thumbnail) {
  VipsBlob* jpeg =
      thumbnail.jpegsave_buffer(vips::VImage::option()->set("Q", 75)->set("strip", true));
  std::size_t size = 0;
  const void* bytes = vips_blob_get(jpeg, &size);
  gchar* base64 = g_base64_encode(static_cast<const guchar*>(bytes), size);
  std::string url = std::string("data:image/jpeg;base64,") + base64;
  g_free(base64);
  vips_area_unref(VIPS_AREA(jpeg));
  return url;
}

void per_step_figures(const std::vector<std::string>& photos) {
  auto made = make_detector();
  if (auto* error = std::get_if<std::string>(&made)) throw std::runtime_error(*error);
  FaceDetector& detector = std::get<FaceDetector>(made);
  double decode_wall = 0, decode_cpu = 0, detect_wall = 0, detect_cpu = 0, encode_wall = 0,
         encode_cpu = 0, reference_wall = 0, reference_cpu = 0;
  const int n = distinct_photos;
  for (int i = 0; i < n; ++i) {
    const std::string& path = photos[i];
    Clock reference;
    vips::VImage::thumbnail(path.c_str(), 640).jpegsave_buffer();
    reference_wall += reference.wall_ms();
    reference_cpu += reference.cpu_ms();

    Clock decode;
    auto images = std::get<PhotoImages>(make_photo_images(path, true));
    decode_wall += decode.wall_ms();
    decode_cpu += decode.cpu_ms();

    Clock detect;
    auto faces = detector.detect(images.detection);
    detect_wall += detect.wall_ms();
    detect_cpu += detect.cpu_ms();

    Clock encode;
    std::string url = thumbnail_url(images.thumbnail);
    encode_wall += encode.wall_ms();
    encode_cpu += encode.cpu_ms();
  }
  Clock cli;
  for (int i = 0; i < n; ++i) {
    run("vipsthumbnail --size 640 -o " +
        (fs::temp_directory_path() / "import-bench-%s.jpg").string() + " '" + photos[i] +
        "' > /dev/null");
  }
  double cli_ms = cli.wall_ms() / n;
  std::printf("per photo (24 MP JPEG, one thread)          wall ms   cpu ms\n");
  std::printf("  decode, upright, 640 and 320 images       %7.1f  %7.1f\n", decode_wall / n,
              decode_cpu / n);
  std::printf("  face detection                            %7.1f  %7.1f\n", detect_wall / n,
              detect_cpu / n);
  std::printf("  thumbnail JPEG and data URL               %7.1f  %7.1f\n", encode_wall / n,
              encode_cpu / n);
  std::printf("  decode-to-thumbnail (decode + thumbnail)  %7.1f  %7.1f\n",
              (decode_wall + encode_wall) / n, (decode_cpu + encode_cpu) / n);
  std::printf("  libvips thumbnail to 640, in process      %7.1f  %7.1f\n", reference_wall / n,
              reference_cpu / n);
  std::printf("  vipsthumbnail --size 640 command          %7.1f      (includes start-up)\n",
              cli_ms);
  std::printf("  decode-to-thumbnail / in-process libvips thumbnail: %.2f\n",
              (decode_cpu + encode_cpu) / reference_cpu);
}

struct Throughput {
  double photos_per_second = 0;
  double cpu_ms_per_photo = 0;
  long peak_kb = 0;
};

class NoEvents : public EventEmitter {
 public:
  void emit(const std::string&, const Json&) override {}
};

// Child process: load every photo with `threads` threads allowed, print seconds.
int load_in_child(int threads, const std::vector<std::string>& photos) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < threads; ++cpu) CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) return 1;
  ensure_vips_started();
  NoEvents events;
  Clock clock;
  LoadOutcome outcome = load_images(photos, events, [] { return make_detector(); });
  double seconds = clock.wall_ms() / 1000;
  if (!outcome.errors.empty()) {
    std::fprintf(stderr, "%s\n", outcome.errors.front().c_str());
    return 1;
  }
  std::printf("%f\n", seconds);
  return 0;
}

Throughput measure_load(const char* self, int threads, const std::vector<std::string>& photos,
                        const fs::path& list) {
  std::string command =
      std::string("'") + self + "' --child " + std::to_string(threads) + " '" + list.string() + "'";
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", (command + " > '" + list.string() + ".out'").c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
  FILE* out = std::fopen((list.string() + ".out").c_str(), "r");
  double seconds = 0;
  if (!out || std::fscanf(out, "%lf", &seconds) != 1) throw std::runtime_error("no figure");
  std::fclose(out);
  double cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return {photos.size() / seconds, cpu_ms / photos.size(), usage.ru_maxrss};
}

std::vector<std::string> read_list(const std::string& file) {
  std::vector<std::string> paths;
  FILE* in = std::fopen(file.c_str(), "r");
  char line[4096];
  while (in && std::fgets(line, sizeof line, in)) {
    std::string path = line;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    paths.push_back(path);
  }
  if (in) std::fclose(in);
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--child")
      return load_in_child(std::atoi(argv[2]), read_list(argv[3]));

    int count = argc > 1 ? std::max(distinct_photos, std::atoi(argv[1])) : 16;
    fs::path dir = fs::temp_directory_path() / ("tavolux-import-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("making %d photos of 6000 × 4000 in %s …\n", count, dir.c_str());
    std::fflush(stdout);
    auto photos = make_photos(dir, count);
    std::printf("photo file size: %.1f MB\n", fs::file_size(photos[0]) / 1e6);
    fs::path list = dir / "list.txt";
    {
      FILE* out = std::fopen(list.c_str(), "w");
      for (const auto& p : photos) std::fprintf(out, "%s\n", p.c_str());
      std::fclose(out);
    }

    ensure_vips_started();
    per_step_figures(photos);

    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    Throughput one = measure_load(argv[0], 1, photos, list);
    Throughput all = measure_load(argv[0], static_cast<int>(cores), photos, list);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load_images, %d photos (machine load average %.1f on %ld cores):\n", count,
                load[0], cores);
    std::printf("  1 thread:   %5.2f photos/s, %5.1f cpu ms/photo, peak memory %5.1f MB\n",
                one.photos_per_second, one.cpu_ms_per_photo, one.peak_kb / 1024.0);
    std::printf("  %ld threads:  %5.2f photos/s, %5.1f cpu ms/photo, peak memory %5.1f MB\n", cores,
                all.photos_per_second, all.cpu_ms_per_photo, all.peak_kb / 1024.0);
    std::printf("  speed-up of %ld threads over 1: %.2f\n", cores,
                all.photos_per_second / one.photos_per_second);
    fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
