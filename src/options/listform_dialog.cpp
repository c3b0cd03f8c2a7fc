/*
 * Edits the list shape (the key/value pairs, ShapeValues, that shape each drop's list), keeps its
 * named presets and previews the result. The constructor reads the stored values and the chosen
 * preset's name from the SettingsStore, shows them through showValues and fills the preset box.
 * Every user edit then goes through changed, which turns the controls back into values with
 * values(), checks them with ReadListShape, saves them only when they parse and redraws the
 * preview. presetChosen loads presets, saveAs writes them and deleteChosen removes them; each
 * keeps ChosenPresetKey in step through storeChosenPreset. The preview runs PreviewShape on the
 * last drop or on a built-in example, directly for small records and on one worker thread at a
 * time for large ones.
 */
#include "options/listform_dialog.h"

#include "collect/collation.h"
#include "options/optionset.h"
#include "options/optiontable.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/filesystem.h"
#include "platform/qt/windowsystem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace namfex {
namespace {

// The caption of the list-shape option stored under `key`, with "&" before `accessKey`'s first
// occurrence (case as written).
QString tableCaption(std::string_view key, QChar accessKey)
{
    // A key with no option group in the table gives an empty caption, so the control is left
    // without text.
    const OptionGroup* option = OptionOfKey(key);
    if (!option)
        return {};
    QString caption = OptionTableText(option->caption);
    // indexOf is case sensitive here, so 'E' and 'e' are different access keys. When the character
    // does not occur, the caption gets no access key.
    const qsizetype at = caption.indexOf(accessKey);
    if (at >= 0)
        caption.insert(at, QLatin1Char('&'));
    return caption;
}

// This is the first entry of the preset box when the stored values match no preset. Its empty item
// data is what presetChosen, deleteChosen and changed test for.
const QString Changed = QStringLiteral("(geändert)");
// showValues joins patterns back into the field with this same character, so the field's text and
// patternsFromField stay in one format.
const QChar PatternSeparator = QLatin1Char(';');

// Patterns as one text: separated by ";", blanks around them ignored.
QStringList patternsFromField(const QString& text)
{
    // For example, " *.tmp; ;build " gives "*.tmp" and "build". A field holding only separators or
    // blanks gives no pattern at all.
    QStringList patterns;
    for (const QString& part : text.split(PatternSeparator))
        if (const QString pattern = part.trimmed(); !pattern.isEmpty())
            patterns.push_back(pattern);
    return patterns;
}

// A few files and a folder with German names, as if the user had dropped "Dokumente".
DropRecord exampleDrop()
{
    constexpr std::int64_t March2024 = 1710403200; // 2024-03-14, midday in Central Europe
    const struct
    {
        const char* path;
        std::int64_t size;
        std::uint32_t place;
    } files[] = {
        {"/home/benutzer/Dokumente/Rechnung 10.pdf", 48213, 0},
        {"/home/benutzer/Dokumente/Übersicht 2024.ods", 17022, 2},
        {"/home/benutzer/Dokumente/Rechnung 9.pdf", 51877, 3},
        {"/home/benutzer/Dokumente/Brief an Jörg.odt", 9310, 4},
        {"/home/benutzer/Dokumente/.notizen.txt", 412, 5},
        {"/home/benutzer/Dokumente/Fotos/Urlaub am Meer.jpg", 2480112, 0},
        {"/home/benutzer/Dokumente/Fotos/Geburtstag.png", 903551, 1},
    };
    NameList fileNames, dirNames;
    std::vector<FoundDetail> fileDetails, dirDetails;
    std::int64_t modified = March2024;
    // Each file's modified time is one day and 3671 seconds after the one before. The first file
    // gets March2024 + 90071, so a date column in the example shows a different date on each line.
    for (const auto& file : files) {
        fileNames.appendKept(fileNames.arena()->store(file.path));
        fileDetails.push_back({{file.size, modified += 86400 + 3671, true}, file.place});
    }
    dirNames.appendKept(dirNames.arena()->store("/home/benutzer/Dokumente/Fotos"));
    dirDetails.push_back({{0, March2024 + 7200, true}, 1});

    // The rules go to start before addItem and addWalk add the dropped folder and the names walked
    // beneath it. The flags turned on here let the record carry the hidden name, the sizes and
    // dates, and the places given above.
    WalkRules rules;
    rules.hidden = true;
    rules.entryStats = true;
    rules.listingPlaces = true;
    DropRecord record;
    record.start(rules);
    record.addItem("/home/benutzer/Dokumente", EntryKind::Folder, {0, March2024, true});
    record.addWalk(fileNames, fileDetails, dirNames, dirDetails);
    return record;
}

// The first line says where the preview's names come from: the last drop, else a drop too large
// for a preview, else no drop yet. Then one line follows for each gap the preview reports. The
// lines are joined with newlines for the word-wrapped note label.
QString previewNoteText(bool fromDrop, bool tooLarge, const ShapePreview& preview)
{
    QStringList lines;
    if (fromDrop)
        lines << QStringLiteral("Vorschau aus den Namen der letzten Übergabe (die ersten %1 Zeilen).")
                     .arg(ListFormDialog::PreviewLines);
    else if (tooLarge)
        lines << QStringLiteral(
            "Die letzte Übergabe hatte zu viele Namen für eine Vorschau; gezeigt wird ein Beispiel.");
    else
        lines << QStringLiteral("Noch keine Übergabe: gezeigt wird ein Beispiel.");
    if (preview.namesMissing)
        lines << QStringLiteral("Diese Listenform nimmt Namen auf, die die letzte Übergabe nicht gesammelt hat; "
                                "sie fehlen in der Vorschau.");
    if (preview.noColumnValues)
        lines << QStringLiteral("Die Spalten bleiben in der Vorschau leer: die letzte Übergabe hat Größe und "
                                "Datum nicht gelesen.");
    if (preview.treeOrderGuessed)
        lines << QStringLiteral("Ohne Sortierung folgt der Baum in der Vorschau der Reihenfolge der letzten "
                                "Übergabe, nicht der der Ordner.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// askName, confirm and showFault are callable members that open modal Qt dialogs. saveAs,
// deleteChosen and presetChosen reach the user only through them.
ListFormDialog::ListFormDialog(const OptionSet& options, SettingsStore& store, ListFormContext context, QWidget* parent)
    : QDialog(parent), m_options(options), m_store(store), m_context(std::move(context)), m_example(exampleDrop())
{
    // Cancel gives nullopt. An accepted empty text comes back as an empty string, which saveAs
    // checks with PresetNameFault.
    askName = [this](const QString& suggestion) -> std::optional<QString> {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, QStringLiteral("Vorlage speichern"), QStringLiteral("&Name der Vorlage:"),
                                  QLineEdit::Normal, suggestion, &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    confirm = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Listenform"), question) == QMessageBox::Yes;
    };
    showFault = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Listenform"), text); };

    setWindowTitle(QStringLiteral("Listenform"));
    buildControls();
    // Above the options dialog when that is kept above all other windows.
    if (m_options.isSet(OptOnTopYes))
        SetAlwaysOnTop(this, true);

    // m_stored is what changed compares against before it saves. showValues sets m_showing while
    // it sets the controls, so filling them here stores nothing.
    m_stored = ReadStoredShapeValues(m_store);
    showValues(m_stored);
    const QString chosen = m_store.ReadValue(OptionTableText(ChosenPresetKey));
    m_chosen = chosen;
    const std::optional<ShapeValues> chosenValues = chosen.isEmpty() ? std::nullopt : PresetValues(m_store, chosen);
    // The chosen preset is selected only while its values still equal the stored ones; a preset
    // saved again or deleted since shows "(geändert)". The one exception is nothing stored and no
    // preset chosen: that is the default shape, so Standard is selected.
    if (chosenValues && *chosenValues == m_stored)
        fillPresets(chosen);
    else
        fillPresets(m_stored.empty() && chosen.isEmpty() ? StandardPresetName : QString());
    // The preview comes last so that it renders the m_stored just read.
    updatePreview();
}

ListFormDialog::~ListFormDialog()
{
    // The thread reads the record and the file system, and posts to this dialog: it ends first.
    if (m_previewThread.joinable())
        m_previewThread.join();
}

// Settings sit in grid column 0 and the preview in column 1, which takes the extra width. The
// close row spans both columns.
void ListFormDialog::buildControls()
{
    auto* layout = new QGridLayout(this);
    auto* settings = new QVBoxLayout;
    layout->addLayout(settings, 0, 0);

    // The presets.
    auto* presetRow = new QHBoxLayout;
    auto* presetLabel = new QLabel(QStringLiteral("&Vorlage:"), this);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("Preset"));
    m_preset->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_preset->setMinimumContentsLength(16);
    presetLabel->setBuddy(m_preset);
    m_preset->setAccessibleName(QStringLiteral("Vorlage"));
    m_save = new QPushButton(QStringLiteral("&Speichern unter…"), this);
    m_delete = new QPushButton(QStringLiteral("&Löschen"), this);
    m_delete->setAccessibleName(QStringLiteral("Vorlage löschen"));
    m_save->setObjectName(QStringLiteral("SavePreset"));
    m_delete->setObjectName(QStringLiteral("DeletePreset"));
    presetRow->addWidget(presetLabel);
    presetRow->addWidget(m_preset, 1);
    presetRow->addWidget(m_save);
    presetRow->addWidget(m_delete);
    settings->addLayout(presetRow);

    // Both helpers connect clicked, which Qt emits only for user actions and not for setChecked.
    // So showValues can set boxes without calling changed.
    const auto check = [this](QLayout* into, const QString& caption, std::string_view key) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(OptionTableText(key));
        into->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &ListFormDialog::changed);
        return box;
    };
    const auto radio = [this](QLayout* into, QButtonGroup* group, const QString& caption, const QString& name) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        group->addButton(button);
        into->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &ListFormDialog::changed);
        return button;
    };
    // Returns the group box's inner layout, so the controls added to it end up inside the frame.
    const auto frame = [this](QBoxLayout* into, const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        auto* inner = new QVBoxLayout(box);
        into->addWidget(box);
        return inner;
    };

    // Names.
    QVBoxLayout* names = frame(settings, QStringLiteral("Namen"));
    m_nameForm = new QButtonGroup(this);
    m_asOptions = radio(names, m_nameForm, QStringLiteral("Wie in den &Optionen eingestellt (mit oder ohne Pfad)"),
                        QStringLiteral("NameAsOptions"));
    // The button group makes the three name forms exclusive. values() writes a key only for
    // Relative or Uri, so "as in the options" is stored as neither key.
    m_relative = radio(names, m_nameForm, tableCaption(ShapeKey::Relative, QLatin1Char('r')),
                       OptionTableText(ShapeKey::Relative));
    m_uri = radio(names, m_nameForm, tableCaption(ShapeKey::Uri, QLatin1Char('f')), OptionTableText(ShapeKey::Uri));
    m_noExtension = check(names, tableCaption(ShapeKey::NoExtension, QLatin1Char('E')), ShapeKey::NoExtension);
    m_quote = check(names, tableCaption(ShapeKey::Quote, QLatin1Char('A')), ShapeKey::Quote);

    // Order and build beside the columns.
    auto* orderRow = new QHBoxLayout;
    settings->addLayout(orderRow);
    QVBoxLayout* order = frame(orderRow, QStringLiteral("Reihenfolge und Aufbau"));
    m_natural = check(order, tableCaption(ShapeKey::Natural, QLatin1Char('Z')), ShapeKey::Natural);
    m_dirsFirst = check(order, QStringLiteral("Verzeichnisse vor Date&ien"), ShapeKey::DirsFirst);
    m_tree = check(order, tableCaption(ShapeKey::Tree, QLatin1Char('B')), ShapeKey::Tree);
    QVBoxLayout* columns = frame(orderRow, QStringLiteral("Spalten nach dem Namen"));
    m_size = check(columns, QStringLiteral("&Größe"), "ColumnSize");
    m_modified = check(columns, QStringLiteral("Änderungs&datum"), "ColumnModified");
    m_size->setAccessibleName(QStringLiteral("Spalte Größe"));
    m_modified->setAccessibleName(QStringLiteral("Spalte Änderungsdatum"));
    // The columns follow each other in the order they were ticked.
    for (const auto& [box, column] : {std::pair(m_size, "size"), std::pair(m_modified, "modified")}) {
        box->setToolTip(QStringLiteral("Nach dem Namen ein Tabulator und der Wert. Mehrere Spalten folgen in der "
                                       "Reihenfolge, in der sie angekreuzt wurden."));
        // Removing before appending keeps each column at most once. Unticking a box drops its
        // column from the order.
        connect(box, &QCheckBox::toggled, this, [this, column = QString::fromLatin1(column)](bool on) {
            m_columnOrder.removeAll(column);
            if (on)
                m_columnOrder << column;
        });
    }
    columns->addStretch(1);

    // Which names.
    QVBoxLayout* which = frame(settings, QStringLiteral("Auswahl"));
    auto* fields = new QGridLayout;
    which->addLayout(fields);
    const QString patternTip = QStringLiteral(
        "Muster für ganze Namen: * für beliebig viele Zeichen, ? für eines, [a-z] für eines aus einer Menge; "
        "Groß- und Kleinschreibung zählt nicht. Mehrere Muster durch ; trennen, z. B. *.tmp; build");
    // The accessible name is the caption without '&' and ':'. For example, "Höchste &Tiefe:"
    // becomes "Höchste Tiefe".
    const auto field = [&](int row, const QString& caption, const QString& name, QWidget* input) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(input);
        input->setObjectName(name);
        QString accessible = caption;
        accessible.remove(QLatin1Char('&'));
        accessible.remove(QLatin1Char(':'));
        input->setAccessibleName(accessible);
        fields->addWidget(label, row, 0);
        fields->addWidget(input, row, 1);
    };
    m_exclude = new QLineEdit(this);
    m_exclude->setToolTip(QStringLiteral("Namen (auch von Ordnern), die hier passen, fehlen in der Liste; "
                                         "ein passender Ordner wird nicht durchsucht. ") +
                          patternTip);
    field(0, QStringLiteral("Auslassen (&Muster):"), OptionTableText(ShapeKey::Exclude), m_exclude);
    m_include = new QLineEdit(this);
    m_include->setToolTip(QStringLiteral("Nur Dateien, deren Name hier passt, kommen in die Liste. ") + patternTip);
    field(1, QStringLiteral("&Nur Dateien (Muster):"), OptionTableText(ShapeKey::Include), m_include);
    // A value of 0 shows as "unbegrenzt". values() writes MaxDepth only above 0.
    m_depth = new QSpinBox(this);
    m_depth->setRange(0, 999);
    m_depth->setSpecialValueText(QStringLiteral("unbegrenzt"));
    m_depth->setToolTip(QStringLiteral("Wie viele Ebenen unter einem gezogenen Ordner in die Liste kommen."));
    field(3, QStringLiteral("Höchste &Tiefe:"), OptionTableText(ShapeKey::MaxDepth), m_depth);
    auto* patternHint = new QLabel(QStringLiteral("Mehrere Muster durch ; trennen, z. B. *.tmp; build"), this);
    // The hint takes row 2, between the pattern fields and the depth in row 3.
    fields->addWidget(patternHint, 2, 0, 1, 2);
    m_hidden = check(which, tableCaption(ShapeKey::Hidden, QLatin1Char('P')), ShapeKey::Hidden);
    // editingFinished fires on Return or when focus leaves the field, not on every keystroke, so a
    // half-typed pattern is neither parsed nor stored.
    for (QLineEdit* edit : {m_exclude, m_include})
        connect(edit, &QLineEdit::editingFinished, this, &ListFormDialog::changed);
    // valueChanged fires on each step and on setValue as well, which is why showValues blocks this
    // box's signals while it sets the depth.
    connect(m_depth, &QSpinBox::valueChanged, this, &ListFormDialog::changed);

    // Line ends.
    QVBoxLayout* endsFrame = frame(settings, QStringLiteral("Nach jedem Namen"));
    auto* ends = new QGridLayout;
    endsFrame->addLayout(ends);
    // All four line-end choices share one group. CR LF writes no key, so it is what an empty value
    // list means.
    m_lineEnd = new QButtonGroup(this);
    const auto endChoice = [&](const QString& caption, const QString& name, int row, int column) {
        auto* place = new QHBoxLayout;
        ends->addLayout(place, row, column);
        return radio(place, m_lineEnd, caption, name);
    };
    m_crlf = endChoice(QStringLiteral("&CR LF (Standard)"), QStringLiteral("LineEndCrLf"), 0, 0);
    m_lf = endChoice(QStringLiteral("LF (Uni&x)"), OptionTableText(ShapeKey::LineFeed), 0, 1);
    m_null = endChoice(QStringLiteral("NUL nach &jedem Namen"), OptionTableText(ShapeKey::Null), 1, 0);
    auto* separatorRow = new QHBoxLayout;
    ends->addLayout(separatorRow, 2, 0, 1, 2);
    m_separated = radio(separatorRow, m_lineEnd, tableCaption(ShapeKey::Separator, QLatin1Char('h')) + QLatin1Char(':'),
                        OptionTableText(ShapeKey::Separator));
    m_separator = new QLineEdit(this);
    m_separator->setObjectName(QStringLiteral("SeparatorText"));
    m_separator->setAccessibleName(QStringLiteral("Trennzeichen"));
    m_separator->setToolTip(
        QStringLiteral("Steht zwischen den Namen. Die Tabulatortaste wechselt zum nächsten Feld: für einen "
                       "Tabulator \\t eingeben, für einen umgekehrten Schrägstrich \\\\."));
    m_separator->setMaximumWidth(120);
    separatorRow->addWidget(m_separator);
    separatorRow->addStretch(1);
    auto* separatorHint = new QLabel(QStringLiteral("Tabulator als Trennzeichen: \\t eingeben"), this);
    endsFrame->addWidget(separatorHint);
    connect(m_separator, &QLineEdit::editingFinished, this, &ListFormDialog::changed);
    settings->addStretch(1);

    // The preview.
    auto* previewColumn = new QVBoxLayout;
    layout->addLayout(previewColumn, 0, 1);
    auto* previewLabel = new QLabel(QStringLiteral("Vorscha&u:"), this);
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops four spaces wide in the fixed font keep columns aligned after DisplayText puts "→"
    // before each tab.
    m_preview->setTabStopDistance(QFontMetricsF(m_preview->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    // The minimum size is 60 'x' characters wide and PreviewLines + 2 lines tall, so a full
    // preview fits without scrolling.
    m_preview->setMinimumSize(QFontMetrics(m_preview->font()).horizontalAdvance(QString(60, QLatin1Char('x'))),
                              QFontMetrics(m_preview->font()).lineSpacing() * (PreviewLines + 2));
    const QString legend = QStringLiteral("↵ steht für CR LF, ↓ für LF, ∅ für NUL, → für einen Tabulator.");
    m_preview->setToolTip(legend);
    m_preview->setAccessibleName(QStringLiteral("Vorschau"));
    m_preview->setAccessibleDescription(legend);
    m_preview->setTabChangesFocus(true);
    previewLabel->setBuddy(m_preview);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("PreviewNote"));
    m_note->setWordWrap(true);
    auto* legendLabel = new QLabel(legend, this);
    legendLabel->setWordWrap(true);
    previewColumn->addWidget(previewLabel);
    previewColumn->addWidget(m_preview, 1);
    previewColumn->addWidget(legendLabel);
    previewColumn->addWidget(m_note);
    layout->setColumnStretch(1, 1);

    m_close = new QPushButton(QStringLiteral("Schließen"), this);
    m_close->setObjectName(QStringLiteral("Close"));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_close);
    layout->addLayout(closeRow, 1, 0, 1, 2);

    // With no button default or auto-default, Return in a field does not press Save, Delete or
    // Close.
    for (QPushButton* button : {m_save, m_delete, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // activated fires only for the user's choice, not for fillPresets' setCurrentIndex, which also
    // blocks signals.
    connect(m_preset, &QComboBox::activated, this, &ListFormDialog::presetChosen);
    connect(m_save, &QPushButton::clicked, this, &ListFormDialog::saveAs);
    connect(m_delete, &QPushButton::clicked, this, &ListFormDialog::deleteChosen);
    // accept reaches done, which runs changed, so a field still being edited is stored on close.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Focus order: top to bottom as shown, the preview, "Schließen" last.
    const QList<QWidget*> chain = {m_preset,      m_save,    m_delete,    m_asOptions, m_relative, m_uri,
                                   m_noExtension, m_quote,   m_natural,   m_dirsFirst, m_tree,     m_size,
                                   m_modified,    m_exclude, m_include,   m_depth,     m_hidden,   m_crlf,
                                   m_lf,          m_null,    m_separated, m_separator, m_preview,  m_close};
    // Each widget is chained to the one listed before it, which gives the whole Tab order.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    m_preset->setFocus(Qt::OtherFocusReason);
}

// Only "\t" and "\\" are escapes. For example, "\t|" gives a tab and "|", "\\" gives one
// backslash, "\n" stays as two characters, and a trailing lone backslash is kept.
QString ListFormDialog::SeparatorFromField(const QString& typed)
{
    QString separator;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed[i] == QLatin1Char('\\') && i + 1 < typed.size() &&
            (typed[i + 1] == QLatin1Char('t') || typed[i + 1] == QLatin1Char('\\'))) {
            separator += typed[++i] == QLatin1Char('t') ? QLatin1Char('\t') : QLatin1Char('\\');
            continue;
        }
        separator += typed[i];
    }
    return separator;
}

