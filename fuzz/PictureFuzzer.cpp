// The bytes of a file handed to the picture reader and the colour-table reader: each reads a
// picture within the limits, or throws our error naming the file, and nothing else happens.
#include "Exceptions.h"
#include "FuzzCheck.h"
#include "PictureReader.h"

#include <string_view>

namespace {

// Small enough that every input stays quick; the refusal of larger ones is still exercised.
constexpr TPictureLimits kLimits{1 << 20, 4096, 16};

bool Names(const Exception& error, std::string_view start)
{
    const std::string_view message = error.what();
    return message.starts_with(start) && message.size() > start.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const TBitmap bitmap = DecodePicture(bytes, "fuzz.png", kLimits);
        FUZZ_CHECK(bitmap.PixelFormat() == pf24bit);
        FUZZ_CHECK(bitmap.Width() > 0 && bitmap.Height() > 0);
        FUZZ_CHECK(bitmap.Width() <= kLimits.side && bitmap.Height() <= kLimits.side);
        FUZZ_CHECK(static_cast<std::int64_t>(bitmap.Width()) * bitmap.Height() <= kLimits.pixels);
    } catch (const EInvalidGraphic& error) {
        FUZZ_CHECK(Names(error, "無法開啟「fuzz.png」："));
    } catch (const EOutOfResources&) {
    }
    try {
        const std::vector<TPaletteEntry> table = DecodeColorTable(bytes, "fuzz.png");
        FUZZ_CHECK(!table.empty() && table.size() <= 256);
    } catch (const EInvalidGraphic& error) {
        FUZZ_CHECK(Names(error, "無法從「fuzz.png」讀取色盤："));
    }
    return 0;
}
