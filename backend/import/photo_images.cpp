#include "import/photo_images.h"

#include "import/area_resampler.h"
#include "photo/orientation.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/vips_runtime.h"
#include "photo/decode_oriented.h"
#include "photo/stored_photo.h"
#include "photo/upright_rows.h"

namespace tavolux {
namespace {

using vips::VImage;

PixelSize stored_size(PixelSize upright, int orientation) {
  return swaps_sides(orientation) ? PixelSize{upright.height, upright.width} : upright;
}

VImage to_vips(const Raster& rgb) {
  VipsImage* image =
      vips_image_new_from_memory_copy(rgb.data(), rgb.byte_size(), static_cast<int>(rgb.width()),
                                      static_cast<int>(rgb.height()), 3, VIPS_FORMAT_UCHAR);
  if (!image) throw vips::VError();
  return VImage(image).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A picture as stored, turned upright for EXIF orientation `orientation` (given back as it is
// when it already is).
Raster turned_upright(Raster stored, int orientation) {
  if (orientation == 1) return stored;
  bool swap = swaps_sides(orientation);
  Raster upright(swap ? stored.height() : stored.width(), swap ? stored.width() : stored.height());
  UprightRowWriter rows(upright, orientation, stored.width(), stored.height());
  for (std::uint32_t y = 0; y < stored.height(); ++y) rows.write(y, stored.row(y));
  return upright;
}

// Feeds every row of `image` to the resamplers and to `copy`, top to bottom, a strip at a time.
void stream_rows(const VImage& image, std::initializer_list<AreaResampler*> resamplers,
                 UprightRowWriter* copy) {
  constexpr int strip = 16;
  vips::VRegion region = vips::VRegion::new_from_image(image);
  for (int top = 0; top < image.height(); top += strip) {
    int rows = std::min(strip, image.height() - top);
    region.prepare(0, top, image.width(), rows);
    for (int y = top; y < top + rows; ++y) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(region.addr(0, y));
      for (AreaResampler* resampler : resamplers) {
        if (resampler) resampler->add_row(row);
      }
      if (copy) copy->write(static_cast<std::uint32_t>(y), row);
    }
  }
}

std::variant<PhotoImages, std::string> make_images(const std::string& path,
                                                   bool with_detection_image,
                                                   bool with_working_copy, CutFiles cut) {
  // The decoder may shrink as long as the result still covers the detection image.
  auto max_shrink = [](int width, int height) {
    PixelSize fitted = fit_into_box({width, height}, detection_box);
    return std::max(1.0, std::min(static_cast<double>(width) / fitted.width,
                                  static_cast<double>(height) / fitted.height));
  };
  auto opened = open_stored_photo(path, max_shrink, VIPS_ACCESS_SEQUENTIAL, {}, cut);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  auto& photo = std::get<StoredPhoto>(opened);

  PhotoImages images;
  images.full_size = {photo.full_width, photo.full_height};
  try {
    // Resampled as stored and turned upright afterwards: turning the small images is cheap, and
    // area averaging gives the same pixels either way.
    VImage rgb = to_rgb8(photo.image);
    PixelSize source{rgb.width(), rgb.height()};
    auto stored_fit = [&](PixelSize box) {
      return stored_size(fit_into_box(images.full_size, box), photo.orientation);
    };
    PixelSize detection_size = stored_fit(detection_box);
    PixelSize thumbnail_size = stored_fit(thumbnail_box);
    // The small copy, unless the copy itself is no larger.
    bool with_small_copy =
        with_working_copy && std::max(source.width, source.height) > int{small_copy_side};
    PixelSize small_size = stored_fit({int{small_copy_side}, int{small_copy_side}});
    // The thumbnail and the small copy are reduced from the detection image when that is itself
    // a reduction: averaging its 640 pixels costs a fraction of averaging the whole decode again.
    bool via_detection = with_detection_image && detection_size.width <= source.width &&
                         detection_size.height <= source.height;
    std::optional<AreaResampler> detection, thumbnail, small_copy;
    if (with_detection_image) detection.emplace(source, detection_size, 3);
    if (!via_detection) {
      thumbnail.emplace(source, thumbnail_size, 3);
      if (with_small_copy) small_copy.emplace(source, small_size, 3);
    }
    // The copy is taken row by row as decoded, turned upright on the way, unless it must shrink.
    bool copy_fits =
        source.width <= working_copy_box.width && source.height <= working_copy_box.height;
    std::optional<AreaResampler> reduced_copy;
    std::shared_ptr<Raster> copy;
    std::optional<UprightRowWriter> copy_rows;
    if (with_working_copy && copy_fits) {
      PixelSize upright = stored_size(source, photo.orientation);
      copy = new_copy_pixels(static_cast<std::uint32_t>(upright.width),
                             static_cast<std::uint32_t>(upright.height));
      copy_rows.emplace(*copy, photo.orientation, static_cast<std::uint32_t>(source.width),
                        static_cast<std::uint32_t>(source.height));
    } else if (with_working_copy) {
      reduced_copy.emplace(source, fit_into_box(source, working_copy_box), 3);
    }
    stream_rows(rgb,
                {detection ? &*detection : nullptr, thumbnail ? &*thumbnail : nullptr,
                 reduced_copy ? &*reduced_copy : nullptr, small_copy ? &*small_copy : nullptr},
                copy_rows ? &*copy_rows : nullptr);

    Raster stored_detection = detection ? resampled_rgb(*detection) : Raster();
    auto stored_reduction = [&](const std::optional<AreaResampler>& resampler, PixelSize size) {
      return via_detection ? area_resized(stored_detection, size) : resampled_rgb(*resampler);
    };
    images.thumbnail =
        to_vips(turned_upright(stored_reduction(thumbnail, thumbnail_size), photo.orientation));
    auto full_width = static_cast<std::uint32_t>(photo.full_width);
    auto full_height = static_cast<std::uint32_t>(photo.full_height);
    if (reduced_copy) {
      copy =
          std::make_shared<Raster>(turned_upright(resampled_rgb(*reduced_copy), photo.orientation));
    }
    if (copy) images.copy = {std::move(copy), full_width, full_height};
    if (with_small_copy) {
      auto small = std::make_shared<Raster>(
          turned_upright(stored_reduction(small_copy, small_size), photo.orientation));
      images.small_copy = WorkingCopy{std::move(small), full_width, full_height};
    }
    // Last: the smaller images above are reduced from it.
    if (detection)
      images.detection = turned_upright(std::move(stored_detection), photo.orientation);
    return images;
  } catch (const vips::VError& e) {
    return "decode " + path + ": " + vips_failure_text(e);
  }
}

}  // namespace

std::variant<PhotoImages, std::string> make_photo_images(const std::string& path,
                                                         bool with_detection_image,
                                                         bool with_working_copy) {
  // Healthy files are read once. Only where that fails is the file read again, taking what it
  // holds: if that works, the file was cut short; if not, its message is the one to give.
  auto whole = make_images(path, with_detection_image, with_working_copy, CutFiles::fail);
  if (std::holds_alternative<PhotoImages>(whole)) return whole;
  auto part = make_images(path, with_detection_image, with_working_copy, CutFiles::read_part);
  if (auto* images = std::get_if<PhotoImages>(&part)) images->damaged = true;
  return part;
}

}  // namespace tavolux
