// TColor: a colour value, red in bits 0-7, green in 8-15 and
// blue in 16-23. A top byte of 0xFF marks a system colour (clBtnFace, ...), which only the
// window layer can turn into red, green and blue.
#pragma once

#include <cstdint>

enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,

    clWindowText = 0xFF000008,
    clBtnFace = 0xFF00000F,
};

constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

constexpr std::uint8_t GetRValue(TColor color) { return color & 0xFF; }
constexpr std::uint8_t GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr std::uint8_t GetBValue(TColor color) { return (color >> 16) & 0xFF; }

constexpr bool IsSystemColor(TColor color) { return (color >> 24) == 0xFF; }