// Backslashes are doubled before tabs are written as "\t". In the other order, the backslash of
// each "\t" would be doubled too. A tab followed by a backslash becomes "\t\\", which
// SeparatorFromField turns back into the same two characters.
QString ListFormDialog::SeparatorToField(const QString& separator)
{
    QString typed = separator;
    typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    typed.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return typed;
}

// Only options that are set are written, as "1" or their text, in one fixed key order. So two
// calls on unchanged controls give equal lists, and changed relies on that comparison.
ShapeValues ListFormDialog::values() const
{
    ShapeValues values;
    const QString on = QStringLiteral("1");
    const auto add = [&](bool set, std::string_view key) {
        if (set)
            values.emplace_back(key, on);
    };
    add(m_relative->isChecked(), ShapeKey::Relative);
    add(m_uri->isChecked(), ShapeKey::Uri);
    add(m_noExtension->isChecked(), ShapeKey::NoExtension);
    add(m_natural->isChecked(), ShapeKey::Natural);
    add(m_dirsFirst->isChecked(), ShapeKey::DirsFirst);
    for (const QString& pattern : patternsFromField(m_exclude->text()))
        values.emplace_back(ShapeKey::Exclude, pattern);
    for (const QString& pattern : patternsFromField(m_include->text()))
        values.emplace_back(ShapeKey::Include, pattern);
    if (m_depth->value() > 0)
        values.emplace_back(ShapeKey::MaxDepth, QString::number(m_depth->value()));
    add(m_hidden->isChecked(), ShapeKey::Hidden);
    // Columns keep the order in which they were ticked, but a column counts only while its box is
    // ticked.
    QStringList columns;
    for (const QString& column : m_columnOrder)
        if ((column == QLatin1String("size") ? m_size : m_modified)->isChecked())
            columns << column;
    if (!columns.isEmpty())
        values.emplace_back(ShapeKey::Columns, columns.join(QLatin1Char(',')));
    add(m_tree->isChecked(), ShapeKey::Tree);
    add(m_lf->isChecked(), ShapeKey::LineFeed);
    add(m_null->isChecked(), ShapeKey::Null);
    // Separator is written only when its choice is selected and the field decodes to text.
    // Otherwise no line-end key is written, which is the CR LF shape.
    if (const QString separator = SeparatorFromField(m_separator->text());
        m_separated->isChecked() && !separator.isEmpty())
        values.emplace_back(ShapeKey::Separator, separator);
    add(m_quote->isChecked(), ShapeKey::Quote);
    return values;
}

