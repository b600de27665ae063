// GetOpenFileNameA and GetSaveFileNameA over a QFileDialog.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>
#include <cstring>

#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/FontMatch.h"

namespace {

QWidget* OwnerWidget(HWND hwnd) {
    return reinterpret_cast<QWidget*>(hwnd);
}

QString FromBytes(LPCSTR text) {
    return QString::fromLocal8Bit(text);
}

// "Data log files" / "*.dat;*.log" becomes "Data log files (*.dat *.log)". The
// platform's "*.*" means every file, dotted or not, which is Qt's "*".
QStringList NameFilters(LPCSTR filter) {
    QStringList filters;
    if (filter == nullptr) {
        return filters;
    }
    for (LPCSTR p = filter; *p != '\0';) {
        const QString name = FromBytes(p);
        p += std::strlen(p) + 1;
        if (*p == '\0') {
            break;  // a name without its pattern ends the list
        }
        QStringList patterns = FromBytes(p).split(u';', Qt::SkipEmptyParts);
        p += std::strlen(p) + 1;
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
    }
    return filters;
}

// The caller's buffer text, read no further than its declared size.
QByteArray BoundedText(LPCSTR buffer, DWORD size) {
    const void* end = std::memchr(buffer, '\0', size);
    return QByteArray(buffer, end != nullptr ? static_cast<LPCSTR>(end) - buffer : size);
}

// The result in the caller's form: one full path, or the directory and the
// names (explorer form: each ended by a zero, one more at the end; otherwise
// one line separated by spaces).
QByteArray ResultText(const QStringList& files, DWORD flags) {
    const bool multi = (flags & OFN_ALLOWMULTISELECT) != 0;
    const bool explorer = (flags & OFN_EXPLORER) != 0;
    QByteArray text;
    if (files.size() == 1) {
        text = QFile::encodeName(QFileInfo(files.front()).absoluteFilePath());
        text.append('\0');
        if (multi && explorer) {
            text.append('\0');
        }
        return text;
    }
    text = QFile::encodeName(QFileInfo(files.front()).absolutePath());
    for (const QString& file : files) {
        text.append(explorer ? '\0' : ' ');
        text.append(QFile::encodeName(QFileInfo(file).fileName()));
    }
    text.append('\0');
    if (explorer) {
        text.append('\0');
    }
    return text;
}

// The dialogs run on the thread of their windows; each such thread has its own answer.
thread_local DWORD t_dwLastError = 0;

BOOL Refuse(DWORD dwError) {
    t_dwLastError = dwError;
    return FALSE;
}

// The detail view's size, type and date columns as wide as their longest texts in the
// dialog's font (a date such as "28 Dec 2026 23:59:59"), and the dialog wide enough to keep
// the names readable beside them: Qt's first widths clip the date.
void FitDetailColumns(QFileDialog& dialog) {
    auto* pView = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (pView == nullptr) {
        return;
    }
    const QFontMetrics metrics(pView->font());
    const int nPad = 3 * metrics.horizontalAdvance(QLatin1Char('M'));
    const QString strDate =
        QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    const int widths[] = {
        metrics.horizontalAdvance(QStringLiteral("1,023.9 KiB")) + nPad,
        metrics.horizontalAdvance(QStringLiteral("dat File")) + nPad,
        metrics.horizontalAdvance(strDate) + nPad,
    };
    QHeaderView* pHeader = pView->header();
    int nColumns = 0;
    for (int i = 0; i < 3 && i + 1 < pHeader->count(); ++i) {
        pHeader->resizeSection(i + 1, widths[i]);
        nColumns += widths[i];
    }
    // The names keep room for a log's usual name; the places beside the view and the
    // frame take about as much again as a dozen letters.
    const int nNames = 24 * metrics.horizontalAdvance(QLatin1Char('M'));
    pHeader->resizeSection(0, nNames);
    const int nWanted = nColumns + nNames + 18 * metrics.horizontalAdvance(QLatin1Char('M'));
    if (dialog.width() < nWanted) {
        dialog.resize(nWanted, dialog.height());
    }
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool open) {
    t_dwLastError = 0;
    if (ofn == nullptr || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400 &&
                           ofn->lStructSize != OPENFILENAME_SIZE_FULL)) {
        return Refuse(CDERR_STRUCTSIZE);
    }
    if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return Refuse(CDERR_INITIALIZATION);
    }
    const DWORD flags = ofn->Flags;
    const bool multi = (flags & OFN_ALLOWMULTISELECT) != 0;

    QWidget* owner = OwnerWidget(ofn->hwndOwner);
    QFileDialog dialog(owner);
    // The Chinese labels of Qt's translation want a face that has their glyphs: the
    // owner's (a dialog template's, which falls back to a Ming face), else that fallback.
    dialog.setFont(owner != nullptr ? owner->window()->font()
                                    : uiqt::TemplateFont(QString(), 9, 0, false));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (open) {
        dialog.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode((flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
    }
    if (ofn->lpstrTitle != nullptr) {
        dialog.setWindowTitle(FromBytes(ofn->lpstrTitle));
    }
    if (ofn->lpstrInitialDir != nullptr && *ofn->lpstrInitialDir != '\0') {
        dialog.setDirectory(QFile::decodeName(ofn->lpstrInitialDir));
    }
    const QStringList filters = NameFilters(ofn->lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = ofn->nFilterIndex > 0 ? ofn->nFilterIndex - 1 : 0;
        dialog.selectNameFilter(filters.value(index < filters.size() ? index : 0));
    }
    if (ofn->lpstrDefExt != nullptr && *ofn->lpstrDefExt != '\0') {
        dialog.setDefaultSuffix(FromBytes(ofn->lpstrDefExt));
    }
    const QByteArray initial = BoundedText(ofn->lpstrFile, ofn->nMaxFile);
    if (!initial.isEmpty()) {
        dialog.selectFile(QFile::decodeName(initial));
    }

    FitDetailColumns(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    ofn->lpstrFile[0] = '\0';
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
        ofn->lpstrFileTitle[0] = '\0';
    }
    const QStringList files = dialog.selectedFiles();
    if (!accepted || files.isEmpty()) {
        return FALSE;
    }

    const QByteArray text = ResultText(files, flags);
    if (static_cast<DWORD>(text.size()) > ofn->nMaxFile) {
        return Refuse(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(ofn->lpstrFile, text.constData(), text.size());
    if (filters.contains(dialog.selectedNameFilter())) {
        ofn->nFilterIndex = static_cast<DWORD>(filters.indexOf(dialog.selectedNameFilter()) + 1);
    }
    if (files.size() == 1) {
        const QByteArray name = QFile::encodeName(QFileInfo(files.front()).fileName());
        const qsizetype nameStart =
            text.size() - 1 - (multi && (flags & OFN_EXPLORER) ? 1 : 0) - name.size();
        const qsizetype dot = name.lastIndexOf('.');
        ofn->nFileOffset = static_cast<WORD>(nameStart);
        ofn->nFileExtension =
            static_cast<WORD>(dot >= 0 ? nameStart + dot + 1 : nameStart + name.size());
        if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
            const qsizetype n = std::min<qsizetype>(name.size(), ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, name.constData(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
    }
    return TRUE;
}

}  // namespace

DWORD CommDlgExtendedError() {
    return t_dwLastError;
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, true);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return RunFileDialog(ofn, false);
}

std::string AfxGetDocumentsFolder() {
    // Qt names ~/Documents (or the desktop's own word for it) whether it exists or not.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return QFile::encodeName(folder).toStdString();
}
