// One QApplication for every test of the program, with the program's own
// resources handed to the class library as the program's main does.

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/ResourceModule.h"
#include "res/Resources.h"
#include "tests/common/PrivateSettings.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateSettings);
        m_app = new QApplication(argc, argv);
        std::setlocale(LC_ALL, "");
        AfxSetResourceHandle(&QuarnelResources());
    }
    void TearDown() override {
        AfxSetResourceHandle(nullptr);
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
