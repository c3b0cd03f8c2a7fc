#include "common/help.h"
#include "dialogs/clickablepicture.h"
#include "dialogs/info_form_commercial.h"
#include "gui/guitestmain.h"
#include "namfex_version.h"
#include "options/option_form.h"
#include "options/settingsstore.h"
#include "support/guirecorders.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>

using namespace namfex;
using namfex::test::MemorySettings;
using namfex::test::RecordingOpener;

class InfoFormTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_main;
    // Collects every address the form asks to open; init empties it so counts do not carry over
    // between tests.
    RecordingOpener m_opener;
    // Becomes null by itself when the form is deleted, so tests can wait for a close and cleanup
    // never deletes a form twice.
    QPointer<InfoFormCommercial> m_form;

    // Returns null when the form cannot be made active, so each caller's QVERIFY stops the test
    // there; the default date fixes the year at 2031.
    InfoFormCommercial* showActive(const QDate& today = QDate(2031, 5, 6))
    {
        InfoFormCommercial* form = ShowInfoForm(m_form, m_main.get(), m_opener, today);
        return test::activate(form) ? form : nullptr;
    }

private slots:
    // Every test gets a new, shown and active parent window, since the form belongs to it and
    // keyboard tests need a live focus.
    void init()
    {
        m_main = std::make_unique<QWidget>();
        m_main->resize(200, 150);
        m_main->move(30, 40);
        m_main->show();
        QVERIFY(test::activate(m_main.get()));
        m_opener.opened.clear();
    }

    void cleanup()
    {
        // The form goes before its parent window; deleting an already nulled QPointer does
        // nothing.
        delete m_form;
        m_main.reset();
    }

    // Sizes come in twips with a twips-per-pixel factor, and the limits apply to pixels: a screen
    // 640 wide or 480 high is small, 641 x 481 is not. At 12 twips per pixel, 9600 x 7200 twips is
    // 800 x 600 pixels; at 20, 12800 twips is 640 pixels wide and so small.
    void smallScreensPutTheDialogInTheCorner_data()
    {
        QTest::addColumn<double>("widthTwips");
        QTest::addColumn<double>("heightTwips");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<bool>("small");
        QTest::newRow("640 x 480") << 640 * 15.0 << 480 * 15.0 << 15.0 << true;
        QTest::newRow("800 x 600") << 800 * 15.0 << 600 * 15.0 << 15.0 << false;
        QTest::newRow("1024 x 480") << 1024 * 15.0 << 480 * 15.0 << 15.0 << true;
        QTest::newRow("640 x 1024") << 640 * 15.0 << 1024 * 15.0 << 15.0 << true;
        QTest::newRow("641 x 481") << 641 * 15.0 << 481 * 15.0 << 15.0 << false;
        // The limits are pixels, whatever the twips.
        QTest::newRow("800 x 600 at 120 DPI") << 9600.0 << 7200.0 << 12.0 << false;
        QTest::newRow("640 x 600 at 72 DPI") << 12800.0 << 12000.0 << 20.0 << true;
    }

    void smallScreensPutTheDialogInTheCorner()
    {
        QFETCH(double, widthTwips);
        QFETCH(double, heightTwips);
        QFETCH(double, twipsPerPixel);
        QFETCH(bool, small);
        // The same factor is passed for both axes, since the rows have no separate vertical one.
        QCOMPARE(IsSmallScreen({widthTwips, heightTwips, twipsPerPixel, twipsPerPixel}), small);
    }

    void opensCentredOnThisScreen()
    {
        InfoFormCommercial* form = showActive();
        QVERIFY(form);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Needs a screen larger than 640 x 480, because a small screen would put the dialog in the
        // corner instead of the centre.
        QVERIFY(screen.width() > 640 && screen.height() > 480);
        // By its outer frame, once the window manager has framed it.
        const QRect outer = form->frameGeometry();
        // frameGeometry includes the window manager's decoration; requiring it to differ from
        // geometry makes sure centring is measured on the framed window, with one pixel allowed
        // for odd halves.
        QVERIFY2(outer != form->geometry(), "framed");
        QVERIFY2(qAbs(outer.x() - (screen.width() - outer.width()) / 2) <= 1, qPrintable(QString::number(outer.x())));
        QVERIFY2(qAbs(outer.y() - (screen.height() - outer.height()) / 2) <= 1, qPrintable(QString::number(outer.y())));
    }

    void textsAndControls()
    {
        InfoFormCommercial* form = showActive(QDate(2031, 5, 6));
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Namfex! - Info"));
        QCOMPARE(form->size(), QSize(626, 325));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!form->isModal());
        QCOMPARE(form->parentWidget(), m_main.get()); // kept with the main window, not a task of its own

        const QString text = QString::fromUtf8(
            "Namfex! (V4.0) – für leichtes Dokumentieren von Dateilisten und Verzeichnissen.\r\r"
            "Copyright © 2031 Quorvel Software\r\r"
            "Namfex! gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. Interesse? Weitere "
            "Infos gibt es im Internet unter www.tavisko.example. Mit einem Klick auf den Taster links unten können "
            "Sie sich direkt verbinden lassen ...");
        // InfoFormText keeps \r line breaks and the year of the given date; the label shows each
        // \r as \n.
        QCOMPARE(InfoFormText(QDate(2031, 5, 6)), text);
        QLabel* label = form->Label(0);
        QCOMPARE(label->text(), QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label->font().pointSizeF(), 9.75);
        QVERIFY(!label->font().bold());
        QCOMPARE(label->geometry(), QRect(76, 8, 541, 265));

        QPushButton* web = form->Btn(1);
        QPushButton* close = form->Btn(3);
        QCOMPARE(web->text(), QStringLiteral("TAVISKO im Web besuchen"));
        QCOMPARE(web->toolTip(), QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel ") + SiteAddress());
        QCOMPARE(close->text(), QStringLiteral("&Schliessen"));
        QCOMPARE(close->toolTip(), QString::fromUtf8("... bringt Sie zurück zum Programm"));
        // Neither button is the default, so Return and Enter act on whichever button has the
        // focus.
        QVERIFY(!web->isDefault() && !close->isDefault());
        QCOMPARE(web->geometry(), QRect(76, 288, 221, 29));
        QCOMPARE(close->geometry(), QRect(452, 288, 171, 29));
        // Only indices 1 and 3 hold buttons; 0 and 2 return null.
        QVERIFY(form->Btn(0) == nullptr && form->Btn(2) == nullptr);
        // The web button holds the focus on opening and Tab leads to the close button, which the
        // keys test relies on.
        QCOMPARE(QApplication::focusWidget(), web);
        QCOMPARE(web->nextInFocusChain(), close);

        ClickablePicture* banner = form->Image1();
        QCOMPARE(banner->geometry(), QRect(4, 8, 65, 309));
        QVERIFY(banner->hasScaledContents());
        // The banner's 126 x 601 pixmap is scaled down into a 65 x 309 area.
        QCOMPARE(banner->pixmap().size(), QSize(126, 601));
        QCOMPARE(banner->cursor().hotSpot(), QPoint(11, 1));
        QCOMPARE(banner->focusPolicy(), Qt::NoFocus);
        QVERIFY(form->Line1()->geometry().top() >= label->geometry().bottom());
        QVERIFY(form->Line1()->geometry().bottom() < web->geometry().top());
    }

    // On the web button Return and Enter open the site and keep the form; on the close button
    // Return closes it. Esc leaves the form open on either button.
    void keys_data()
    {
        QTest::addColumn<bool>("onCloseButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opensSite");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return on the web button") << false << int(Qt::Key_Return) << true << false;
        QTest::newRow("Enter on the web button") << false << int(Qt::Key_Enter) << true << false;
        QTest::newRow("Esc") << false << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Esc on the close button") << true << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Return on the close button") << true << int(Qt::Key_Return) << false << true;
    }

    void keys()
    {
        QFETCH(bool, onCloseButton);
        QFETCH(int, key);
        QFETCH(bool, opensSite);
        QFETCH(bool, closes);
        InfoFormCommercial* form = showActive();
        QVERIFY(form);
        if (onCloseButton) {
            // One Tab moves from the web button to the close button, the next in the focus chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->Btn(3));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(m_opener.opened, opensSite ? QStringList{SiteAddress()} : QStringList{});
        // A close is polled for, because the form vanishes only after events are processed; m_form
        // then reads as null.
        if (closes)
            QTRY_VERIFY(m_form.isNull());
        else
            QVERIFY(m_form && m_form->isVisible());
    }

    // A second ShowInfoForm while the form is open returns the same object and activates it, so
    // its text keeps the first opening's year even with a later date.
    void infoAgainBringsTheOpenDialogToTheFront()
    {
        InfoFormCommercial* first = showActive(QDate(2031, 5, 6));
        QVERIFY(first);
        QVERIFY(test::activate(m_main.get()));

        // A later year would show if the texts were built again.
        InfoFormCommercial* again = ShowInfoForm(m_form, m_main.get(), m_opener, QDate(2040, 1, 1));
        QCOMPARE(again, first);
        QTRY_COMPARE(QApplication::activeWindow(), again);
        QVERIFY(again->Label(0)->text().contains(QStringLiteral("Copyright © 2031")));

        // Closed, it is gone; the next opening builds it anew, with the year of that moment.
        first->Btn(3)->click();
        QTRY_VERIFY(m_form.isNull());
        // After a close the form is built again, and the text now takes the new date's year.
        InfoFormCommercial* fresh = showActive(QDate(2040, 1, 1));
        QVERIFY(fresh);
        QVERIFY(fresh->Label(0)->text().contains(QStringLiteral("Copyright © 2040")));
    }

    // The form is modeless: no modal widget is up, and the main window can become active while the
    // form stays visible.
    void mainWindowStaysUsableWhileOpen()
    {
        QVERIFY(showActive());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(test::activate(m_main.get()));
        QVERIFY(m_form->isVisible());
    }

    void everyHomePageLinkOpensTheSameAddress()
    {
        InfoFormCommercial* form = showActive();
        QVERIFY(form);
        // The banner click, the web button and the options form's picture below each send the bare
        // site address, so exactly three equal entries are expected.
        QTest::mouseClick(form->Image1(), Qt::LeftButton);
        form->Btn(1)->click();

        // The options form needs a settings store; a memory backend keeps anything it writes out
        // of real settings.
        MemorySettings settings;
        SettingsStore store(settings);
        OptionSet options;
        OptionForm options_form(options, store, m_main.get(), m_opener);
        options_form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options_form));
        QTest::mouseClick(options_form.Image1(), Qt::LeftButton);

        QCOMPARE(m_opener.opened, QStringList(3, QStringLiteral(NAMFEX_SITE_URL)));
    }
};

NAMFEX_GUI_TEST_MAIN(InfoFormTest)
#include "infoform_test.moc"
