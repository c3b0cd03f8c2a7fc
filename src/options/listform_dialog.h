#pragma once

#include "collect/droprecord.h"
#include "collect/listshape.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace namfex {

class FileSystem;
class SettingsStore;
struct OptionSet;

// What the list-shape dialog shows its preview from, and whom it tells about presets.
struct ListFormContext
{
    const DropRecord* lastDrop = nullptr; // the last drop's record; none (or empty): a built-in example
    FileSystem* fileSystem = nullptr;     // reads stats the drop did not note; none: the system's
    std::string collationLocale;          // the order of sorted lists; empty: the environment's
    std::function<void()> presetsChanged; // after a preset was saved or deleted
};

// The dialog "Listenform": every choice of the list shape, the presets ("Vorlagen") and a
// preview of the first lines of the last drop (or of an example) in the shape chosen. Every
// change is in force and stored at once (a pattern or separator field when it is left) and
// makes the shape one set by hand; choosing a preset loads and stores its values. Options that
// exclude each other cannot both be chosen. "Schließen" closes it; there is no OK or Cancel.
//
// It works on the settings store and the option set it is given (both must outlive it).
class ListFormDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewLines = 20;
    // A drop of this many names or more is previewed on a thread of its own.
    static constexpr std::size_t PreviewAsideFrom = 20000;

    ListFormDialog(const OptionSet& options, SettingsStore& store, ListFormContext context, QWidget* parent = nullptr);
    ~ListFormDialog() override;

    // The small questions the dialog asks, replaceable for tests: a preset's name (nothing when
    // cancelled), a yes-or-no question (true for yes), a fault shown to the user.
    std::function<std::optional<QString>(const QString& suggestion)> askName;
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& text)> showFault;

    // The shape's values as the controls show them.
    ShapeValues values() const;
    // The preview's bytes as the list on the clipboard would begin, and the text shown for them.
    // While a large drop's preview is being made they are still those of the one before.
    const std::string& previewBytes() const { return m_previewBytes; }
    bool makingPreview() const { return m_previewRunning; }
    QPlainTextEdit* preview() const { return m_preview; }
    QLabel* previewNote() const { return m_note; }
    QComboBox* presetChoice() const { return m_preset; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* closeButton() const { return m_close; }

    // The text shown for the preview's bytes: TAB as "→" and a gap, each line end as a sign
    // ("↵" CR LF, "↓" LF, "∅" NUL) before the line break; a separated list on one line.
    static QString DisplayText(const std::string& bytes, const ListShape& shape);
    // A separator as typed (with "\t" for a TAB and "\\" for a backslash) and back.
    static QString SeparatorFromField(const QString& typed);
    static QString SeparatorToField(const QString& separator);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    // Puts values into the controls, signalling nothing.
    void showValues(const ShapeValues& values);
    void updateEnabled();
    // A control was changed by hand: stores the shape when it differs and is valid.
    void changed();
    void updatePreview();
    void showPreview(const ShapePreview& preview, const ListShape& shape);
    // The preset choice: its items anew, `selected` chosen (an empty name: the changed state).
    void fillPresets(const QString& selected);
    void presetChosen(int index);
    void saveAs();
    void deleteChosen();
    void storeChosenPreset(const QString& name);

    const OptionSet& m_options;
    SettingsStore& m_store;
    ListFormContext m_context;
    DropRecord m_example;
    ShapeValues m_stored;          // the values last stored
    bool m_storeHoldsShown = true; // every write of them succeeded: the store holds m_stored
    QString m_chosen;              // the chosen preset's name as stored
    QStringList m_columnOrder;     // the columns in the order ticked
    std::string m_previewBytes;
    bool m_showing = false;
    bool m_placed = false;         // kept on the screen once, when first shown
    std::thread m_previewThread;   // makes the preview of a large drop
    bool m_previewRunning = false; // the thread has not handed its preview over yet
    bool m_previewAgain = false;   // the shape changed meanwhile

    QComboBox* m_preset = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QButtonGroup* m_nameForm = nullptr;
    QRadioButton* m_asOptions = nullptr;
    QRadioButton* m_relative = nullptr;
    QRadioButton* m_uri = nullptr;
    QCheckBox* m_noExtension = nullptr;
    QCheckBox* m_quote = nullptr;
    QCheckBox* m_natural = nullptr;
    QCheckBox* m_dirsFirst = nullptr;
    QLineEdit* m_exclude = nullptr;
    QLineEdit* m_include = nullptr;
    QSpinBox* m_depth = nullptr;
    QCheckBox* m_hidden = nullptr;
    QCheckBox* m_size = nullptr;
    QCheckBox* m_modified = nullptr;
    QCheckBox* m_tree = nullptr;
    QButtonGroup* m_lineEnd = nullptr;
    QRadioButton* m_crlf = nullptr;
    QRadioButton* m_lf = nullptr;
    QRadioButton* m_null = nullptr;
    QRadioButton* m_separated = nullptr;
    QLineEdit* m_separator = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace namfex
