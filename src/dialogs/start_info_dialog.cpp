#include "dialogs/start_info_dialog.h"

#include "common/formattext.h"
#include "common/identity.h"
#include "options/settingsstore.h"
#include "platform/qt/displaytext.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/windowsystem.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace namfex {
namespace {

constexpr int ClientWidth = 6705;
constexpr int ClientHeight = 2445;

QString hintKey(const QString& id)
{
    return SettingsKey::HintPrefix + id;
}

} // namespace

StartInfoDialog::StartInfoDialog(const StartInfoServices& services, const QString& id)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(services.settings), m_id(id), m_okButton(new QPushButton(QStringLiteral("&OK"), this)),
      m_neverShowAgainChk(new QCheckBox(QStringLiteral("Diesen &Hinweis in Zukunft nicht mehr anzeigen"), this)),
      m_infoLbl(new QLabel(this))
{
    setObjectName(QStringLiteral("StartInfoDialog"));
    m_infoLbl->setObjectName(QStringLiteral("InfoLbl"));
    m_neverShowAgainChk->setObjectName(QStringLiteral("NeverShowAgainChk"));
    m_okButton->setObjectName(QStringLiteral("OKButton"));

    QFont bold = m_infoLbl->font();
    bold.setBold(true);
    m_infoLbl->setFont(bold);
    m_infoLbl->setTextFormat(Qt::PlainText);
    m_infoLbl->setWordWrap(true);
    m_infoLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // OK is not the dialog's default button (Qt would make it one on showing): Enter presses
    // it only while it holds the focus, see keyPressEvent.
    m_okButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &StartInfoDialog::OKButton_Click);

    m_okButton->setFocus();
    fitToText();

    setWindowIcon(services.icon);
    setWindowTitle(ProductName());
    services.beep.beep();
}

void StartInfoDialog::setInfoText(const QString& text)
{
    m_infoLbl->setText(DisplayText(text));
    fitToText();
}

void StartInfoDialog::fitToText()
{
    // The arrangement of the twips table: text across the top, the check box centred below it,
    // OK centred underneath. A text that needs more lines than the label holds in the
    // system's font pushes the controls below it down rather than being cut off.
    QRect label = Twips::controlRect(105, 90, 6495, 1185);
    QRect check = Twips::controlRect(1485, 1530, 3735, 375);
    QRect ok = Twips::controlRect(2445, 1980, 1815, 375);
    QSize client = Twips::controlRect(0, 0, ClientWidth, ClientHeight).size();

    const int neededHeight = m_infoLbl->heightForWidth(label.width());
    const int extra = std::max(0, neededHeight - label.height());
    label.setHeight(label.height() + extra);
    check.translate(0, extra);
    ok.translate(0, extra);
    client.rheight() += extra;

    // A caption wider than its box in this font widens the box about its centre.
    const int checkWidth = std::max(check.width(), m_neverShowAgainChk->sizeHint().width());
    check = QRect(check.center().x() - checkWidth / 2, check.y(), checkWidth, check.height());

    m_infoLbl->setGeometry(label);
    m_neverShowAgainChk->setGeometry(check);
    m_okButton->setGeometry(ok);
    setFixedSize(client);
}

void StartInfoDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the hint (only OK and the close box do); Enter presses OK only when
    // OK has the focus.
    if (!HandleDialogKey(event, this))
        QDialog::keyPressEvent(event);
}

void StartInfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BringToFront(this);
}

void StartInfoDialog::OKButton_Click()
{
    if (m_neverShowAgainChk->isChecked())
        m_settings.SaveValue(hintKey(m_id), VersionLabel(VersionBare));
    accept();
}

bool IsHintSuppressed(const SettingsStore& settings, const QString& id)
{
    return settings.ReadValue(hintKey(id)) == VersionLabel(VersionBare);
}

void ShowStartInfo(const QString& text, const QString& id, float x, float y, const StartInfoServices& services)
{
    if (IsHintSuppressed(services.settings, id))
        return;
    StartInfoDialog dialog(services, id);
    dialog.setInfoText(FormatText(text));
    if (x != 0.0f && y != 0.0f) {
        Twips::move(&dialog, x, y);
        KeepWindowOnScreen(&dialog);
    }
    // Modal to no window at all: the caller still waits for it, the others take their events.
    if (!services.blocksOtherWindows)
        dialog.setWindowModality(Qt::WindowModal);
    services.dialogs.runModal(dialog);
}

} // namespace namfex
