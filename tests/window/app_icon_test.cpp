/*
 * Checks that the icon bundled as a resource decodes to the expected pixel format, that unusable
 * bytes give a null pixbuf plus a message, and that setting an icon without a window does nothing.
 * The tests share one lookup helper, and each releases the bytes it gets from it.
 */
#include "app_icon.h"

#include <gtest/gtest.h>

#include "app_config.h"

namespace tavolux::gtk {
namespace {

// Returns a reference the caller owns and must drop with g_bytes_unref.
GBytes* compiled_in_icon() {
  GBytes* png = g_resources_lookup_data(kIconResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  EXPECT_NE(png, nullptr) << "the icon is missing from the bundle";
  return png;
}

TEST(AppIcon, CompiledInIconDecodesToRgbaAt512) {
  GBytes* png = compiled_in_icon();
  std::string error;
  GObjectRef<GdkPixbuf> icon = decode_app_icon(png, error);
  ASSERT_NE(icon, nullptr) << error;
  EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), 512);
  EXPECT_EQ(gdk_pixbuf_get_height(icon.get()), 512);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon.get()));
  EXPECT_EQ(gdk_pixbuf_get_n_channels(icon.get()), 4);
  EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(icon.get()), 8);
  g_bytes_unref(png);
}

TEST(AppIcon, UnusableIconIsReportedWithTheDecodeStepFirst) {
  GBytes* real = compiled_in_icon();
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(real, &size));
  // A PNG cut short after its header, and bytes that are no image at all.
  GBytes* truncated = g_bytes_new(data, 64);
  // The 16 counts the characters without the closing null.
  GBytes* garbage = g_bytes_new_static("not a png at all", 16);
  for (GBytes* bad : {truncated, garbage}) {
    std::string error;
    EXPECT_EQ(decode_app_icon(bad, error), nullptr);
    EXPECT_EQ(error.rfind("decode application icon: ", 0), 0u) << error;
    // The message must be longer than its prefix, so the decoder's own reason has to follow the
    // step name.
    EXPECT_GT(error.size(), std::string("decode application icon: ").size());
  }
  g_bytes_unref(truncated);
  g_bytes_unref(garbage);
  g_bytes_unref(real);
}

TEST(AppIcon, StartupStepWithoutAWindowDoesNothing) {
  GBytes* garbage = g_bytes_new_static("x", 1);
  // These bytes are no image, so an empty answer shows that the missing window settles the result
  // before any decode error.
  EXPECT_EQ(set_window_icon(nullptr, garbage), "");
  g_bytes_unref(garbage);
}

}  // namespace
}  // namespace tavolux::gtk
