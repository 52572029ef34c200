#pragma once
// One headless GL context per test executable, made current for every test.

#include "host/GLContext.h"
#include "sdk/GLFunctions.h"

#include <gtest/gtest.h>

#include <string>

namespace vyx::test {

class GLTestEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(context.Create(error)) << error;
        std::string missing;
        ASSERT_TRUE(vyxgl::LoadGLFunctions(missing)) << "missing " << missing;
    }
    void TearDown() override { context.Destroy(); }

    static vyx::host::GLContext context;
};

} // namespace vyx::test