// on() counts a key as set when any entry with it is non-empty and not "0", so ("Tree", "0")
// leaves the tree unticked.
void ListFormDialog::showValues(const ShapeValues& values)
{
    m_showing = true;
    QStringList exclude, include;
    QString separator, columns;
    int depth = 0;
    const auto on = [&](std::string_view key) {
        return std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return value.first == key && !value.second.isEmpty() && value.second != QLatin1String("0");
        });
    };
    // Repeated Exclude and Include entries accumulate. Separator, Columns and MaxDepth take their
    // last entry, and a depth that is not a number gives 0, shown as "unbegrenzt".
    for (const auto& [key, value] : values) {
        if (key == ShapeKey::Exclude)
            exclude << value;
        else if (key == ShapeKey::Include)
            include << value;
        else if (key == ShapeKey::Separator)
            separator = value;
        else if (key == ShapeKey::Columns)
            columns = value;
        else if (key == ShapeKey::MaxDepth)
            depth = value.toInt();
    }
    (on(ShapeKey::Relative) ? m_relative : on(ShapeKey::Uri) ? m_uri : m_asOptions)->setChecked(true);
    m_noExtension->setChecked(on(ShapeKey::NoExtension));
    m_quote->setChecked(on(ShapeKey::Quote));
    m_natural->setChecked(on(ShapeKey::Natural));
    m_dirsFirst->setChecked(on(ShapeKey::DirsFirst));
    // Patterns are joined with "; ", which patternsFromField splits back into the same patterns.
    const QString joiner = QString(PatternSeparator) + QLatin1Char(' ');
    m_exclude->setText(exclude.join(joiner));
    m_include->setText(include.join(joiner));
    {
        const QSignalBlocker quiet(m_depth);
        m_depth->setValue(depth);
    }
    m_hidden->setChecked(on(ShapeKey::Hidden));
    // SkipEmptyParts makes "size,,modified" two columns, and an empty value no column at all.
    const QStringList columnList = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_size->setChecked(columnList.contains(QStringLiteral("size")));
    m_modified->setChecked(columnList.contains(QStringLiteral("modified")));
    m_columnOrder = columnList;
    m_tree->setChecked(on(ShapeKey::Tree));
    (on(ShapeKey::LineFeed) ? m_lf
     : on(ShapeKey::Null)   ? m_null
     : !separator.isEmpty() ? m_separated
                            : m_crlf)
        ->setChecked(true);
    m_separator->setText(SeparatorToField(separator));
    // Called after all controls are set, because it reads the tree, column and separator states
    // together.
    updateEnabled();
    m_showing = false;
}

