#pragma once

#include "platform/question.h"

#include <QPointer>

namespace namfex {

class DocumentOpener;
class InfoFormCommercial;
class MainWindow;
class SettingsStore;
struct OptionSet;

// Gives the main window's "&Optionen", "&Hilfe" and "&Info" their dialogs: the options dialog
// (modal, filled from the option set), the help (local pages or the online manual) and the
// About dialog (modeless, one at a time). Lives as long as the window.
class MainWindowButtons
{
public:
    MainWindowButtons(MainWindow& window, OptionSet& options, SettingsStore& settings, DocumentOpener& opener,
                      QuestionSink& question);

    // The About dialog while it is open.
    InfoFormCommercial* infoForm() const;

private:
    QPointer<InfoFormCommercial> m_info;
};

} // namespace namfex
