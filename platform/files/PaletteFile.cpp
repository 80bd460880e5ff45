/*
 * Writes a palette as GIMP palette text and reads such text back strictly. Reading a file loads it
 * whole, after checks on its kind and size, and passes the text to the parser, which goes through
 * it once, line by line. Parse errors carry the name, line and column, both counted from 1, the
 * column in bytes. Colour names are skipped on reading, so only the colours survive a round trip.
 */
#include "PaletteFile.h"

#include "Exceptions.h"
#include "Format.h"
#include "SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Each colour is named by the label and its index from 0, so the label must hold no line break. An
// empty palette yields the first line alone, which ParseGimpPalette refuses.
std::string GimpPalette(std::span<const TPaletteEntry> entries, std::string_view label)
{
    std::string text = "GIMP Palette\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TPaletteEntry& e = entries[i];
        text += Format("%3d %3d %3d\t", e.peRed, e.peGreen, e.peBlue);
        text += label;
        text += Format(" %d\n", i);
    }
    return text;
}

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// One line of the text, its CR LF or LF taken off, and where it is.
struct TLine {
    std::string_view text;
    int number;
};

// Hands out views into the text without copying, so the text must outlive both this object and the
// lines taken from it. A final line break does not add an empty line after it.
class TLines {
public:
    explicit TLines(std::string_view text) : rest_(text) {}
    bool Next(TLine& line)
    {
        if (rest_.empty())
            return false;
        const std::size_t end = rest_.find('\n');
        std::string_view text = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        line = {text, ++number_};
        return true;
    }
    int Number() const { return number_; }

private:
    std::string_view rest_;
    int number_ = 0;
};

// May return text.size(), so callers compare before they index.
std::size_t SkipBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && Blank(text[at]))
        ++at;
    return at;
}

// A line that is empty or all blanks counts as a comment too.
bool IsComment(std::string_view text)
{
    const std::size_t at = SkipBlanks(text, 0);
    return at == text.size() || text[at] == '#';
}

}  // namespace

std::vector<TPaletteEntry> ParseGimpPalette(std::string_view text, const std::string& name)
{
    // Takes a column counted from 0 and always throws, so the code after a call runs only when the
    // check passed.
    auto fail = [&](int line, std::size_t column, const std::string& reason) -> void {
        throw EParserError(name, line, static_cast<int>(column) + 1, reason);
    };
    TLines lines(text);
    TLine line{};
    // The match is exact: even a trailing space is refused, though a CR before the line break has
    // already been taken off.
    if (!lines.Next(line) || line.text != "GIMP Palette")
        fail(1, 0, "第一行應是「GIMP Palette」，這不是 GIMP 色盤");

    std::vector<TPaletteEntry> entries;
    bool header = true;  // Name: and Columns: come before the first colour
    while (lines.Next(line)) {
        const std::string_view t = line.text;
        if (IsComment(t))
            continue;
        if (header && t.starts_with("Name:"))
            continue;
        if (header && t.starts_with("Columns:")) {
            std::size_t at = SkipBlanks(t, 8);
            const std::size_t start = at;
            int columns = 0;
            // Stopping once the number passes 256 keeps it from overflowing, however many digits
            // follow; it never exceeds 2569.
            while (at < t.size() && t[at] >= '0' && t[at] <= '9' && columns <= 256)
                columns = columns * 10 + (t[at++] - '0');
            if (at == start || SkipBlanks(t, at) != t.size() || columns > 256)
                fail(line.number, start, "Columns: 後應是 0 到 256 的整數");
            // The count is checked but not kept.
            continue;
        }
        // From here on a "Name:" line is read as a colour and refused for its missing red value.
        header = false;
        static const char* const kChannels[] = {"紅", "綠", "藍"};
        int values[3] = {};
        std::size_t at = 0;
        for (int c = 0; c < 3; ++c) {
            const std::size_t start = SkipBlanks(t, at);
            at = start;
            int value = 0;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9' && value <= 255)
                value = value * 10 + (t[at++] - '0');
            if (at == start) {
                fail(line.number, start,
                     start == t.size() ? "少了" + std::string(kChannels[c]) +
                                             "色值：每行應是紅、綠、藍三個 0 到 255 的整數和可有可無的名稱"
                                       : std::string(kChannels[c]) + "色值應是 0 到 255 的整數");
            }
            // The loop above stops early on a large number, at 999 for "99999"; the remaining
            // digits are passed over so that the message quotes the whole number.
            while (at < t.size() && t[at] >= '0' && t[at] <= '9')
                ++at;
            if (value > 255)
                fail(line.number, start,
                     std::string(kChannels[c]) + "色值「" + std::string(t.substr(start, at - start)) +
                         "」超出 0 到 255");
            // Refuses "12a" and "1.5". After blue, a blank or the line's end is enough, and
            // whatever follows is left unread as the name.
            if (at < t.size() && !Blank(t[at]))
                fail(line.number, start, std::string(kChannels[c]) + "色值應是 0 到 255 的整數");
            values[c] = value;
        }
        if (entries.size() == 256)
            fail(line.number, 0, "顏色超過 256 種");
        entries.push_back({static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
                           static_cast<std::uint8_t>(values[2])});
    }
    if (entries.empty())
        fail(lines.Number() + 1, 0, "色盤裡沒有任何顏色");
    return entries;
}

std::vector<TPaletteEntry> ReadGimpPalette(const std::string& path)
{
    constexpr off_t kMostBytes = 1 << 20;
    auto refuse = [&](const std::string& reason) -> void {
        throw EFOpenError("無法開啟色盤「" + path + "」：" + reason);
    };
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The kind is checked afterwards on the open
    // descriptor, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        refuse(errno == ENOENT ? "檔案不存在" : SystemErrorText(errno));
    // Closes the descriptor on every way out, including the exceptions of refuse and of the
    // parser.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        refuse(SystemErrorText(errno));
    if (S_ISDIR(status.st_mode))
        refuse("這是資料夾，不是檔案");
    if (!S_ISREG(status.st_mode))
        refuse("這不是一般的檔案");
    if (status.st_size > kMostBytes)
        refuse("檔案太大，色盤檔最多 1 MB");
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t size = 0;
    // A read may return less than asked. If the file has shrunk since fstat, the read of 0 ends
    // the loop and the resize drops the unfilled tail; bytes added since then are not read.
    while (size < text.size()) {
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(SystemErrorText(errno));
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    text.resize(size);
    return ParseGimpPalette(text, path);
}
