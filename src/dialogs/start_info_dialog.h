#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace namfex {

class DialogRunner;
class SettingsStore;
class SystemBeep;

// What a hint needs from the rest of the program.
struct StartInfoServices
{
    SettingsStore& settings;
    SystemBeep& beep;
    DialogRunner& dialogs; // shows the dialog modally
    QIcon icon;            // the main window's icon
    // Whether the other windows of the program wait while the hint is open. Without, the caller
    // refuses their input itself; the window system still delivers drags to them.
    bool blocksOtherWindows = true;
};

// A hint the user can switch off: the text in bold, a check box "Diesen &Hinweis in Zukunft
// nicht mehr anzeigen" and "&OK". OK stores the current version under "_SID" + id when the box
// is ticked; the close box stores nothing. OK has the focus, so Enter presses it; Esc does nothing.
class StartInfoDialog final : public QDialog
{
    Q_OBJECT

public:
    // Loading the dialog: icon, caption, one beep.
    StartInfoDialog(const StartInfoServices& services, const QString& id);

    // The text as it is shown (CR LF and lone CR become line breaks).
    void setInfoText(const QString& text);

    QLabel* InfoLbl() const { return m_infoLbl; }
    QCheckBox* NeverShowAgainChk() const { return m_neverShowAgainChk; }
    QPushButton* OKButton() const { return m_okButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OKButton_Click();
    void fitToText();

    SettingsStore& m_settings;
    QString m_id;
    // Made in tab order: OK, the check box, the label.
    QPushButton* m_okButton;
    QCheckBox* m_neverShowAgainChk;
    QLabel* m_infoLbl;
};

// Shows the hint `text` (run through FormatText once more) unless the user switched hint `id`
// off in this version. x, y: the dialog's top-left corner on the screen in twips; 0 in either
// leaves the dialog where it opens by default. Returns when the dialog has been closed.
void ShowStartInfo(const QString& text, const QString& id, float x, float y, const StartInfoServices& services);

// Whether hint `id` is switched off: its stored value equals this version's bare label,
// character for character.
bool IsHintSuppressed(const SettingsStore& settings, const QString& id);

} // namespace namfex
