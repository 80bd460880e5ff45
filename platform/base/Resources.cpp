/*
 * Looks up embedded resources by exact name, the first match winning, and returns views of their
 * bytes, not copies.
 */
#include "Resources.h"

#include "Exceptions.h"

#include <string>

std::span<const std::uint8_t> FindResource(std::string_view name)
{
    for (const EmbeddedResource& resource : EmbeddedResources())
        if (resource.name == name)
            return resource.bytes;
    throw EResNotFound("No stored resource is named \"" + std::string(name) + "\"");
}

std::string_view FindResourceText(std::string_view name)
{
    const auto bytes = FindResource(name);
    // The length comes from the resource, so the text needs no terminating NUL.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
