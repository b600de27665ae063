// The program's resources handed to the class library for the whole test program, as the
// program's main does; the Windows build's own environment for the app's tests that need
// no widgets.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/ui/ResourceModule.h"
#include "res/Resources.h"

namespace {

class ResourcesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::setlocale(LC_ALL, "");
        AfxSetResourceHandle(&QuarnelResources());
    }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment);

}  // namespace
