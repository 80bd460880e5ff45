// ParseDescription on any text: it builds a tree or throws EParserError at a line and column
// inside the text, with a reason. A tree it builds, written out again, reads back the same.
#include "Description.h"
#include "Exceptions.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// NOLINTNEXTLINE(cert-err58-cpp): made before main; a fuzzer that cannot allocate it cannot run.
const std::string kSource = "Fuzz.window";

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\n')
            out += "'#10'";  // a line break cannot stand inside quotes
        else
            out += c == '\'' ? "''" : std::string(1, c);
    }
    return out + "'";
}

void Write(const DescObject& object, std::string& out)
{
    out += "object " + object.name + ": " + object.className + "\n";
    for (const DescProperty& property : object.properties) {
        const DescValue& value = property.value;
        out += property.name + " = ";
        switch (value.kind) {
        case DescValue::Kind::Integer: out += std::to_string(value.integer); break;
        case DescValue::Kind::String: out += Quoted(value.text); break;
        case DescValue::Kind::Identifier: out += value.text; break;
        case DescValue::Kind::Set:
            out += '[';
            for (std::size_t i = 0; i < value.items.size(); ++i)
                out += (i ? ", " : "") + value.items[i];
            out += ']';
            break;
        }
        out += '\n';
    }
    for (const DescObject& child : object.children)
        Write(child, out);
    out += "end\n";
}

bool Same(const DescObject& a, const DescObject& b)
{
    auto sameProperty = [](const DescProperty& p, const DescProperty& q) {
        return p.name == q.name && p.value.kind == q.value.kind && p.value.integer == q.value.integer &&
               p.value.text == q.value.text && p.value.items == q.value.items;
    };
    return a.name == b.name && a.className == b.className &&
           std::equal(a.properties.begin(), a.properties.end(), b.properties.begin(), b.properties.end(),
                      sameProperty) &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), b.children.end(), Same);
}

// The error is at a line of the text and at most one column past that line's last character.
void CheckError(std::string_view text, const EParserError& error)
{
    const std::string_view message = error.what();
    const std::string where =
        kSource + ":" + std::to_string(error.Line()) + ":" + std::to_string(error.Column()) + ": ";
    FUZZ_CHECK(message.starts_with(where) && message.size() > where.size());
    FUZZ_CHECK(error.Line() >= 1 && error.Column() >= 1);
    std::size_t start = 0;
    for (int line = 1; line < error.Line(); ++line) {
        start = text.find('\n', start);
        FUZZ_CHECK(start != std::string_view::npos);
        ++start;
    }
    const std::string_view line = text.substr(start, text.find('\n', start) - start);
    const auto characters =
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    FUZZ_CHECK(error.Column() <= characters + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DescObject root;
    try {
        root = ParseDescription(text, kSource);
    } catch (const EParserError& error) {
        CheckError(text, error);
        return 0;
    }
    std::string written;
    Write(root, written);
    DescObject again;
    try {
        again = ParseDescription(written, kSource);
    } catch (const EParserError& error) {
        std::fprintf(stderr, "the tree, written out, does not read back: %s\n%s", error.what(), written.c_str());
        std::abort();
    }
    FUZZ_CHECK(Same(root, again));
    return 0;
}
