#include "options/option_form.h"

#include "common/formattext.h"
#include "common/help.h"
#include "common/identity.h"
#include "dialogs/clickablepicture.h"
#include "options/settingsstore.h"
#include "platform/qt/displaytext.h"
#include "platform/qt/windowsystem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>

namespace namfex {
namespace {

// Sizes and positions in twips; a control inside a frame is placed relative to the frame.
constexpr int ClientWidth = 10155;
constexpr int ClientHeight = 5895;
constexpr float PlacementOffset = 700.0f;

struct Box
{
    int left, top, width, height;
};

// The frame of each group of the option table, by the group's index; the caption is the
// group's. In the order of the focus chain around them: the left column top to bottom, then
// the right.
struct FrameLayout
{
    int group;
    Box box;
};

constexpr FrameLayout Frames[] = {
    {MaskOption, {90, 90, 4905, 2235}},
    {GroupOfFlag(OptFileNames), {90, 2460, 4905, 1485}},
    {GroupOfFlag(OptScanSubdirs), {90, 4110, 4905, 1035}},
    {GroupOfFlag(OptNoPath), {5130, 90, 4905, 1095}},
    {GroupOfFlag(OptCaseKeep), {5130, 1320, 4905, 1455}},
    {GroupOfFlag(OptSortAlpha), {5130, 2910, 4875, 1065}},
    {GroupOfFlag(OptOnTopNo), {5130, 4110, 4875, 1035}},
};

// The place of each option button inside its group's frame; the caption is the choice's. In
// focus order.
struct OptionLayout
{
    OptionFlag flag;
    Box box;
};

constexpr OptionLayout Options[] = {
    {OptFileNames, {180, 300, 1815, 195}},     // name types
    {OptDirNames, {180, 660, 1635, 195}},      // name types
    {OptAllNames, {180, 1020, 4065, 195}},     // name types
    {OptIgnoreSubdirs, {180, 300, 4695, 195}}, // sub-directories
    {OptScanSubdirs, {180, 660, 4545, 195}},   // sub-directories
    {OptNoPath, {180, 300, 4125, 195}},        // list structure
    {OptFullPath, {180, 660, 3945, 255}},      // list structure
    {OptCaseKeep, {165, 300, 1935, 255}},      // case
    {OptUpperCase, {165, 660, 4545, 255}},     // case
    {OptLowerCase, {165, 1020, 4665, 255}},    // case
    {OptNoSort, {180, 300, 3915, 195}},        // sorting
    {OptSortAlpha, {180, 660, 4305, 195}},     // sorting
    {OptOnTopYes, {180, 330, 1635, 195}},      // always on top
    {OptOnTopNo, {180, 690, 1635, 195}},       // always on top
};

// The caption of flag `flag`'s button.
QString choiceCaption(OptionFlag flag)
{
    for (const OptionChoice& choice : OptionTable[GroupOfFlag(flag)].choices())
        if (choice.flag == flag)
            return OptionTableText(choice.caption);
    return QString();
}

const char MaskTip[] = "Um zum Beispiel nur Word-Dokumente zu berücksichtigen geben Sie folgende Maske ein: "
                       ".doc\\n\\nUm dagegen alle Dateinamen, die das Wort ''Rechnung'' enthalten, zu "
                       "berücksichtigen, geben Sie einfach folgendes an: Rechnung";

QRect twipsRect(const Box& box)
{
    return Twips::controlRect(box.left, box.top, box.width, box.height);
}

// Frames drawn with their caption on the top edge, the controls inside placed from the frame's
// own top-left corner.
const char FrameStyle[] = "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 7px; padding: 0px 2px; }";

// The control at its place; a caption that needs more room than the place gives (the type
// differs from one system to the next) widens the control to the right, within its frame, and
// a control lower than its content grows evenly up and down.
void place(QWidget* control, const Box& box)
{
    QRect area = twipsRect(box);
    const QSize needed = control->sizeHint();
    if (needed.width() > area.width()) {
        const int room = control->parentWidget()->width() - area.left() - 2;
        area.setWidth(std::max(area.width(), std::min(needed.width(), room)));
    }
    if (needed.height() > area.height()) {
        const int grow = needed.height() - area.height();
        area.adjust(0, -(grow / 2), 0, grow - grow / 2);
    }
    control->setGeometry(area);
}

QFont dialogFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace

OptionForm::OptionForm(OptionSet& options, SettingsStore& store, QWidget* mainWindow, DocumentOpener& opener)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint),
      m_options(options), m_store(store), m_mainWindow(mainWindow), m_opener(opener)
{
    buildControls();

    // Load steps.
    m_label[1]->setText(DisplayText(FormatText(QString::fromUtf8(MaskTip))));
    if (m_options.isSet(OptOnTopYes))
        SetAlwaysOnTop(this, true);
    setWindowTitle(ProductName() + QStringLiteral(" Optionen"));
    if (m_mainWindow) {
        const float top = static_cast<float>(Twips::top(m_mainWindow)) + PlacementOffset;
        const float left = static_cast<float>(Twips::left(m_mainWindow)) + PlacementOffset;
        Twips::move(this, left, top);
    }
    KeepWindowOnScreen(this);
}

void OptionForm::buildControls()
{
    setFont(dialogFont(false));
    setFixedSize(Twips::controlRect(0, 0, ClientWidth, ClientHeight).size());

    for (const FrameLayout& layout : Frames) {
        auto* frame = new QGroupBox(OptionTableText(OptionTable[layout.group].caption), this);
        frame->setFont(dialogFont(true));
        frame->setStyleSheet(QString::fromLatin1(FrameStyle));
        frame->setGeometry(twipsRect(layout.box));
        m_frame[layout.group] = frame;
    }
    for (int group = 0; group < OptionGroupCount; ++group) {
        if (OptionTable[group].kind != OptionGroup::Choice)
            continue;
        m_group[group] = new QButtonGroup(this);
        m_group[group]->setExclusive(true);
    }

    QGroupBox* maskFrame = m_frame[MaskOption];
    m_label[0] = new QLabel(QStringLiteral("Aktuelle Auswahlmaske: "), maskFrame);
    m_label[0]->setGeometry(twipsRect({180, 450, 1770, 195}));
    m_maske = new QLineEdit(maskFrame);
    m_maske->setGeometry(twipsRect({2040, 405, 2055, 285}));
    m_maske->setMaxLength(std::numeric_limits<int>::max()); // a line edit stops at 32767 otherwise
    m_maske->installEventFilter(this);
    // Named by its label for screen readers, not by the frame's question around it.
    m_label[0]->setBuddy(m_maske);
    m_maske->setAccessibleName(QStringLiteral("Aktuelle Auswahlmaske"));
    m_command[1] = new QPushButton(QStringLiteral("Alle"), maskFrame);
    m_command[1]->setGeometry(twipsRect({4140, 420, 645, 270}));
    m_label[1] = new QLabel(maskFrame);
    m_label[1]->setGeometry(twipsRect({180, 840, 4560, 1275}));
    m_label[1]->setWordWrap(true);
    m_label[1]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (const OptionLayout& layout : Options) {
        const int group = GroupOfFlag(layout.flag);
        auto* button = new QRadioButton(choiceCaption(layout.flag), m_frame[group]);
        button->setFont(dialogFont(false));
        place(button, layout.box);
        m_group[group]->addButton(button, layout.flag);
        m_opt[layout.flag] = button;
        connect(button, &QAbstractButton::clicked, this, [this, index = layout.flag] { Opt_Click(index); });
    }

    m_image = new ClickablePicture(QStringLiteral(":/namfex/banner_options.png"), false, this);
    m_image->setGeometry(twipsRect({90, 5280, 2655, 495}));
    m_image->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante TAVISKO-Programme kennenzulernen ..."));
    connect(m_image, &ClickablePicture::clicked, this, [this] { OpenHomePage(m_opener); });
    // Reached by Tab (a click leaves the focus, and so the mask box's validation, alone).
    m_image->setFocusPolicy(Qt::TabFocus);
    m_image->setAccessibleName(QStringLiteral("Weitere ") + SiteName() + QStringLiteral("-Programme"));

    m_command[0] = new QPushButton(QString::fromUtf8("Schließen"), this);
    m_command[0]->setGeometry(twipsRect({7320, 5280, 2685, 525}));

    // The list shape has a dialog of its own, opened from between the banner and "Schließen".
    m_listFormButton = new QPushButton(QStringLiteral("&Listenform…"), this);
    m_listFormButton->setGeometry(twipsRect({4530, 5280, 2685, 525}));
    m_listFormButton->setAutoDefault(false);
    connect(m_listFormButton, &QPushButton::clicked, this, [this] { ShowListForm(); });

    for (int index = 0; index < static_cast<int>(m_command.size()); ++index) {
        // Neither button is a default button: Enter presses neither.
        m_command[index]->setAutoDefault(false);
        m_command[index]->setDefault(false);
        connect(m_command[index], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    }

    // The controls below the frames keep their own, regular type. The list-shape options have
    // no frame here (yet).
    for (QGroupBox* frame : m_frame)
        for (QWidget* child : frame ? frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) : QList<QWidget*>())
            child->setFont(dialogFont(false));

    // Focus order: the mask box first (it has the focus when the dialog opens), "Alle", the
    // option buttons frame by frame, the picture, "Schließen"; then "&Listenform…", which opens
    // a dialog of its own.
    QWidget* previous = m_maske;
    QWidget::setTabOrder(previous, m_command[1]);
    previous = m_command[1];
    for (const OptionLayout& layout : Options) {
        QWidget::setTabOrder(previous, m_opt[layout.flag]);
        previous = m_opt[layout.flag];
    }
    QWidget::setTabOrder(previous, m_image);
    QWidget::setTabOrder(m_image, m_command[0]);
    QWidget::setTabOrder(m_command[0], m_listFormButton);
    m_maske->setFocus(Qt::OtherFocusReason);
}

void OptionForm::FillOptionsDialog()
{
    m_filling = true;
    m_maske->setText(m_options.mask);
    for (int index = 0; index < OptionCount; ++index) {
        if (m_options.flags[index] != 0)
            select(index);
        else
            deselect(index);
    }
    m_filling = false;
}

void OptionForm::select(int index)
{
    // A click selects the button, deselects the rest of its frame and reaches Opt_Click,
    // like the user's own.
    if (!m_opt[index]->isChecked())
        m_opt[index]->click();
}

void OptionForm::deselect(int index)
{
    // An exclusive group refuses to deselect its selected button: lift that for the moment,
    // so that a frame can show no selection at all.
    QButtonGroup* group = m_group[GroupOfFlag(index)];
    group->setExclusive(false);
    m_opt[index]->setChecked(false);
    group->setExclusive(true);
}

void OptionForm::SaveOptions(int index)
{
    if (m_filling)
        return;
    if (m_mainWindow && index == OptOnTopYes)
        SetAlwaysOnTop(m_mainWindow, true);
    else if (m_mainWindow && index == OptOnTopNo)
        SetAlwaysOnTop(m_mainWindow, false);

    for (int i = 0; i < OptionCount; ++i)
        m_options.flags[i] = m_opt[i]->isChecked() ? 1 : 0;
    m_store.SaveValue(SettingsKey::Options, BuildOptionText(m_options.flags));
}

void OptionForm::TakeOverMask(const QString& text)
{
    m_options.mask = text;
    m_store.SaveValue(SettingsKey::Mask, text);
}

void OptionForm::Opt_Click(int index)
{
    SaveOptions(index);
}

void OptionForm::Command1_Click(int index)
{
    if (index == 0) {
        close();
    } else if (index == 1) {
        m_maske->clear();
        m_maske->setFocus(Qt::OtherFocusReason);
    }
}

void OptionForm::MaskeTB_Validate()
{
    TakeOverMask(m_maske->text());
}

bool OptionForm::eventFilter(QObject* watched, QEvent* event)
{
    // The mask box is validated when the focus moves from it to another control of this dialog
    // (a mouse press, Tab, an accelerator). The focus event comes before the press or key
    // reaches that control, so the mask is taken over before the control acts. Losing the
    // focus because the dialog is deactivated or closed takes over nothing.
    if (watched == m_maske && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next && next != m_maske &&
            next->window() == this)
            MaskeTB_Validate();
    }
    return QDialog::eventFilter(watched, event);
}

void OptionForm::keyPressEvent(QKeyEvent* event)
{
    // A dialog would close on Esc and press a button on Enter: here neither key does anything.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void OptionForm::ShowListForm()
{
    ListFormDialog dialog(m_options, m_store, m_listForm, this);
    dialog.exec();
}

void ShowOptionsDialog(OptionSet& options, SettingsStore& store, QWidget* mainWindow, DocumentOpener& opener,
                       ListFormContext listForm)
{
    OptionForm form(options, store, mainWindow, opener);
    form.setListFormContext(std::move(listForm));
    form.FillOptionsDialog();
    form.exec();
}

} // namespace namfex
