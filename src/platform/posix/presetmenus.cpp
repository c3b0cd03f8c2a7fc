#include "platform/presetmenus.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

namespace namfex {
namespace {

const QString FilePrefix = QStringLiteral("namfex-preset");
const QString DolphinFolder = QStringLiteral("kio/servicemenus");
const QString NemoFolder = QStringLiteral("nemo/actions");

bool hasControlCharacter(const QString& name)
{
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return true;
    return false;
}

// The caption of a preset's entry.
QString caption(const QString& name)
{
    return QStringLiteral("Namen mit Namfex! (Vorlage „%1“) kopieren").arg(name);
}

// `text` as one argument of a command line in double quotes: a backslash before ", `, $ and \,
// the characters that keep a meaning inside them.
QString quotedArgument(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// `value` as the value of a key in a desktop or action file: a backslash doubled, and a space
// at its start written as "\s", as the reader would drop it.
QString keyValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    if (escaped.startsWith(u' '))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

// The command of a preset's entry; `fieldCodes`: "%" starts a field code, so a literal one is doubled.
QString execLine(const QString& name, bool fieldCodes)
{
    QString argument = quotedArgument(name);
    if (fieldCodes)
        argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    return keyValue(QStringLiteral("namfex --preset ") + argument + QStringLiteral(" %F"));
}

QByteArray dolphinFile(const QStringList& names)
{
    QString actions;
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString id = QStringLiteral("preset%1").arg(i);
        actions += id + u';';
        text += QStringLiteral("\n[Desktop Action %1]\nName=%2\nIcon=namfex\nExec=%3\n")
                    .arg(id, keyValue(caption(names[i])), execLine(names[i], true));
    }
    // Laid out as the package's own service menu, which passes as a desktop file of an application
    // that is never shown by itself.
    return (QStringLiteral("[Desktop Entry]\nType=Application\nName=Namfex!\nNoDisplay=true\nExec=namfex %F\n"
                           "Icon=namfex\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                           "MimeType=application/octet-stream;inode/directory;\nActions=") +
            actions + u'\n' + text)
        .toUtf8();
}

QByteArray nemoFile(const QString& name)
{
    return (QStringLiteral("[Nemo Action]\nActive=true\nName=%1\nExec=%2\nIcon-Name=namfex\nSelection=notnone\n"
                           "Extensions=any;\nQuote=double\nDependencies=namfex;\n")
                .arg(keyValue(caption(name)), execLine(name, false)))
        .toUtf8();
}

// A file name for the preset's Nemo entry that no name can make unsafe or too long.
QString nemoFileName(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return FilePrefix + u'-' + QString::fromLatin1(digest) + QStringLiteral(".nemo_action");
}

// Makes the program's files in `folder` exactly `wanted` (file name → content).
void matchFolder(const QString& folder, const QMap<QString, QByteArray>& wanted, QFile::Permissions permissions,
                 PresetMenuUpdate& update)
{
    const QDir dir(folder);
    for (const QString& file : dir.entryList({FilePrefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden)) {
        if (wanted.contains(file))
            continue;
        update.changed = true;
        update.written = QFile::remove(dir.filePath(file)) && update.written;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QString path = dir.filePath(it.key());
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == it.value() &&
            (existing.permissions() & permissions) == permissions)
            continue;
        existing.close();
        update.changed = true;
        QSaveFile file(path);
        const bool saved = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
                           file.write(it.value()) == it.value().size() && file.setPermissions(permissions) &&
                           file.commit();
        update.written = saved && update.written;
    }
}

} // namespace

QString DefaultDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

PresetMenuUpdate UpdatePresetMenus(const QStringList& presetNames, const QString& dataHome)
{
    PresetMenuUpdate update;
    QStringList dolphin;
    QMap<QString, QByteArray> nemo;
    for (const QString& name : presetNames) {
        if (hasControlCharacter(name)) {
            update.leftOut.append(name);
            continue;
        }
        dolphin.append(name);
        // Nemo replaces "%" and the letter after it in the whole command, quoted or not, and has
        // no way to keep a "%" as it is.
        if (name.contains(u'%'))
            update.leftOutOfNemo.append(name);
        else
            nemo.insert(nemoFileName(name), nemoFile(name));
    }
    QMap<QString, QByteArray> dolphinFiles;
    if (!dolphin.isEmpty())
        dolphinFiles.insert(FilePrefix + QStringLiteral("s.desktop"), dolphinFile(dolphin));
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    matchFolder(dataHome + u'/' + DolphinFolder, dolphinFiles, readWrite | QFile::ExeOwner, update);
    matchFolder(dataHome + u'/' + NemoFolder, nemo, readWrite, update);
    return update;
}

} // namespace namfex
