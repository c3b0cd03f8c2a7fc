#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace namfex::test {

// The groups of a desktop or action file as the file managers read it: group name → key → the
// value as it stands in the file (escapes not undone).
inline QMap<QString, QMap<QString, QString>> readKeyFile(const QString& path)
{
    QMap<QString, QMap<QString, QString>> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(u'='); equals > 0 && !line.startsWith(u'#'))
            groups[group].insert(line.left(equals), line.mid(equals + 1));
    }
    return groups;
}

// A string value with its escapes undone ("\s", "\n", "\t", "\r", "\\"); nothing for any other
// escape, which the readers refuse.
inline std::optional<QString> unescapeValue(const QString& raw)
{
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\\') {
            value += raw[i];
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i].unicode()) {
        case 's':
            value += u' ';
            break;
        case 'n':
            value += u'\n';
            break;
        case 't':
            value += u'\t';
            break;
        case 'r':
            value += u'\r';
            break;
        case '\\':
            value += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return value;
}

// The arguments of an Exec value (escapes already undone), read strictly as the Desktop Entry
// format has it: arguments apart by spaces; an argument with a reserved character is in double
// quotes, where a backslash stands before ", `, $ and \ (which must not stand there without one)
// and nowhere else. With `fieldCodes`
// (Dolphin) "%%" is a "%" and "%F" an argument of its own, kept as it is; any other "%" is an
// error. Without (Nemo, which reads the command like a shell without expansions but puts the
// files in place of "%" and a letter anywhere), "%F" is kept and any other "%" is an error.
// Nothing when the value breaks a rule: a file manager would read it otherwise.
inline std::optional<QStringList> splitExec(const QString& exec, bool fieldCodes)
{
    const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1]))
                    return std::nullopt;
                current += exec[++i];
            } else if (c == u'%') {
                if (!fieldCodes || i + 1 == exec.size() || exec[i + 1] != u'%')
                    return std::nullopt;
                current += exec[++i];
            } else if (c == u'$' || c == u'`') {
                return std::nullopt; // a shell would expand it even here
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == u'%' && exec.mid(i, 2) == QStringLiteral("%F") && current.isEmpty() &&
                   (i + 2 == exec.size() || exec[i + 2] == u' ')) {
            current += QStringLiteral("%F");
            ++i;
        } else if (c == u'%') {
            if (!fieldCodes || i + 1 == exec.size() || exec[i + 1] != u'%')
                return std::nullopt;
            current += exec[++i];
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

} // namespace namfex::test
