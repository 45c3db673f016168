/*
 * Writes pictures through libpng's row-by-row interface and reads them through its simplified one.
 * Writing checks the buffer's size, encodes into a neighbouring .partial file, closes it and
 * renames it to the final path. Reading takes the header first, then sizes the buffer and decodes
 * into it. Both report a failure by returning false with a message in `error`.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

struct File {
    std::FILE* handle = nullptr;
    ~File() {
        if (handle)
            std::fclose(handle);
    }
};

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                std::to_string(static_cast<long long>(width) * height * 4) + " bytes, got " +
                std::to_string(rgba.size());
        return false;
    }
    const std::string partial = path + ".partial";
    {
        // Lives in an inner block so that its destructor closes the file before the rename below,
        // and on the early returns too.
        File file;
        file.handle = std::fopen(partial.c_str(), "wb");
        if (!file.handle) {
            error = "cannot write " + partial;
            return false;
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) {
            png_destroy_write_struct(&png, &info);
            error = "libpng could not start";
            return false;
        }
        // Created before setjmp, because a jump that skips the destructor of an object made after
        // it is undefined behaviour in C++.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
        // On an error libpng jumps back here and setjmp returns non-zero, so the calls that encode
        // the picture must come after this point.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            error = "libpng failed writing " + partial;
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
        png_init_io(png, file.handle);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = rgba.data() + static_cast<std::size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                row[x * 3 + 0] = source[x * 4 + 0];
                row[x * 3 + 1] = source[x * 4 + 1];
                row[x * 3 + 2] = source[x * 4 + 2];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Flushed by hand because File's destructor ignores what fclose returns; an error in
        // writing the last buffered bytes, such as a full disk, shows up here.
        if (std::fflush(file.handle) != 0) {
            error = "cannot write " + partial;
            return false;
        }
    }
    std::error_code moved;
    std::filesystem::rename(partial, path, moved);
    if (moved) {
        error = "cannot move " + partial + " to " + path + ": " + moved.message();
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The size depends on the format, so the format has to be set first. With four bytes a pixel,
    // a 2x2 picture takes 16.
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Set only on success; when decoding fails they keep their old values, although `rgba` has
    // already been resized.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace engine
