#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>

#include "app/image_command_stand_ins.h"
#include "app/image_module_loader.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

// What a call to an image command meets in a module that cannot be used.
std::string load_failure(ImageModuleLoader& module) {
  try {
    module.command("load_images");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "loaded";
}

struct UnusableModule {
  std::string name;
  // Puts the library in `dir` and returns its path.
  std::function<std::string(const test::TempDir& dir)> place;
  // The message: "load image module PATH: " and the loader's words, or a whole text of its own.
  std::string message_after_path;
  // The message only starts so; the rest depends on the build.
  bool open_ended = false;
  bool loader_message = true;
};

// The real module's first `size` bytes, as an interrupted copy leaves it.
std::string cut_module(const test::TempDir& dir, std::uintmax_t size) {
  std::filesystem::copy_file(IMAGE_MODULE, dir / "tavolux-imaging.so");
  std::filesystem::resize_file(dir / "tavolux-imaging.so", size);
  return dir.file("tavolux-imaging.so");
}

std::vector<UnusableModule> unusable_modules() {
  return {
      {"missing", [](const auto& dir) { return dir.file("tavolux-imaging.so"); },
       ": cannot open shared object file: No such file or directory"},
      {"not a library",
       [](const auto& dir) {
         test::write_bytes(dir.file("tavolux-imaging.so"), std::string(200, 'x'));
         return dir.file("tavolux-imaging.so");
       },
       ": invalid ELF header"},
      {"a folder",
       [](const auto& dir) {
         std::filesystem::create_directory(dir / "tavolux-imaging.so");
         return dir.file("tavolux-imaging.so");
       },
       ": cannot read file data: Is a directory"},
      {"cut short", [](const auto& dir) { return cut_module(dir, 1000); },
       ": file cut short: 1000 of ", true},
      {"cut inside its header", [](const auto& dir) { return cut_module(dir, 40); },
       ": file too short"},
      {"no commands entry", [](const auto&) { return std::string(NO_COMMANDS_MODULE); },
       ": undefined symbol: tavolux_image_module_commands"},
      {"another version", [](const auto&) { return std::string(OTHER_VERSION_MODULE); },
       " is version 0.0.1, the program is " PROGRAM_VERSION, false, false},
  };
}

TEST(ImageModuleLoader, AnUnusableModuleIsNamedWithTheReasonAtEveryCall) {
  for (const UnusableModule& c : unusable_modules()) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::string path = c.place(dir);
    ImageModuleLoader module(path, PROGRAM_VERSION);
    std::string expected =
        (c.loader_message ? "load image module " : "image module ") + path + c.message_after_path;
    std::string failure = load_failure(module);
    EXPECT_EQ(c.open_ended ? failure.substr(0, expected.size()) : failure, expected);
    // Tried again, not remembered: the same answer, and nothing of the library left behind.
    EXPECT_EQ(load_failure(module), failure);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "tavolux_image_module_version"), nullptr);
  }
}

TEST(ImageModuleLoader, FindsTheModuleBesideABuildAndInAnInstalledProgramsLibraryFolder) {
  EXPECT_EQ(image_module_path(std::filesystem::path(BUILD_DIR) / "tavolux-automation"),
            std::filesystem::path(IMAGE_MODULE).lexically_normal().string());
  test::TempDir root;
  std::filesystem::path program = root / INSTALL_BINDIR / "tavolux";
  EXPECT_EQ(image_module_path(program),
            (root / INSTALL_MODULE_DIR / "tavolux-imaging.so").lexically_normal().string());
}

CommandContext no_window_context(test::RecordingEvents& events) {
  return CommandContext{events, test::no_data_dir};
}

const char* const export_spec =
    R"({"width": 40, "height": 30, "background": "#ffffff", "dpi": 96, "cells": []})";

// The window's thread only reads the arguments: the module is loaded by the call's worker, and a
// module that cannot be used answers each call with its command's failure prefix.
TEST(ImageCommandStandIns, LoadTheModuleOnTheWorkerAndAnswerItsFailureAsTheCommandsOwn) {
  test::TempDir dir;
  std::string path = dir.file("tavolux-imaging.so");
  ImageModuleLoader module(path, PROGRAM_VERSION);
  test::RecordingEvents events;
  CommandContext context = no_window_context(events);
  std::string reason = path + ": cannot open shared object file: No such file or directory";
  struct Call {
    const char* command;
    Json args;
    std::string prefix;
  };
  std::vector<Call> calls = {
      {"load_images", {{"paths", {"/nowhere/a.jpg"}}}, "import failed: "},
      {"preview_collage", {{"spec", Json::parse(export_spec)}}, "preview task: "},
      {"export_collage",
       {{"spec", Json::parse(export_spec)},
        {"path", dir.file("page.png")},
        {"format", "png"},
        {"quality", 90}},
       "export task: "},
  };
  std::vector<CommandRow> rows = image_command_stand_ins(module);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.command);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const CommandRow& r) {
      return r.name == std::string(call.command);
    });
    ASSERT_NE(row, rows.end());
    CommandJob job;
    ASSERT_NO_THROW(job = row->parse(Arguments(call.command, call.args, &row->arguments)));
    try {
      static_cast<void>(job(context));
      ADD_FAILURE() << "ran without its module";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), "load image module " + reason);
    }
    CommandLayer layer{image_command_stand_ins(module), no_window_context(events)};
    for (int attempt = 0; attempt < 2; ++attempt) {
      Reply reply = layer.call_and_wait(call.command, call.args);
      ASSERT_TRUE(reply.is_error());
      EXPECT_EQ(reply.error_message(), call.prefix + "load image module " + reason);
    }
  }
}

