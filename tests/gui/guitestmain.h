#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace namfex::test {

// Makes the window the active one and waits until it is. (QTest::qWaitForWindowActive also
// counts a dialog as active while its parent window has the focus.)
[[nodiscard]] inline bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

} // namespace namfex::test

// Runs a Qt Test class with the per-user settings and data (the file managers' entries) in a fresh temporary folder,
// set before the application (and so any settings access) exists.
#define NAMFEX_GUI_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QTemporaryDir home;                                                                                            \
        if (!home.isValid())                                                                                           \
            return 2;                                                                                                  \
        ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);                                                    \
        ::setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit().constData(), 1);          \
        ::setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit().constData(), 1);       \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
