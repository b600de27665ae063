// The settings as QSettings' INI file in the configuration folder. The file's path is
// worked out at each use, so that a process that changes $XDG_CONFIG_HOME (the tests)
// finds its own.
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <climits>

#include "platform/ui/Settings.h"

namespace {

QString FromUtf8(LPCSTR psz) {
    return QString::fromUtf8(psz != nullptr ? psz : "");
}

CString ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return CString(bytes.constData());
}

QString StorePath() {
    const QString name = FromUtf8(CSettingsStore::GetStoreName());
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + name +
           '/' + name + ".conf";
}

QString Key(const CString& strSection, LPCSTR pszName) {
    return FromUtf8(strSection) + '/' + FromUtf8(pszName);
}

// Writes and makes sure they reached the file.
BOOL Store(const CString& strSection, LPCSTR pszName, const QVariant& value) {
    QSettings settings(StorePath(), QSettings::IniFormat);
    if (!settings.isWritable()) {
        return FALSE;
    }
    settings.setValue(Key(strSection, pszName), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QVariant Load(const CString& strSection, LPCSTR pszName) {
    const QSettings settings(StorePath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return {};
    }
    return settings.value(Key(strSection, pszName));
}

}  // namespace

BOOL CSettingsStore::Read(LPCSTR pszName, int& nValue) const {
    const QVariant value = Load(m_strSection, pszName);
    // The INI file keeps every value as text: an integer is one that reads whole as one. A
    // value written by this process may still be the number it was.
    bool bOk = false;
    qlonglong nRead = 0;
    switch (value.typeId()) {
        case QMetaType::QString:
            nRead = value.toString().trimmed().toLongLong(&bOk, 10);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            nRead = value.toLongLong(&bOk);
            break;
        default:
            break;
    }
    if (!bOk || nRead < INT_MIN || nRead > INT_MAX) {
        return FALSE;
    }
    nValue = static_cast<int>(nRead);
    return TRUE;
}

BOOL CSettingsStore::Read(LPCSTR pszName, CString& strValue) const {
    const QVariant value = Load(m_strSection, pszName);
    if (value.typeId() != QMetaType::QString) {
        return FALSE;
    }
    strValue = ToUtf8(value.toString());
    return TRUE;
}

BOOL CSettingsStore::Read(LPCSTR pszName, std::vector<CString>& values) const {
    const QVariant value = Load(m_strSection, pszName);
    QStringList texts;
    if (value.typeId() == QMetaType::QStringList) {
        texts = value.toStringList();
    } else if (value.typeId() == QMetaType::QString) {
        texts = QStringList{value.toString()};  // a list of one is written as its text
    } else {
        return FALSE;
    }
    values.clear();
    for (const QString& text : texts) {
        if (!text.isEmpty()) {
            values.push_back(ToUtf8(text));
        }
    }
    return TRUE;
}

BOOL CSettingsStore::Write(LPCSTR pszName, int nValue) {
    return Store(m_strSection, pszName, nValue);
}

BOOL CSettingsStore::Write(LPCSTR pszName, LPCSTR pszValue) {
    return Store(m_strSection, pszName, FromUtf8(pszValue));
}

BOOL CSettingsStore::Write(LPCSTR pszName, const std::vector<CString>& values) {
    QStringList texts;
    for (const CString& value : values) {
        if (!value.IsEmpty()) {
            texts.append(FromUtf8(value));
        }
    }
    return Store(m_strSection, pszName, texts);
}

BOOL CSettingsStore::DeleteAll() {
    QSettings settings(StorePath(), QSettings::IniFormat);
    settings.clear();
    settings.sync();
    return settings.status() == QSettings::NoError;
}
