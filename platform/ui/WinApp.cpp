#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <memory>

#include "platform/ui/Icon.h"
#include "platform/ui/ResourceModule.h"

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    return QApplication::exec();
}

int CWinApp::ExitInstance() {
    return 0;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return AfxLoadIcon(nIDResource);
}

BOOL CWinApp::Enable3dControlsStatic() {
    return TRUE;
}

void CWinApp::OnHelp() {}

BOOL CWinApp::OnCmdMsg(UINT nID, UINT nCode) {
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const MessageMapEntry* entry = map->lpEntries; entry->nMessage != 0; ++entry) {
            if (entry->nMessage == WM_COMMAND && entry->nCode == nCode && entry->nID == nID) {
                LRESULT result = 0;
                return entry->pfnThunk(
                    this, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0, &result);
            }
        }
    }
    return FALSE;
}

const MessageMap* CWinApp::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, FALSE, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWinApp::GetMessageMap() const {
    return GetThisMessageMap();
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

void AfxEnableControlContainer() {}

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
    app->m_arguments.clear();
    for (int i = 1; i < argc; ++i) {
        app->m_arguments.emplace_back(argv[i]);
    }
    if (!app->InitInstance()) {
        const int code = app->ExitInstance();
        app->m_pMainWnd = nullptr;
        return code;
    }
    app->Run();
    const int code = app->ExitInstance();
    app->m_pMainWnd = nullptr;
    return code;
}
