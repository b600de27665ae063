// The window's tests run beside each other in one wine prefix: each test program keeps the
// program's settings under a registry key of its own, emptied before each test and removed
// at the end, so that no test reads what another left.
#include <gtest/gtest.h>
#include <process.h>

#include <string>

#include "platform/ui/Settings.h"

namespace {

class PrivateSettings : public ::testing::EmptyTestEventListener {
public:
    PrivateSettings() {
        const std::string name = "Quarnel-tests-" + std::to_string(_getpid());
        CSettingsStore::SetStoreName(name.c_str());
    }
    ~PrivateSettings() override { CSettingsStore::DeleteAll(); }
    void OnTestStart(const ::testing::TestInfo&) override { CSettingsStore::DeleteAll(); }
};

const auto* const g_listener = [] {
    auto* pListener = new PrivateSettings;
    ::testing::UnitTest::GetInstance()->listeners().Append(pListener);
    return pListener;
}();

}  // namespace
