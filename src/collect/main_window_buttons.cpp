#include "collect/main_window_buttons.h"

#include "collect/main_window.h"
#include "common/help.h"
#include "dialogs/info_form_commercial.h"
#include "options/option_form.h"

namespace namfex {

MainWindowButtons::MainWindowButtons(MainWindow& window, OptionSet& options, SettingsStore& settings,
                                     DocumentOpener& opener, QuestionSink& question)
{
    window.setOptionsAction([&window, &options, &settings, &opener] {
        ShowOptionsDialog(options, settings, &window, opener);
    });
    window.setHelpAction([&opener, &question] { ShowHelp(opener, question); });
    window.setInfoAction([this, &window, &opener] { ShowInfoForm(m_info, &window, opener); });
}

InfoFormCommercial* MainWindowButtons::infoForm() const
{
    return m_info;
}

} // namespace namfex