// For example, ticking the tree disables both columns and the separator choice. Any ticked column,
// or the separator choice, disables the tree. The separator field is enabled only with its choice.
void ListFormDialog::updateEnabled()
{
    // A tree has neither columns nor a separator: each excludes the other.
    const bool tree = m_tree->isChecked();
    m_size->setEnabled(!tree);
    m_modified->setEnabled(!tree);
    m_separated->setEnabled(!tree);
    m_separator->setEnabled(!tree && m_separated->isChecked());
    m_tree->setEnabled(!m_size->isChecked() && !m_modified->isChecked() && !m_separated->isChecked());
}

void ListFormDialog::changed()
{
    // Skipped while showValues fills the controls, so loading values never writes them back.
    if (m_showing)
        return;
    // The separator needs a text: choosing it with an empty field puts in a comma and a space.
    if (m_separated->isChecked() && SeparatorFromField(m_separator->text()).isEmpty())
        m_separator->setText(QStringLiteral(", "));
    updateEnabled();
    // The focus moves to the field only when the separator choice itself was clicked, not on later
    // edits elsewhere.
    if (m_separated->isChecked() && sender() == m_separated)
        m_separator->setFocus(Qt::OtherFocusReason);
    const ShapeValues now = values();
    // Unchanged values store nothing and leave the preview and preset box as they are.
    if (now == m_stored)
        return;
    QString error;
    // m_stored is left at the last valid values, so the store and the preview keep the last shape
    // that parsed.
    if (!ReadListShape(now, error)) {
        // Not stored: the preview says what is wrong until it is mended.
        m_note->setText(error);
        return;
    }
    // Only the keys that change are written, unless a write failed before: then the store may
    // hold other values than those shown, and every key is written.
    const ShapeValues before = std::exchange(m_stored, now);
    // SaveShapeValues gets the previous values only while the last write succeeded. Its result
    // becomes the new m_storeHoldsShown.
    m_storeHoldsShown = SaveShapeValues(m_store, m_stored, m_storeHoldsShown ? &before : nullptr);
    // Any edit detaches the shape from its preset, so the chosen name is cleared.
    storeChosenPreset(QString());
    if (!m_preset->currentData().toString().isEmpty()) // not yet shown as the user's own
        fillPresets(QString());
    updatePreview();
}

