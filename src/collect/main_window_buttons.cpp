#include "collect/main_window_buttons.h"

#include "collect/main_window.h"
#include "common/help.h"
#include "dialogs/info_form_commercial.h"
#include "options/option_form.h"
#include "options/shapestore.h"
#include "platform/presetmenus.h"

namespace namfex {

MainWindowButtons::MainWindowButtons(MainWindow& window, OptionSet& options, SettingsStore& settings,
                                     DocumentOpener& opener, QuestionSink& question, std::function<void()> end)
    : m_end(std::move(end))
{
    window.setOptionsAction([&window, &options, &settings, &opener] {
        // The file managers' entries follow the presets as they are saved and deleted.
        ShowOptionsDialog(
            options, settings, &window, opener,
            {window.lastDrop(), &window.fileSystem(), {}, [&settings] { UpdatePresetMenus(PresetNames(settings)); }});
    });
    window.setHelpAction([&opener, &question] { ShowHelp(opener, question); });
    window.setInfoAction([this, &window, &opener] {
        const bool opening = !m_info;
        InfoFormCommercial* form = ShowInfoForm(m_info, &window, opener);
        if (opening) {
            // Closed, it deletes itself. (While a widget says it is destroyed, pointers that
            // track it are not yet empty.)
            m_infoOpen = true;
            QObject::connect(form, &QObject::destroyed, &window, [this] {
                m_infoOpen = false;
                endWhenAllClosed();
            });
        }
    });
    QObject::connect(&window, &MainWindow::closed, &window, [this] {
        m_windowClosed = true;
        endWhenAllClosed();
    });
}

void MainWindowButtons::endWhenAllClosed()
{
    if (m_windowClosed && !m_infoOpen && !m_ended && m_end) {
        m_ended = true;
        m_end();
    }
}

InfoFormCommercial* MainWindowButtons::infoForm() const
{
    return m_info;
}

} // namespace namfex
