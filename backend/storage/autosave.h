#pragma once

#include <filesystem>
#include <string>

#include "commands/command.h"

namespace tavolux {

// recovery.json inside the application data directory, which is created first. Sets `error`
// (and returns an empty path) when the directory is unknown or cannot be created.
std::filesystem::path autosave_path(CommandContext& context, std::string& error);

// Replaces the recovery file with `contents`, stored as given.
Reply write_autosave(CommandContext& context, const std::string& contents);
// The recovery file's text, or null when there is none.
Reply read_autosave(CommandContext& context);
// Deletes the recovery file; a file already gone is no failure.
Reply clear_autosave(CommandContext& context);

}  // namespace tavolux