// Values that do not parse fall back to the default ListShape. The last drop is used only when it
// holds one; the file system and collation locale fall back to the system ones.
void ListFormDialog::updatePreview()
{
    QString error;
    ListShape shape = ReadListShape(m_stored, error).value_or(ListShape{});
    const bool fromDrop = m_context.lastDrop && m_context.lastDrop->holdsDrop();
    const DropRecord& record = fromDrop ? *m_context.lastDrop : m_example;
    FileSystem& fs = m_context.fileSystem ? *m_context.fileSystem : systemFileSystem();
    std::string locale =
        m_context.collationLocale.empty() ? NameCollator::environmentLocale() : m_context.collationLocale;
    // Records with fewer than PreviewAsideFrom entries are rendered directly on the GUI thread.
    if (record.entries().size() < PreviewAsideFrom) {
        showPreview(PreviewShape(record, m_options, shape, locale, PreviewLines, fs), shape);
        return;
    }
    // A large drop is shown again on a thread of its own, one preview at a time: changes made
    // meanwhile are shown by the next one, in the shape of the last of them.
    if (m_previewRunning) {
        m_previewAgain = true;
        return;
    }
    // This thread has already finished, because m_previewRunning is false. Joining it frees
    // m_previewThread for the next preview.
    if (m_previewThread.joinable())
        m_previewThread.join();
    m_previewRunning = true;
    m_note->setText(QStringLiteral("Die Vorschau wird erstellt …"));
    // record and fs are captured by reference, so they must outlive the thread. The destructor
    // joins it for that reason.
    m_previewThread =
        std::thread([this, &record, &fs, options = m_options, shape = std::move(shape), locale = std::move(locale)] {
            ShapePreview preview = PreviewShape(record, options, shape, locale, PreviewLines, fs);
            // The result is queued to the dialog's thread, so m_previewRunning and m_previewAgain
            // are only ever changed on the GUI thread.
            QMetaObject::invokeMethod(
                this,
                [this, preview = std::move(preview), shape] {
                    m_previewRunning = false;
                    // When edits arrived while this preview ran, its result is dropped and a new
                    // preview starts with the latest m_stored.
                    if (std::exchange(m_previewAgain, false))
                        updatePreview();
                    else
                        showPreview(preview, shape);
                },
                Qt::QueuedConnection);
        });
}

