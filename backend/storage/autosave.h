#pragma once

#include <filesystem>
#include <string>

#include "commands/command.h"

namespace tavolux {

// This window's recovery file, recovery-{process id}.json inside the application data directory,
// which is created first: every running window keeps its own, so that one window's autosave or
// close never touches another's work. Sets `error` (and returns an empty path) when the
// directory is unknown or cannot be created.
std::filesystem::path autosave_path(CommandContext& context, std::string& error);

// Replaces the recovery file with `contents`, stored as given.
Reply write_autosave(CommandContext& context, const std::string& contents);
// The recovery file's text, or null when there is none. Without a file of its own yet, the window
// first takes over the newest one left by a window that is no longer running (also the single
// recovery.json of earlier versions).
Reply read_autosave(CommandContext& context);
// Deletes the recovery file; a file already gone is no failure.
Reply clear_autosave(CommandContext& context);

}  // namespace tavolux
