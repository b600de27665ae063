// One QApplication for the whole test program, made before the first test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The program's settings go to a configuration folder of this test program's own, emptied
// before each test: no test reads what another left, and none touches the user's.
class PrivateSettings : public testing::EmptyTestEventListener {
public:
    PrivateSettings() {
        char szFolder[] = "/tmp/quarnel-config-XXXXXX";
        if (mkdtemp(szFolder) != nullptr) {
            m_folder = szFolder;
            setenv("XDG_CONFIG_HOME", szFolder, 1);
        }
    }
    ~PrivateSettings() override {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    void OnTestStart(const testing::TestInfo&) override {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }

private:
    std::filesystem::path m_folder;
};

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "quarnel-tests";
        static char* argv[] = {name, nullptr};
        testing::UnitTest::GetInstance()->listeners().Append(new PrivateSettings);
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
