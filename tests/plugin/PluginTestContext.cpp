/*
 * Creates one GL context before the first test and deletes it after the last, through a global
 * googletest environment; HostContext may only be called between those two points, as it
 * dereferences the pointer unchecked.
 */
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace vyx::test {
namespace {

vyx::host::GLContext* gContext = nullptr;

class ContextEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gContext = new vyx::host::GLContext;
        std::string error;
        ASSERT_TRUE(gContext->Create(error)) << error;
    }
    void TearDown() override
    {
        delete gContext;
        gContext = nullptr;
    }
};

// Registered during static initialisation, before the tests run. googletest owns the environment
// and deletes it.
const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new ContextEnvironment);

} // namespace

vyx::host::GLContext& HostContext()
{
    return *gContext;
}

} // namespace vyx::test
