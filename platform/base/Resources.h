// The files compiled into the program: its window description and the picture it carries.
// The program reads no files at run time; it finds these by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct EmbeddedResource {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

// Every stored resource, in the order they were embedded (defined by the generated table).
std::span<const EmbeddedResource> EmbeddedResources();

// The bytes of the resource called `name`. Throws EResNotFound when there is none.
std::span<const std::uint8_t> FindResource(std::string_view name);

// The same bytes seen as text.
std::string_view FindResourceText(std::string_view name);
