#pragma once

#include <cstddef>
#include <string>

// Shader blocks named prefix0, prefix1, ... until the text holds `bytes`;
// count: how many.
inline std::string shaderBlocks(const std::string& prefix, std::size_t bytes, int& count)
{
    std::string text;
    count = 0;
    while (text.size() < bytes)
        text += "Shader {\nName \"" + prefix + std::to_string(count++) + "\"\n}\n";
    return text;
}

// `times` include lines that name one script.
inline std::string includeLines(const std::string& name, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += "Include \"" + name + "\"\n";
    return text;
}
