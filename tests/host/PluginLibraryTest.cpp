// Loading plugin modules: entry points found, and failures that say why.

#include "host/PluginLibrary.h"

#include "FakePluginRecord.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vyx::host;

TEST(PluginLibrary, ResolvesBothEntryPoints)
{
    PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load(FAKE_PLUGIN_PATH, error)) << error;
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_NE(library.PlugMain(), nullptr);
    EXPECT_NE(library.SetLogCallback(), nullptr);
    // Symbol finds other exports by name too, and gives null for a name the module doesn't have.
    EXPECT_NE(library.Symbol("FakePluginLastRecord"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    // Unloading must also clear the entry point, because a kept pointer would lead into code that
    // is no longer mapped.
    EXPECT_EQ(library.PlugMain(), nullptr);
}

// The system loader looks for a name without a slash in its library search path, not in the
// current folder, so Load has to handle this case itself.
TEST(PluginLibrary, BareFileNameMeansTheCurrentFolder)
{
    const std::filesystem::path plugin(FAKE_PLUGIN_PATH);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(plugin.parent_path());
    PluginLibrary library;
    std::string error;
    const bool loaded = library.Load(plugin.filename().string(), error);
    // The current folder belongs to the whole process, so it is restored before the result is
    // checked and later tests are not affected.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(loaded) << error;
}

TEST(PluginLibrary, FailuresCarryTheLoadersReason)
{
    struct Case {
        std::string path;
        std::vector<std::string> expected;
    };
    // The three cases fail at different stages: no file at all, a module that opens but lacks
    // plugMain, and an existing file, this source text, that isn't a module.
    const Case cases[] = {
        {"/no/such/plugin.so", {"cannot load plugin '/no/such/plugin.so'", "No such file"}},
        {NOT_A_PLUGIN_PATH, {"is not an FFGL plugin", "does not export plugMain"}},
        {__FILE__, {"cannot load plugin", "invalid ELF header"}},
    };
    for (const Case& c : cases) {
        PluginLibrary library;
        std::string error;
        EXPECT_FALSE(library.Load(c.path, error)) << c.path;
        EXPECT_FALSE(library.IsLoaded());
        for (const std::string& part : c.expected)
            EXPECT_NE(error.find(part), std::string::npos) << "got: " << error;
    }
}
