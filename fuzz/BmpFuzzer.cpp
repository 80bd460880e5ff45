// ReadBmp on any bytes: it reads the picture or throws EInvalidGraphic with a reason, reads only
// within the input, and a picture it reads holds exactly the file's pixel bytes.
#include "BmpReader.h"
#include "Exceptions.h"
#include "FuzzCheck.h"

#include <cstring>
#include <string_view>

namespace {

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBitmap bitmap;
    try {
        bitmap = ReadBmp({data, size});
    } catch (const EInvalidGraphic& error) {
        const std::string_view message = error.what();
        FUZZ_CHECK(message.starts_with("Cannot read the BMP: ") && message.size() > 21);
        return 0;
    }
    // Read back from the header by hand: the picture must be the file's rows, in the file's order.
    FUZZ_CHECK(size >= 54);
    const std::uint32_t offset = U32(data + 10);
    const auto width = static_cast<std::int32_t>(U32(data + 18));
    const auto height = static_cast<std::int32_t>(U32(data + 22));
    FUZZ_CHECK(bitmap.PixelFormat() == pf24bit);
    FUZZ_CHECK(bitmap.Width() == width && width > 0);
    FUZZ_CHECK(bitmap.Height() == (height < 0 ? -static_cast<std::int64_t>(height) : height));
    const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    for (int stored = 0; stored < bitmap.Height(); ++stored) {
        const int row = height < 0 ? stored : bitmap.Height() - 1 - stored;
        const std::size_t at = offset + stored * stride;
        FUZZ_CHECK(at + 3 * static_cast<std::size_t>(width) <= size);
        FUZZ_CHECK(std::memcmp(bitmap.ScanLine(row), data + at, 3 * static_cast<std::size_t>(width)) == 0);
    }
    return 0;
}
