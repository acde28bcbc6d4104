#pragma once

#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/BucketProbes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The probes of the shader registry's name table, once it is seen to hold
// one shader per name, each found by its name.
inline std::size_t shaderRegistryProbes(const std::vector<std::string>& names)
{
    EXPECT_EQ(ShaderMgr::instance->shaderCount(), int(names.size()));
    for (const std::string& name : names) {
        Ref found = ShaderMgr::instance->findShader(name);
        EXPECT_TRUE(found && static_cast<Shader*>(found.get())->getName() == name) << name;
        if (!found)
            break;
    }
    return probesToFindEach(ShaderMgr::instance->shaderIndex().names());
}
