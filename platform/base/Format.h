// Format: printf-style text formatting limited to what the program uses, and checked.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Formats `format` with integer arguments. Conversions: "%d" (decimal, no padding), "%Nd"
// (right-aligned in at least N characters, spaces in front; N up to 255) and "%%" (a percent
// sign). Every other byte, UTF-8 included, is copied as it stands.
// Throws EConvertError when a conversion is unknown or unfinished, or when the number of
// arguments differs from the number of conversions.
std::string FormatList(std::string_view format, std::initializer_list<std::int64_t> args);

template <std::integral... Args> std::string Format(std::string_view format, Args... args)
{
    return FormatList(format, {static_cast<std::int64_t>(args)...});
}
