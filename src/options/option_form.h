#pragma once

#include "options/listform_dialog.h"
#include "options/optionset.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace namfex {

class ClickablePicture;
class DocumentOpener;
class SettingsStore;

// The options dialog "Namfex! Optionen": the fourteen option flags as radio buttons in six
// frames, the file-name mask with its "Alle" button and tip, the maker's banner, "&Listenform…"
// (the list shape's own dialog) and "Schließen". Every choice is in force and stored the moment
// it is made; there is no OK or Cancel. Neither Enter nor Esc does anything.
//
// It works on the process-wide option set and the settings store it is given (both must
// outlive it); the main window is the window whose topmost state the "&Ja"/"&Nein" choices
// change and from which the dialog is placed. Built afresh for every opening.
class OptionForm final : public QDialog
{
    Q_OBJECT
public:
    // Runs the load steps: the mask tip, topmost when flag 10 is set, the caption, and the
    // place 700 twips right of and below the main window's corner.
    OptionForm(OptionSet& options, SettingsStore& store, QWidget* mainWindow, DocumentOpener& opener);

    // Puts the option set into the controls: the mask into the mask box, then for flags 0 to
    // 13 in turn selects the button of a set flag (deselecting the others of its frame) or
    // deselects the button of a clear one. A frame with two set flags thus shows the higher
    // one, a frame with none shows none. Writes nothing and changes nothing in the option set.
    void FillOptionsDialog();

    // Set only while FillOptionsDialog runs, so that the clicks the fill raises save nothing.
    bool FillingDialog() const { return m_filling; }

    // A click on option button `index`: "&Ja" (10) and "&Nein" (11) put the main window into
    // or out of the topmost band at once; then all fourteen flags are rebuilt from the
    // buttons (a frame without a selected button gives "0"s) and stored under "Options".
    // Ignored while the dialog is being filled.
    void SaveOptions(int index);

    // The mask box was left for another control of the dialog: the text becomes the mask,
    // unchanged, and is stored under "Mask".
    void TakeOverMask(const QString& text);

    QLineEdit* MaskeTB() const { return m_maske; }
    QRadioButton* Opt(int index) const { return m_opt.at(index); }
    // 0 "Schließen", 1 "Alle".
    QPushButton* Command1(int index) const { return m_command.at(index); }

    // What "&Listenform…" shows its preview from (none set: an example) and whom it tells
    // about presets.
    void setListFormContext(ListFormContext context) { m_listForm = std::move(context); }
    QPushButton* ListFormButton() const { return m_listFormButton; }
    // Opens the list-shape dialog modal, as "&Listenform…" does.
    void ShowListForm();
    // 0 the mask caption, 1 the mask tip.
    QLabel* Label1(int index) const { return m_label.at(index); }
    // Frame k holds the buttons of option group k (0 to 5); frame 6 holds the mask.
    QGroupBox* Frame1(int index) const { return m_frame.at(index); }
    ClickablePicture* Image1() const { return m_image; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Opt_Click(int index);
    void Command1_Click(int index);
    void MaskeTB_Validate();
    void select(int index);
    void deselect(int index);

    OptionSet& m_options;
    SettingsStore& m_store;
    QWidget* m_mainWindow;
    DocumentOpener& m_opener;
    bool m_filling = false;

    std::array<QGroupBox*, OptionGroupCount> m_frame{};    // by option group; none for a list-shape option
    std::array<QButtonGroup*, OptionGroupCount> m_group{}; // by option group; none for a text option
    std::array<QRadioButton*, OptionCount> m_opt{};
    std::array<QLabel*, 2> m_label{};
    std::array<QPushButton*, 2> m_command{};
    QLineEdit* m_maske = nullptr;
    ClickablePicture* m_image = nullptr;
    QPushButton* m_listFormButton = nullptr;
    ListFormContext m_listForm;
};

// What the main window's "&Optionen" button does: builds the dialog, fills it from the option
// set and shows it modal until it is closed.
// `listForm`: what its "&Listenform…" dialog shows the preview from.
void ShowOptionsDialog(OptionSet& options, SettingsStore& store, QWidget* mainWindow, DocumentOpener& opener,
                       ListFormContext listForm = {});

} // namespace namfex
