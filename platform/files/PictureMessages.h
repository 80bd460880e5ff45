// The words of a failed picture read, shared by the readers in this folder.
#pragma once

#include "PictureReader.h"

#include <cstdint>
#include <string>
#include <string_view>

// "無法開啟「name」：reason".
std::string OpenMessage(const std::string& name, std::string_view reason);

inline constexpr std::string_view kUnsupported =
    "不是能讀的圖片格式（能讀 PNG、JPEG、BMP、GIF，裝有 Qt 影像格式外掛時還有 WebP、TIFF）";
inline constexpr std::string_view kDamaged = "圖片資料損壞或不完整";
inline constexpr std::string_view kEmpty = "檔案是空的";

// The reason for a picture of width x height beyond `limits`.
std::string TooLarge(std::int64_t width, std::int64_t height, const TPictureLimits& limits);

inline bool Fits(std::int64_t width, std::int64_t height, const TPictureLimits& limits)
{
    return width <= limits.side && height <= limits.side && width * height <= limits.pixels;
}
