/*
 * Expands a format in one pass, taking the arguments in step with the conversions. Any mismatch
 * between the two throws EConvertError with the format quoted, so no partial text is returned.
 */
#include "Format.h"

#include "Exceptions.h"

namespace {

constexpr int kMaxWidth = 255;

// The format as a message quotes it: control characters as \xNN, since a NUL would end the
// message's C string (what()) and the reason after it.
std::string Quoted(std::string_view format)
{
    std::string out = "\"";
    for (const char c : format) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped. A
        // line feed becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        } else {
            out += c;
        }
    }
    return out + '"';
}

[[noreturn]] void Fail(std::string_view format, const std::string& what)
{
    throw EConvertError("Format " + Quoted(format) + ": " + what);
}

}  // namespace

std::string FormatList(std::string_view format, std::initializer_list<std::int64_t> args)
{
    std::string out;
    out.reserve(format.size() + 8 * args.size());
    auto arg = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const std::size_t start = i++;
        // "%%" takes no argument.
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i] - '0');
            // Testing after each digit keeps the width from overflowing however many digits
            // follow. A leading zero has no special meaning: "%05d" pads with spaces.
            if (width > kMaxWidth)
                Fail(format, "width at position " + std::to_string(start) + " is over " + std::to_string(kMaxWidth));
            ++i;
        }
        if (i == format.size())
            Fail(format, "conversion at position " + std::to_string(start) + " is unfinished");
        if (format[i] != 'd')
            Fail(format, "conversion '%" + std::string(format.substr(start + 1, i - start)) + "' at position " +
                             std::to_string(start) + " is not supported");
        if (arg == args.end())
            Fail(format, std::to_string(args.size()) + " argument(s) given, more conversions than that");
        const std::string digits = std::to_string(*arg++);
        // The minus sign counts towards the width: "%5d" with -42 gives two spaces and -42. Longer
        // numbers are never cut.
        if (digits.size() < static_cast<std::size_t>(width))
            out.append(width - digits.size(), ' ');
        out += digits;
    }
    // Too few arguments are caught in the loop; this catches too many.
    if (arg != args.end())
        Fail(format, std::to_string(args.size()) + " argument(s) given, " + std::to_string(arg - args.begin()) +
                         " conversion(s) to take them");
    return out;
}
