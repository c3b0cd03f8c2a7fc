#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;

namespace namfex {

class ClickablePicture;
class DocumentOpener;

// The screen as the About dialog's placement sees it.
struct ScreenMetrics
{
    double widthTwips;
    double heightTwips;
    double twipsPerPixelX;
    double twipsPerPixelY;
};

// A screen at most 640 pixels wide or at most 480 pixels high: the About dialog then opens in
// its top-left corner instead of its middle.
bool IsSmallScreen(const ScreenMetrics& screen);

// The About dialog's information text: name and version with the description, the copyright
// line with the year of `today`, and the paragraph about the maker's tools, joined by two CRs.
QString InfoFormText(const QDate& today);

// The About dialog "Namfex! - Info": the banner, the information text, a button that opens
// the maker's web site (it has the focus: Enter opens the site) and "&Schliessen". Esc does
// nothing. Modeless; deletes itself when closed. Placed when it is built, and once more when
// the window manager has framed it, so that its frame and not only its client area is centred.
class InfoFormCommercial final : public QDialog
{
    Q_OBJECT
public:
    // Runs the load steps: caption, button captions, the place on the screen, the text.
    InfoFormCommercial(QWidget* mainWindow, DocumentOpener& opener, const QDate& today = QDate::currentDate());

    // 0 the information text.
    QLabel* Label(int index) const;
    // 1 the web site button, 3 the close button; any other index gives null.
    QPushButton* Btn(int index) const;
    ClickablePicture* Image1() const { return m_image; }
    QFrame* Line1() const { return m_line; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Btn_Click(int index);
    // Top-left corner of a small screen, else the middle of the screen, by the outer frame
    // as far as it is known.
    void place();

    DocumentOpener& m_opener;
    ClickablePicture* m_image = nullptr;
    QLabel* m_label = nullptr;
    QFrame* m_line = nullptr;
    QPushButton* m_webButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// What the main window's "&Info" button does: builds and shows the About dialog when it is
// not open (`form` then tracks it until it closes), else only brings the open one to the
// front, its texts unchanged. Returns the dialog.
InfoFormCommercial* ShowInfoForm(QPointer<InfoFormCommercial>& form, QWidget* mainWindow, DocumentOpener& opener,
                                 const QDate& today = QDate::currentDate());

} // namespace namfex