void ListFormDialog::showPreview(const ShapePreview& preview, const ListShape& shape)
{
    const bool fromDrop = m_context.lastDrop && m_context.lastDrop->holdsDrop();
    // The note is rebuilt on each call, replacing an error text or "Die Vorschau wird erstellt …".
    m_previewBytes = preview.text;
    m_preview->setPlainText(DisplayText(m_previewBytes, shape));
    m_note->setText(previewNoteText(fromDrop, m_context.lastDrop && m_context.lastDrop->tooLarge(), preview));
}

// For example, with lineEnd "\r\n" the bytes "a\r\nb\r\n" show as "a↵\nb↵\n". A separated shape
// with ", " keeps "a, b" on one line. Text after the last end is shown without a marker.
QString ListFormDialog::DisplayText(const std::string& bytes, const ListShape& shape)
{
    QString end;
    if (shape.separated)
        end = QString::fromStdString(shape.lineEnd);
    else if (shape.lineEnd == "\r\n")
        end = QStringLiteral("↵\n");
    else if (shape.lineEnd == "\n")
        end = QStringLiteral("↓\n");
    else
        end = QStringLiteral("∅\n");
    QString text;
    std::string_view rest = bytes;
    const std::string_view lineEnd = shape.lineEnd;
    while (!rest.empty()) {
        const std::size_t at = rest.find(lineEnd);
        const std::string_view line = rest.substr(0, at);
        // Each piece between line ends is decoded from UTF-8 on its own before the marker is
        // appended.
        text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        if (at == std::string_view::npos)
            break;
        text += end;
        rest.remove_prefix(at + lineEnd.size());
    }
    // The tab is kept after the arrow, so columns still line up at the preview's tab stops.
    text.replace(QLatin1Char('\t'), QStringLiteral("→\t"));
    return text;
}

