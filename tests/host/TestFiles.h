/*
 * Turns the running gtest test's suite and name into a directory, wiped and recreated on each
 * call, and writes fixture text byte for byte.
 */
#pragma once
// Scratch files for host tests: a fresh folder per test under gtest's
// temporary directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path FreshTestFolder()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vyx_host_tests" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
