/*
 * Tests the loading of photos from a list of paths, both through the command layer and by calling
 * load_images directly. Worker threads load the photos and report progress as events, which a
 * recording sink collects, while the outcome lists records and errors in input order. The detector
 * maker passed in decides how faces are handled: returning a text means loading without faces,
 * while throwing fails the whole call. Tests that don't concern faces use a maker that returns a
 * text.
 */
#include "import/load_images.h"
#include "app/command_table.h"
#include "base/vips_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include "base/available_parallelism.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "import/import_commands.h"
#include "photo/decode_oriented.h"
#include "temp_dir.h"
#include "test_images.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

// Most of these tests are about the pipeline, not faces: they load without a detector, quickly.
std::variant<FaceDetector, std::string> no_detector() {
  return "face model: not used here";
}

class LoadImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_vips_started(); }

  // Runs the command to its end and gives its JSON. An error reply is recorded as a test failure
  // and gives a null value, since a function returning a value cannot use ASSERT.
  Json call(const std::vector<std::string>& paths) {
    Reply reply = layer.call_and_wait("load_images", Json{{"paths", paths}});
    EXPECT_FALSE(reply.is_error()) << reply.error_message();
    return reply.is_error() ? Json() : reply.json();
  }

  // Payloads come in the order they were recorded, which need not be the order of the paths or of
  // their `current` numbers.
  std::vector<Json> progress_events() {
    std::vector<Json> payloads;
    for (auto& [name, payload] : events.all()) {
      EXPECT_EQ(name, "import-progress");
      payloads.push_back(payload);
    }
    return payloads;
  }

  test::TempDir dir;
  // Must stay above `layer`: members are constructed in order of declaration, and the layer's
  // context is built from this object.
  test::RecordingEvents events;
  CommandLayer layer{{load_images_command(no_detector)}, CommandContext{events, test::no_data_dir}};
};

// A phone's photo folder holds HEIC files: "Add folder" finds them and each loads at its size.
TEST_F(LoadImagesTest, FolderOfHeicPhotosIsFoundAndLoaded) {
  const std::pair<std::string, int> photos[] = {{"DCIM/100APPLE/IMG_0001.HEIC", 40},
                                                {"DCIM/100APPLE/IMG_0002.heic", 50},
                                                {"DCIM/IMG_0003.HEIF", 60},
                                                {"DCIM/IMG_0004.heif", 70}};
  for (const auto& [name, width] : photos) {
    std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
    test::solid(width, 30, {200, 40, 40}).heifsave(dir.file(name).c_str());
  }
  // The fixture's own layer knows only load_images, so finding the files needs one with the full
  // command table.
  CommandLayer commands{all_commands(), CommandContext{events, test::no_data_dir}};
  Reply found =
      commands.call_and_wait("expand_image_paths", Json{{"paths", std::vector{dir.file("DCIM")}}});
  ASSERT_FALSE(found.is_error()) << found.error_message();
  std::vector<std::string> paths = found.json().get<std::vector<std::string>>();
  ASSERT_EQ(paths.size(), std::size(photos));

  Json outcome = call(paths);
  EXPECT_TRUE(outcome["errors"].empty()) << outcome["errors"].dump();
  // Each photo has its own width, so the widths identify the photos. Comparing them as multisets
  // leaves the order in which the folder was searched open.
  std::multiset<int> widths, expected_widths;
  for (const Json& photo : outcome["loaded"]) widths.insert(photo["width"].get<int>());
  for (const auto& [name, width] : photos) expected_widths.insert(width);
  EXPECT_EQ(widths, expected_widths);
}

TEST_F(LoadImagesTest, EmptyListRepliesAtOnceWithoutEvents) {
  Json outcome = call({});
  // Comparing the text also pins the order of the keys and that both lists are present though
  // empty.
  EXPECT_EQ(outcome.dump(), R"({"loaded":[],"errors":[]})");
  EXPECT_TRUE(events.all().empty());
}

TEST_F(LoadImagesTest, ListsPhotosAndErrorsInInputOrderWithOneEventPerPath) {
  // 100 paths, three of them text files, photos of different sizes so that threads finish out
  // of order.
  std::vector<std::string> paths;
  std::set<int> text_files = {3, 50, 99};
  for (int i = 0; i < 100; ++i) {
    std::string path = dir.file("p" + std::to_string(i) + ".jpg");
    if (text_files.count(i)) {
      test::write_bytes(path, "not a photo");
    } else {
      // The width 8 + i is different for each photo, so it later proves which file a record came
      // from; i = 10 gives 18 × 24.
      test::solid(8 + i, 4 + (i * 7) % 50, {10, 200, 10}).jpegsave(path.c_str());
    }
    paths.push_back(path);
  }
  Json outcome = call(paths);
  ASSERT_EQ(outcome["loaded"].size(), 97u);
  ASSERT_EQ(outcome["errors"].size(), 3u);

  // Two cursors step through the two lists while i walks the input, so each list must keep input
  // order by itself. Path 3 is errors[0], for example, and path 4 is then loaded[3].
  std::size_t photo = 0, error = 0;
  for (int i = 0; i < 100; ++i) {
    if (text_files.count(i)) {
      EXPECT_EQ(outcome["errors"][error++].get<std::string>().rfind("decode " + paths[i] + ": ", 0),
                0u);
    } else {
      const Json& record = outcome["loaded"][photo++];
      EXPECT_EQ(record["path"], paths[i]);
      EXPECT_EQ(record["width"], 8 + i);
    }
  }

  auto payloads = progress_events();
  ASSERT_EQ(payloads.size(), 100u);
  std::vector<std::uint64_t> currents;
  std::multiset<std::string> names;
  for (const Json& p : payloads) {
    EXPECT_EQ(p.dump().substr(0, 11), R"({"current":)") << "keys in order current, total, name";
    EXPECT_EQ(p["total"], 100);
    currents.push_back(p["current"]);
    names.insert(p["name"].get<std::string>());
  }
  // Threads may deliver their events out of order, so the numbers are sorted first; they must then
  // be exactly 1 to 100, without gaps or repeats.
  std::sort(currents.begin(), currents.end());
  for (std::uint64_t i = 0; i < 100; ++i) EXPECT_EQ(currents[i], i + 1);
  // Every file is named once, the failed ones too.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(names.count("p" + std::to_string(i) + ".jpg"), 1u);
}

