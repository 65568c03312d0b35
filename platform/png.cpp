// Both directions go through libpng's simplified interface, which converts any stored colour
// type to the 8-bit RGB the callers hold and chooses the filters and compression itself.
#include "platform/png.h"

#include <png.h>

#include <cstring>

int PngWriteRgb(const char* path, int width, int height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0 || !rgb) return 1;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path, 0, rgb, 0, nullptr);
  png_image_free(&image);
  return ok ? 0 : 1;
}

int PngReadRgb(const char* path, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return 1;
  image.format = PNG_FORMAT_RGB;
  rgb->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) {
    png_image_free(&image);
    rgb->clear();
    return 1;
  }
  *width = int(image.width);
  *height = int(image.height);
  return 0;
}
