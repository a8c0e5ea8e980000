#pragma once

namespace tavolux::gtk {

// Fixed facts about the program, compiled in.
inline constexpr const char* kAppId = "io.github.tavolux.Tavolux";
inline constexpr const char* kProductName = "Tavolux";
inline constexpr const char* kWindowTitle = "Tavolux, Smart Mosaic Builder";
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 940;
inline constexpr int kWindowMinWidth = 1000;
inline constexpr int kWindowMinHeight = 720;
// The editor's background, shown from the window's first frame until the page draws.
inline constexpr const char* kWindowBackground = "#1b1d21";

// The page is served from the program's own URL scheme.
inline constexpr const char* kScheme = "tavolux";
inline constexpr const char* kPageUrl = "tavolux://localhost/index.html";
// Commands that reply with bytes are posted here, followed by the command name.
inline constexpr const char* kCommandPathPrefix = "/__command/";

// Compiled-in resources: the page's built files and the window icon.
inline constexpr const char* kPageResourcePrefix = "/io/github/tavolux/Tavolux/page";
inline constexpr const char* kIconResource = "/io/github/tavolux/Tavolux/icon.png";

// Name of the page's message handler for commands, the window's own services among them.
inline constexpr const char* kCommandHandler = "tavolux";

}  // namespace tavolux::gtk
