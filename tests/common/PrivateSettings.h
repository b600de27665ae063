// The program's settings kept away from the user's while tests run: a folder of the test
// program's own, emptied before each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The program's settings go to a configuration folder of this test program's own, emptied
// before each test: no test reads what another left, and none touches the user's.
class PrivateSettings : public ::testing::EmptyTestEventListener {
public:
    PrivateSettings() {
        char szFolder[] = "/tmp/quarnel-test-config-XXXXXX";
        if (mkdtemp(szFolder) != nullptr) {
            m_folder = szFolder;
            setenv("XDG_CONFIG_HOME", szFolder, 1);
        }
    }
    ~PrivateSettings() override {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }

private:
    std::filesystem::path m_folder;
};
