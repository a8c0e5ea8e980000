#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavolux::gtk {

// The test build lets WebDriver drive the main view; the shipped build does not. Which one this
// is depends on how automation.cpp was compiled.
bool automation_build();

// Test build: allows automation on `context` and hands `view` to the sessions that start, and
// tells the page (before its scripts run) that it may offer its bridge to WebDriver scripts.
// Shipped build: does nothing.
void allow_automation(WebKitWebContext* context, WebKitWebView* view,
                      WebKitUserContentManager* content);

// Test build: the PDF that printing writes without a dialog (TAVOLUX_PRINT_EXPORT), or "" to show
// the print dialog. Shipped build: always "".
std::string print_export_file();

}  // namespace tavolux::gtk
