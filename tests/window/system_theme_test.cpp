/*
 * Checks that a colour scheme value maps to dark only for the number 1, however many variants wrap
 * it; other numbers and even the string "dark" give light.
 */
#include "system_theme.h"

#include <gtest/gtest.h>

namespace tavolux::gtk {
namespace {

TEST(SystemTheme, ColourSchemeValuesMapToLightOrDark) {
  struct Case {
    GVariant* value;
    const char* theme;
  };
  const Case cases[] = {
      {g_variant_new_uint32(1), "dark"},
      {g_variant_new_uint32(2), "light"},
      {g_variant_new_uint32(0), "light"},
      // Read (portal version 1) wraps the value in one more variant.
      {g_variant_new_variant(g_variant_new_variant(g_variant_new_uint32(1))), "dark"},
      {g_variant_new_string("dark"), "light"},
  };
  for (const auto& c : cases) {
    // New variants start with a floating reference; sinking it makes this loop the owner, matching
    // the unref below.
    g_variant_ref_sink(c.value);
    EXPECT_EQ(SystemTheme::theme_for(c.value), c.theme) << g_variant_print(c.value, TRUE);
    g_variant_unref(c.value);
  }
}

}  // namespace
}  // namespace tavolux::gtk
