/*
 * Builds the modeless About dialog and places it on the screen. The constructor lays out the
 * banner, text label, line and two buttons in twips, and wires the banner and web button to
 * Btn_Click(1) and the close button to Btn_Click(3). It then runs place() and fills the label from
 * InfoFormText, and place() runs again once the window manager has framed the dialog. ShowInfoForm
 * tracks the dialog through a QPointer that delete-on-close clears, so a closed dialog is built
 * afresh next time.
 */
#include "dialogs/info_form_commercial.h"

#include "common/help.h"
#include "common/identity.h"
#include "common/window_placement.h"
#include "dialogs/clickablepicture.h"
#include "platform/qt/displaytext.h"
#include "platform/qt/windowsystem.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace namfex {
namespace {

// Twips.
constexpr int ClientWidth = 9390;
constexpr int ClientHeight = 4875;
constexpr float SmallScreenWidth = 640.0f; // pixels
constexpr float SmallScreenHeight = 480.0f;

const char Description[] = "für leichtes Dokumentieren von Dateilisten und Verzeichnissen.";
const char SeriesBefore[] = "gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. Interesse? "
                            "Weitere Infos gibt es im Internet unter ";
const char SeriesAfter[] = ". Mit einem Klick auf den Taster links unten können Sie sich direkt verbinden lassen ...";

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    return font;
}

QFont textFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

bool IsSmallScreen(const ScreenMetrics& screen)
{
    // Twips are divided by twips per pixel before comparing. At 15 twips per pixel, a screen 9600
    // twips wide is 640 pixels and counts as small, since both limits are inclusive and either one
    // is enough.
    const auto heightPixels = static_cast<float>(screen.heightTwips / screen.twipsPerPixelY);
    const auto widthPixels = static_cast<float>(screen.widthTwips / screen.twipsPerPixelX);
    return heightPixels <= SmallScreenHeight || widthPixels <= SmallScreenWidth;
}

QString InfoFormText(const QDate& today)
{
    const QString description = QString::fromUtf8(Description);
    const QString first = ProductName() + VersionLabel(VersionRevisionLetter) + QString::fromUtf8(" –") +
                          ChooseText(QStringLiteral(" "), !description.isEmpty(), QString()) + description;
    const QString second = QString::fromUtf8("Copyright © ") + today.toString(QStringLiteral("yyyy")) +
                           QStringLiteral(" Quorvel Software");
    const QString third = ProductName() + QLatin1Char(' ') + QString::fromUtf8(SeriesBefore) +
                          QUrl(SiteAddress()).host() + QString::fromUtf8(SeriesAfter);
    const QString paragraphBreak = QStringLiteral("\r\r");
    return first + paragraphBreak + second + paragraphBreak + third;
}

InfoFormCommercial::InfoFormCommercial(QWidget* mainWindow, DocumentOpener& opener, const QDate& today)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint),
      m_opener(opener)
{
    // Deleting on close is what turns the QPointer held by ShowInfoForm back to null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(buttonFont());
    setFixedSize(Twips::controlRect(0, 0, ClientWidth, ClientHeight).size());

    m_image = new ClickablePicture(QStringLiteral(":/namfex/banner_about.png"), true, this);
    m_image->setGeometry(Twips::controlRect(60, 120, 975, 4635));
    connect(m_image, &ClickablePicture::clicked, this, [this] { Btn_Click(1); });
    // Out of the focus order: the web-site button beside it does the same.
    m_image->setAccessibleName(QStringLiteral("Web-Seite von ") + SiteName());

    m_label = new QLabel(this);
    m_label->setGeometry(Twips::controlRect(1140, 120, 8115, 3975));
    m_label->setFont(textFont());
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_line = new QFrame(this);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    const QRect line = Twips::controlRect(1140, 4200, 9300 - 1140, 0);
    // A sunken HLine draws a dark and a light line, so the frame is two pixels high and starts one
    // pixel above the converted top.
    m_line->setGeometry(line.x(), line.y() - 1, line.width() + 1, 2);

    m_webButton = new QPushButton(this);
    m_webButton->setGeometry(Twips::controlRect(1140, 4320, 3315, 435));
    m_webButton->setToolTip(QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel ") + SiteAddress());
    m_closeButton = new QPushButton(this);
    m_closeButton->setGeometry(Twips::controlRect(6780, 4320, 2565, 435));
    m_closeButton->setToolTip(QString::fromUtf8("... bringt Sie zurück zum Programm"));
    for (QPushButton* button : {m_webButton, m_closeButton}) {
        // Neither is a default button; Enter presses the one that has the focus (keyPressEvent).
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_webButton, &QPushButton::clicked, this, [this] { Btn_Click(1); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { Btn_Click(3); });
    // Tab moves from the web button to the close button. The banner, with no focus policy, is not
    // in the order.
    QWidget::setTabOrder(m_webButton, m_closeButton);
    m_webButton->setFocus(Qt::OtherFocusReason);

    // Load steps.
    setWindowTitle(ProductName() + QStringLiteral(" - Info"));
    m_webButton->setText(QStringLiteral("TAVISKO im Web besuchen"));
    m_closeButton->setText(QStringLiteral("&Schliessen"));
    // This first placement uses the size without the window frame; the placement after framing
    // corrects it.
    place();
    // The frame's size is known only once the window manager has put it around the shown dialog.
    WhenFramed(this, [this] { place(); });
    m_label->setText(DisplayText(InfoFormText(today)));
}

void InfoFormCommercial::place()
{
    const ScreenMetrics screen{Twips::screenWidth(), Twips::screenHeight(), Twips::perPixelX(), Twips::perPixelY()};
    if (IsSmallScreen(screen))
        Twips::move(this, 0.0, 0.0);
    else
        CenterOnScreen(this);
    KeepOnScreen(this);
}

QLabel* InfoFormCommercial::Label(int index) const
{
    return index == 0 ? m_label : nullptr;
}

QPushButton* InfoFormCommercial::Btn(int index) const
{
    // Index 0, index 2 and every value other than 1 and 3 give null, matching Btn_Click, which
    // acts only on 1 and 3.
    return index == 1 ? m_webButton : index == 3 ? m_closeButton : nullptr;
}

void InfoFormCommercial::Btn_Click(int index)
{
    if (index == 1)
        OpenHomePage(m_opener);
    else if (index == 3)
        close();
}

void InfoFormCommercial::keyPressEvent(QKeyEvent* event)
{
    // Keys that HandleDialogKey does not take go on to the QDialog handling.
    if (!HandleDialogKey(event, this))
        QDialog::keyPressEvent(event);
}

InfoFormCommercial* ShowInfoForm(QPointer<InfoFormCommercial>& form, QWidget* mainWindow, DocumentOpener& opener,
                                 const QDate& today)
{
    // A null pointer, at first or after the dialog closed and deleted itself, builds a new dialog
    // with today's date. Otherwise the open dialog is only shown and raised, keeping the year it
    // was built with.
    if (!form)
        form = new InfoFormCommercial(mainWindow, opener, today);
    form->show();
    BringToFront(form);
    return form;
}

} // namespace namfex
