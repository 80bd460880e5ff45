// Format on any format text with up to four arguments: it formats or throws EConvertError with a
// reason, and what it formats is what the C library's printf makes of the same conversions.
//
// Input: one byte for the argument count (modulo 5), eight little-endian bytes per argument, then
// the format text.
#include "Exceptions.h"
#include "Format.h"
#include "FuzzCheck.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The same conversions for printf: "%Nd" becomes "%Nlld" (N without leading zeros, which printf
// would read as a flag), "%%" stays. Only for formats that Format accepted.
std::string PrintfFormat(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] != '%')
            continue;
        if (format[++i] == '%') {
            out += '%';
            continue;
        }
        int width = 0;
        for (; format[i] != 'd'; ++i)
            width = width * 10 + (format[i] - '0');
        if (width > 0)
            out += std::to_string(width);
        out += "lld";
    }
    return out;
}

// A spare last argument, which printf ignores, keeps the call a formatting one with no arguments.
template <class... Args> std::string Printf(const std::string& format, Args... args)
{
    const int n = std::snprintf(nullptr, 0, format.c_str(), static_cast<long long>(args)..., 0LL);
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, format.c_str(), static_cast<long long>(args)..., 0LL);
    return out;
}

template <class... Args> void Check(std::string_view format, Args... args)
{
    std::string formatted;
    try {
        formatted = Format(format, args...);
    } catch (const EConvertError& error) {
        // The message is a C string: all of it, reason included, must come before any NUL.
        const std::string_view message = error.what();
        const std::size_t reason = message.rfind("\": ");
        FUZZ_CHECK(message.starts_with("Format \"") && reason != std::string_view::npos && reason + 3 < message.size());
        return;
    }
    if (format.find('\0') == std::string_view::npos)  // printf would stop there
        FUZZ_CHECK(formatted == Printf(PrintfFormat(format), args...));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t count = data[0] % 5;
    std::array<std::int64_t, 4> a{};
    std::size_t at = 1;
    for (std::size_t k = 0; k < count; ++k)
        for (int byte = 0; byte < 8; ++byte, ++at)
            if (at < size)
                a[k] |= static_cast<std::int64_t>(static_cast<std::uint64_t>(data[at]) << (8 * byte));
    const std::string_view format =
        at < size ? std::string_view(reinterpret_cast<const char*>(data + at), size - at) : std::string_view();
    switch (count) {
    case 0: Check(format); break;
    case 1: Check(format, a[0]); break;
    case 2: Check(format, a[0], a[1]); break;
    case 3: Check(format, a[0], a[1], a[2]); break;
    default: Check(format, a[0], a[1], a[2], a[3]); break;
    }
    return 0;
}
