/*
 * Runs the linked tests with one shared GL context around them.
 */
#include "tests/gpu/GLTestContext.h"

namespace vyx::test {
vyx::host::GLContext GLTestEnvironment::context;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership and deletes it.
    testing::AddGlobalTestEnvironment(new vyx::test::GLTestEnvironment);
    return RUN_ALL_TESTS();
}
