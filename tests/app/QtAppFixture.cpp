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

namespace {

// The program's settings go to a configuration folder of this test program's own, emptied
// before each test: no test reads what another left, and none touches the user's.
class PrivateSettings : public ::testing::EmptyTestEventListener {
public:
    PrivateSettings() {
        char szFolder[] = "/tmp/quarnel-app-config-XXXXXX";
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
