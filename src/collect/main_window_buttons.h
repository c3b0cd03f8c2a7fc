#pragma once

#include "platform/qt/question.h"

#include <QPointer>
#include <functional>

namespace namfex {

class DocumentOpener;
class InfoFormCommercial;
class MainWindow;
class SettingsStore;
struct OptionSet;

// Gives the main window's "&Optionen", "&Hilfe" and "&Info" their dialogs: the options dialog
// (modal, filled from the option set), the help (local pages or the online manual) and the
// About dialog (modeless, one at a time). Lives as long as the window.
//
// The program ends when its last window has closed: `end` is called once the main window has
// closed and no About dialog is open any more, so an About dialog left open outlives the main
// window until it is closed itself.
class MainWindowButtons
{
public:
    MainWindowButtons(MainWindow& window, OptionSet& options, SettingsStore& settings, DocumentOpener& opener,
                      QuestionSink& question, std::function<void()> end = {});

    // The About dialog while it is open.
    InfoFormCommercial* infoForm() const;

private:
    void endWhenAllClosed();

    QPointer<InfoFormCommercial> m_info;
    std::function<void()> m_end;
    bool m_windowClosed = false;
    bool m_infoOpen = false;
    bool m_ended = false;
};

} // namespace namfex