class LoadedImageModule : public ::testing::Test {
 protected:
  ImageModuleLoader module{IMAGE_MODULE, PROGRAM_VERSION};
  test::RecordingEvents events;
  CommandLayer layer{image_command_stand_ins(module), no_window_context(events)};
};

// The program's table states the image commands as the module itself does.
TEST_F(LoadedImageModule, StandInsDeclareWhatTheModulesRowsDeclare) {
  std::vector<CommandRow> stand_ins = image_command_stand_ins(module);
  ASSERT_EQ(stand_ins.size(), 5u);  // import, preview, export, and drawing and cancelling a print
  for (const CommandRow& stand_in : stand_ins) {
    SCOPED_TRACE(stand_in.name);
    const CommandRow& own = module.command(stand_in.name);
    EXPECT_EQ(describe_commands({stand_in}), describe_commands({own}));
    EXPECT_STREQ(stand_in.failure_prefix, own.failure_prefix);
  }
}

TEST_F(LoadedImageModule, ImportsAPhotoAndRefusesBadArgumentsAsTheCommandLayerDoes) {
  Reply reply = layer.call_and_wait("load_images", {{"paths", {FACES_DIR "/sample1.jpg"}}});
  ASSERT_FALSE(reply.is_error()) << reply.error_message();
  ASSERT_EQ(reply.json()["loaded"].size(), 1u);
  EXPECT_EQ(reply.json()["loaded"][0]["width"], 1920);
  EXPECT_FALSE(events.all().empty());

  test::TempDir dir;
  Reply refused = layer.call_and_wait("export_collage", {{"spec", Json::parse(export_spec)},
                                                         {"path", dir.file("page.gif")},
                                                         {"format", "gif"},
                                                         {"quality", 90}});
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(
      refused.error_message().rfind("invalid args `format` for command `export_collage`: ", 0), 0u)
      << refused.error_message();
}

// libvips keeps one error buffer for the process; the module's own per-thread buffer functions
// must take its place for libvips' calls, or one photo's failure would carry others' messages.
TEST_F(LoadedImageModule, EachFailureCarriesOnlyItsOwnLibvipsMessage) {
  test::TempDir dir;
  std::vector<std::vector<std::string>> batches(2);
  for (int i = 0; i < 8; ++i) {
    std::string path = dir.file("broken-" + std::to_string(i) + ".jpg");
    test::write_bytes(path, "no picture in here, only words " + std::to_string(i));
    batches[i % 2].push_back(path);
  }
  std::vector<std::future<Reply>> replies;
  for (const auto& paths : batches) {
    replies.push_back(std::async(std::launch::async, [&, paths] {
      return layer.call_and_wait("load_images", {{"paths", paths}});
    }));
  }
  std::string first_reason;
  for (std::size_t b = 0; b < batches.size(); ++b) {
    Reply reply = replies[b].get();
    ASSERT_FALSE(reply.is_error()) << reply.error_message();
    const Json& errors = reply.json()["errors"];
    ASSERT_EQ(errors.size(), batches[b].size());
    for (const Json& error : errors) {
      std::string message = error.get<std::string>();
      auto own = std::find_if(batches[b].begin(), batches[b].end(), [&](const std::string& path) {
        return message.rfind("decode " + path + ": ", 0) == 0;
      });
      ASSERT_NE(own, batches[b].end()) << message;
      std::string reason = message.substr(("decode " + *own + ": ").size());
      if (first_reason.empty()) first_reason = reason;
      // One libvips message, the same for every file, never another's added to it.
      EXPECT_EQ(reason, first_reason) << message;
      EXPECT_EQ(reason.find("; "), std::string::npos) << message;
      EXPECT_NE(reason, "unknown decoder failure");
    }
  }
}

}  // namespace
}  // namespace tavolux
