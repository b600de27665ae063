// One QApplication for the whole test program, made before the first test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/common/PrivateSettings.h"

namespace {

// Registers itself with GoogleTest during static initialization, so the application is built
// before the first test and destroyed after the last.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps a reference to argc and uses argv, so both must outlive it.
        static int argc = 1;
        static char name[] = "quarnel-tests";
        static char* argv[] = {name, nullptr};
        // The listener list takes ownership; its constructor redirects XDG_CONFIG_HOME before
        // QApplication exists.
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
