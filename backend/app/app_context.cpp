/*
 * Builds the program's display-independent state and the command table on which that state and the
 * page's contract both rest. build_app_context runs assemble on a helper thread and joins it, so
 * the caller gets either a finished context or no return at all. Inside assemble, resource lookups
 * throw on failure, and build_thread turns the exception into text for the caller to print.
 */
#include "app_context.h"

#include <gio/gio.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "app/command_table.h"
#include "app/image_command_stand_ins.h"
#include "app_config.h"
#include "app_version.h"
#include "base/image_format.h"
#include "fatal.h"
#include "render/export_spec.h"
#include "shell_services.h"

namespace tavolux::gtk {

AppContext::AppContext() = default;

AppContext::~AppContext() = default;

std::string app_data_dir(std::string& error) {
  const char* base = g_get_user_data_dir();
  if (!base || !*base) {
    error = "locate data directory: the desktop names no per-user data directory";
    return {};
  }
  g_autofree gchar* dir = g_build_filename(base, kAppId, nullptr);
  return dir;
}

namespace {

GBytesRef lookup_resource(const std::string& path) {
  g_autoptr(GError) error = nullptr;
  GBytesRef bytes{g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error)};
  // The lookup sets the error whenever it returns null, so the message can be read without a
  // further check.
  if (!bytes) throw std::runtime_error(path + ": " + error->message);
  return bytes;
}

std::unique_ptr<AppContext> assemble() {
  auto context = std::make_unique<AppContext>();
  context->icon_png = lookup_resource(kIconResource);
  // Only checks that the page is compiled in.
  lookup_resource(std::string(kPageResourcePrefix) + "/index.html");
  // The services receive a reference to the pointer field itself, which is still null here. The
  // context sits on the heap, so that reference stays valid when its unique_ptr is moved to the
  // caller.
  auto rows = program_commands(context->window);
  // Must come before the next statement, which moves the rows away and leaves nothing to describe.
  context->events.declare(program_contract(rows)["events"]);
  context->commands = std::make_unique<CommandLayer>(std::move(rows),
                                                     CommandContext{context->events, app_data_dir});
  return context;
}

}  // namespace

std::vector<CommandRow> program_commands(MainWindow* const& window) {
  // Made on the first call and kept until the program ends, so the captureless lambda below can
  // use it at any later time.
  static ImageModuleLoader image_module(image_module_path(own_program_path()), kVersion);
  std::vector<CommandRow> rows = image_command_stand_ins(image_module);
  for (CommandRow& row : file_commands()) rows.push_back(std::move(row));
  for (CommandRow& row : shell_service_rows(window, [] { return image_module.take_print_page(); }))
    rows.push_back(std::move(row));
  return rows;
}

Json program_contract(const std::vector<CommandRow>& rows) {
  Json table = describe_commands(rows);
  for (const char* event : window_events()) table["events"].push_back(event);
  table["imageExtensions"] = image_extensions();
  table["outputLimits"] = {
      {"maxSide", max_output_side}, {"maxArea", max_output_area}, {"maxDpi", max_output_dpi}};
  return table;
}

namespace {

struct BuildJob {
  std::unique_ptr<AppContext> context;
  std::string error;
};

void* build_thread(void* data) {
  auto* job = static_cast<BuildJob*>(data);
  // An exception leaving a thread's start function would terminate the program, so its text is
  // carried back in the job.
  try {
    job->context = assemble();
  } catch (const std::exception& e) {
    job->error = e.what();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<AppContext> build_app_context() {
  BuildJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8u << 20);
  pthread_t thread;
  int failed = pthread_create(&thread, &attributes, build_thread, &job);
  pthread_attr_destroy(&attributes);
  if (failed) fatal("unable to create thread with 8MiB stack");
  // The job lives on this stack frame. Joining keeps it alive while the thread writes to it and
  // makes those writes visible to the checks below.
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "tavolux: the generated application context failed during creation: %s\n",
                 job.error.c_str());
    // _exit skips the usual flushing of stdio buffers, so it is done by hand first.
    std::fflush(nullptr);
    _exit(101);
  }
  return std::move(job.context);
}

}  // namespace tavolux::gtk
