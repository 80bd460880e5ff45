/*
 * Turns a bitmap into PNG or BMP bytes in memory, then hands them to the file writer in one piece.
 */
#include "PictureFile.h"

#include "BmpWriter.h"
#include "Exceptions.h"
#include "FileWriting.h"
#include "PngEncoder.h"

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap)
{
    // Returns before the size check below, so an empty indexed picture is left to
    // EncodeIndexedPng.
    if (bitmap.PixelFormat() == pf8bit)
        return EncodeIndexedPng(bitmap.Pixels(), bitmap.Palette());
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        throw EInvalidGraphicOperation("無法寫入 " + std::to_string(bitmap.Width()) + " × " +
                                       std::to_string(bitmap.Height()) + " 像素的圖片");
    std::vector<std::uint8_t> bytes;
    if (!EncodePngRows(bitmap.Pixels(), {}, &bytes))
        throw EOutOfResources("記憶體不足，無法寫成 PNG");
    return bytes;
}

void SavePicture(const TBitmap& bitmap, const std::string& path, TPictureFileType type)
{
    // The argument is encoded in full before the call, so an encoder that throws leaves `path`
    // untouched.
    WriteFileReplacing(path, type == TPictureFileType::Png ? EncodePng(bitmap) : WriteBmp(bitmap));
}
