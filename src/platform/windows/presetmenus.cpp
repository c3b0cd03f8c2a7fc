// Explorer's "Senden an" entries for the user's presets: a shortcut per preset in the user's
// Send To folder, "Namfex! (Vorlage NAME).lnk", which runs this namfex.exe with "--preset NAME"
// and, after it, the items sent. Every shortcut there whose name begins with "Namfex! (Vorlage "
// is this program's.

#include "platform/presetmenus.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <optional>
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace namfex {
namespace {

const QString LinkPrefix = QStringLiteral("Namfex! (Vorlage ");
const QString LinkSuffix = QStringLiteral(").lnk");

// Releases a COM object when it goes.
template <typename Interface> struct ComObject
{
    Interface* object = nullptr;
    ~ComObject()
    {
        if (object)
            object->Release();
    }
    Interface* operator->() const { return object; }
};

// The name as a part of a file name: what no file name may hold becomes "_".
QString fileNamePart(const QString& name)
{
    QString part = name;
    for (QChar& c : part) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    return part;
}

// `text` as one argument of a command line as Windows programs read it back (CommandLineToArgvW):
// in double quotes, a quote written \", and the backslashes before a quote or the end doubled.
QString quotedArgument(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\') + c;
        backslashes = 0;
    }
    return quoted + QString(backslashes * 2, u'\\') + u'"';
}

struct Link
{
    QString target;
    QString arguments;
    bool operator==(const Link&) const = default;
};

// A new shortcut object and its file side; false when COM gives none.
bool newLink(ComObject<IShellLinkW>& link, ComObject<IPersistFile>& file)
{
    return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                        reinterpret_cast<void**>(&link.object))) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.object)));
}

std::optional<Link> readLink(const QString& path)
{
    ComObject<IShellLinkW> link;
    ComObject<IPersistFile> file;
    if (!newLink(link, file) || FAILED(file->Load(reinterpret_cast<const wchar_t*>(path.utf16()), STGM_READ)))
        return std::nullopt;
    wchar_t target[MAX_PATH] = {};
    wchar_t arguments[INFOTIPSIZE] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) ||
        FAILED(link->GetArguments(arguments, INFOTIPSIZE)))
        return std::nullopt;
    return Link{QString::fromWCharArray(target), QString::fromWCharArray(arguments)};
}

bool writeLink(const QString& path, const Link& wanted, const QString& name)
{
    ComObject<IShellLinkW> link;
    ComObject<IPersistFile> file;
    const std::wstring target = wanted.target.toStdWString();
    const std::wstring description =
        QStringLiteral("Namen mit Namfex! (Vorlage „%1“) kopieren").arg(name).toStdWString();
    return newLink(link, file) && SUCCEEDED(link->SetPath(target.c_str())) &&
           SUCCEEDED(link->SetArguments(wanted.arguments.toStdWString().c_str())) &&
           SUCCEEDED(link->SetDescription(description.c_str())) &&
           SUCCEEDED(link->SetIconLocation(target.c_str(), 0)) &&
           SUCCEEDED(file->Save(reinterpret_cast<const wchar_t*>(path.utf16()), TRUE));
}

} // namespace

QString DefaultDataHome()
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_SendTo, 0, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return folder;
}

PresetMenuUpdate UpdatePresetMenus(const QStringList& presetNames, const QString& folder)
{
    PresetMenuUpdate update;
    QDir dir(folder);
    if (folder.isEmpty() || !dir.mkpath(QStringLiteral("."))) {
        update.written = false;
        return update;
    }
    // The window's thread has COM already; this adds to its count, or starts it for a caller
    // without a window.
    const bool comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    QMap<QString, std::pair<QString, Link>> wanted; // file name: the preset and its shortcut
    for (const QString& name : presetNames) {
        const QString file = LinkPrefix + fileNamePart(name) + LinkSuffix;
        // Two names that differ only where a file name cannot: the first keeps the entry.
        if (wanted.contains(file)) {
            update.leftOut << name;
            continue;
        }
        wanted.insert(file, {name, Link{program, QStringLiteral("--preset ") + quotedArgument(name)}});
    }
    // A shortcut is a link to Qt, and one whose program is gone (a folder moved) a system file.
    for (const QString& file : dir.entryList({LinkPrefix + u'*'}, QDir::Files | QDir::System)) {
        if (wanted.contains(file))
            continue;
        if (dir.remove(file))
            update.changed = true;
        else
            update.written = false;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QString path = QDir::toNativeSeparators(dir.filePath(it.key()));
        if (readLink(path) == it->second)
            continue;
        if (writeLink(path, it->second, it->first))
            update.changed = true;
        else
            update.written = false;
    }
    if (comStarted)
        ::CoUninitialize();
    return update;
}

} // namespace namfex