void ListFormDialog::fillPresets(const QString& selected)
{
    // With signals blocked, clearing and refilling the box does not call presetChosen.
    const QSignalBlocker quiet(m_preset);
    m_preset->clear();
    // "(geändert)" is listed only while no preset is selected, so it disappears once a preset is
    // chosen or saved.
    if (selected.isEmpty())
        m_preset->addItem(Changed, QString());
    m_preset->addItem(StandardPresetName, StandardPresetName);
    for (const QString& name : PresetNames(m_store))
        m_preset->addItem(name, name);
    // A selected name not found (findData gives -1) falls back to index 0, which is Standard here
    // because "(geändert)" was not added.
    m_preset->setCurrentIndex(selected.isEmpty() ? 0 : std::max(0, m_preset->findData(selected)));
    const QString current = m_preset->currentData().toString();
    // Delete is enabled only for a saved preset, never for Standard or "(geändert)".
    m_delete->setEnabled(!current.isEmpty() && current != StandardPresetName);
}

void ListFormDialog::storeChosenPreset(const QString& name)
{
    // Written when it changes; after a failed write, again with the next change.
    if (name != m_chosen && m_store.SaveValue(OptionTableText(ChosenPresetKey), name))
        m_chosen = name;
}

void ListFormDialog::presetChosen(int index)
{
    const QString name = m_preset->itemData(index).toString();
    // "(geändert)" has empty data: choosing it changes nothing.
    if (name.isEmpty())
        return;
    QString error;
    const std::optional<ShapeValues> preset = PresetValues(m_store, name);
    if (!preset || !ReadListShape(*preset, error)) {
        // A preset that is missing or does not parse changes no value. The box returns to
        // "(geändert)" and the controls keep their shape.
        showFault(preset ? error : QStringLiteral("Die Vorlage „%1“ gibt es nicht mehr.").arg(name));
        fillPresets(QString());
        return;
    }
    m_stored = *preset;
    showValues(m_stored);
    // With no previous values passed, every key is written, so a preset fully replaces the store's
    // shape.
    m_storeHoldsShown = SaveShapeValues(m_store, m_stored);
    storeChosenPreset(name);
    fillPresets(name);
    updatePreview();
}

