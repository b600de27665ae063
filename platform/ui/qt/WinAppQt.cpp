// The application's start and message loop over QApplication.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <memory>

#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"

int CWinApp::Run() {
    return QApplication::exec();
}

BOOL AfxLoadStockTranslations() {
    const ResourceModule* module = AfxGetResourceHandle();
    if (module == nullptr || module->wLanguage == 0 || QCoreApplication::instance() == nullptr) {
        return FALSE;
    }
    // The language identifiers the resources may carry, and Qt's names for them.
    static constexpr struct {
        WORD wLanguage;
        const char* pszLocale;
    } kLocales[] = {{0x0404, "zh_TW"}, {0x0804, "zh_CN"}, {0x0409, "en_US"}};
    const char* pszLocale = nullptr;
    for (const auto& entry : kLocales) {
        if (entry.wLanguage == module->wLanguage) {
            pszLocale = entry.pszLocale;
        }
    }
    if (pszLocale == nullptr) {
        return FALSE;
    }
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" pulls in qtbase and the other modules' catalogues that are installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qt_") + QLatin1String(pszLocale), dir) &&
        !translator->load(QStringLiteral("qtbase_") + QLatin1String(pszLocale), dir)) {
        delete translator;
        return FALSE;
    }
    QCoreApplication::installTranslator(translator);
    return TRUE;
}

ToolkitOptionsUsage AfxGetToolkitOptionsUsage() {
    return {"[Qt options] ",
            "Qt's own options (-platform, -style, -geometry, ...) are taken by Qt.\n"};
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    QApplication qtApp(argc, argv);
    if (app->m_pszDesktopId) {
        QGuiApplication::setDesktopFileName(QString::fromUtf8(app->m_pszDesktopId));
    }
    // Texts are the locale's bytes and lstrcmpA collates by the user's locale.
    std::setlocale(LC_ALL, "");
    AfxLoadStockTranslations();
    // QApplication has taken its own options out of argv.
    return AfxRunApplication(app, std::vector<CString>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