// Paths are not merged: a repeated path yields a record and an event for each time it is listed.
TEST_F(LoadImagesTest, SamePathTwiceGivesTwoIdenticalRecords) {
  std::string path = dir.file("twice.png");
  test::marked_image(30, 20).pngsave(path.c_str());
  Json outcome = call({path, path});
  ASSERT_EQ(outcome["loaded"].size(), 2u);
  EXPECT_EQ(outcome["loaded"][0], outcome["loaded"][1]);
  EXPECT_EQ(events.all().size(), 2u);
}

// Uses the full command table instead of no_detector, so a real detector has to find at least one
// face.
TEST(LoadImagesCommand, FindsFacesWithTheCompiledInModel) {
  test::RecordingEvents events;
  CommandLayer layer{all_commands(), CommandContext{events, test::no_data_dir}};
  Reply reply = layer.call_and_wait(
      "load_images", Json{{"paths", {std::string(SHARED_FACES_DIR) + "/sample1.jpg"}}});
  ASSERT_FALSE(reply.is_error()) << reply.error_message();
  const Json& outcome = reply.json();
  ASSERT_EQ(outcome["loaded"].size(), 1u);
  EXPECT_FALSE(outcome["loaded"][0]["faces"].empty());
}

TEST(LoadImagesWithoutModel, LoadsEveryPhotoWithoutFacesOrErrors) {
  ensure_vips_started();
  test::RecordingEvents events;
  // Four paths allow at most four loading threads: with a parallelism of 2 the maker is expected
  // to run twice, with 16 four times.
  std::vector<std::string> paths(4, std::string(SHARED_FACES_DIR) + "/sample1.jpg");
  int attempts = 0;
  std::mutex attempts_lock;
  DetectorMaker broken = [&]() -> std::variant<FaceDetector, std::string> {
    // The maker can be called from several loading threads at once, so the plain counter needs the
    // lock.
    std::lock_guard guard(attempts_lock);
    ++attempts;
    const std::uint8_t not_a_model[] = {1, 2, 3, 4};
    return make_detector(not_a_model);
  };
  LoadOutcome outcome = load_images(paths, events, broken);
  EXPECT_EQ(events.all().size(), 4u);
  ASSERT_EQ(outcome.loaded.size(), 4u);
  EXPECT_TRUE(outcome.errors.empty());
  for (const auto& photo : outcome.loaded) EXPECT_TRUE(photo.faces.empty());
  // One detector per loading thread, not one per photo.
  EXPECT_EQ(attempts, static_cast<int>(std::min<std::size_t>(4, available_parallelism())));
}

TEST(LoadImagesThreads, NeverStartsMoreLoadingThreadsThanPaths) {
  ensure_vips_started();
  test::TempDir dir;
  std::string path = dir.file("one.png");
  test::marked_image(10, 10).pngsave(path.c_str());
  test::RecordingEvents events;
  // Each loading thread asks for one detector, so counting the calls counts the threads. It is
  // atomic because the maker runs on those threads.
  std::atomic<int> detectors{0};
  DetectorMaker counting = [&]() -> std::variant<FaceDetector, std::string> {
    ++detectors;
    return "face model: not used here";
  };
  LoadOutcome outcome = load_images({path}, events, counting);
  EXPECT_EQ(outcome.loaded.size(), 1u);
  EXPECT_EQ(detectors, 1);
}

TEST(MakeDetector, ReportsAnUnreadableModel) {
  const std::uint8_t not_a_model[] = {1, 2, 3, 4};
  // Four bytes cannot be parsed as the network, and this must come back as a text with the "face
  // model: " prefix, not as an exception.
  auto made = make_detector(not_a_model);
  ASSERT_TRUE(std::holds_alternative<std::string>(made));
  EXPECT_EQ(std::get<std::string>(made).rfind("face model: ", 0), 0u);
}

TEST(LoadImagesFailure, AThreadThatFailsFailsTheWholeCallWithoutPartialResult) {
  ensure_vips_started();
  test::RecordingEvents events;
  // Throwing differs from returning a text: a text only leaves the photos without faces, while an
  // exception must end the import.
  DetectorMaker exploding = []() -> std::variant<FaceDetector, std::string> {
    throw std::runtime_error("out of threads");
  };
  CommandLayer layer({load_images_command(exploding)}, CommandContext{events, test::no_data_dir});
  // Neither file exists, which alone would give one error per path in a normal outcome. The error
  // reply checked here must therefore come from the exception, whose text follows "import failed:
  // ".
  Reply reply = layer.call_and_wait("load_images", Json{{"paths", {"a.jpg", "b.jpg"}}});
  ASSERT_TRUE(reply.is_error());
  EXPECT_EQ(reply.error_message(), "import failed: out of threads");
}

}  // namespace
}  // namespace tavolux