void ListFormDialog::saveAs()
{
    const QString current = m_preset->currentData().toString();
    // The current preset's name is suggested, but never Standard's, which is not saved here.
    QString suggestion = current == StandardPresetName ? QString() : current;
    // The loop asks again, with the last name typed, after a faulty name or a refused overwrite;
    // it ends on cancel, a failed save or a successful one.
    for (;;) {
        const std::optional<QString> asked = askName(suggestion);
        if (!asked)
            return;
        const QString name = asked->trimmed();
        if (const QString fault = PresetNameFault(name); !fault.isEmpty()) {
            showFault(fault);
            suggestion = name;
            continue;
        }
        if (PresetNames(m_store).contains(name) &&
            !confirm(QStringLiteral("Die Vorlage „%1“ gibt es schon. Soll sie ersetzt werden?").arg(name))) {
            suggestion = name;
            continue;
        }
        // m_stored is saved rather than the controls, so only values that passed changed can
        // become a preset.
        if (!SavePreset(m_store, name, m_stored)) {
            showFault(QStringLiteral("Die Vorlage „%1“ konnte nicht gespeichert werden.").arg(name));
            return;
        }
        storeChosenPreset(name);
        fillPresets(name);
        // presetsChanged is optional, and is called only after the store was changed.
        if (m_context.presetsChanged)
            m_context.presetsChanged();
        return;
    }
}

void ListFormDialog::deleteChosen()
{
    const QString name = m_preset->currentData().toString();
    // Neither "(geändert)" (empty data) nor Standard can be deleted, and nothing happens without
    // the user's confirmation.
    if (name.isEmpty() || name == StandardPresetName ||
        !confirm(QStringLiteral("Soll die Vorlage „%1“ gelöscht werden?").arg(name)))
        return;
    if (!DeletePreset(m_store, name)) {
        showFault(QStringLiteral("Die Vorlage „%1“ konnte nicht gelöscht werden.").arg(name));
        return;
    }
    // The shape stays as it is: Standard's, or else one set by hand.
    const QString now = m_stored.empty() ? StandardPresetName : QString();
    storeChosenPreset(now);
    fillPresets(now);
    if (m_context.presetsChanged)
        m_context.presetsChanged();
}

void ListFormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed over the options dialog by now; a small screen may need it moved onto it.
    if (!std::exchange(m_placed, true))
        KeepWindowOnScreen(this);
}

void ListFormDialog::done(int result)
{
    // A pattern or separator field that still has the focus is taken over, like one left.
    changed();
    QDialog::done(result);
}

} // namespace namfex
