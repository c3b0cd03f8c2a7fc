#include "collect/main_window.h"

#include "collect/dropdata.h"
#include "collect/dropmessages.h"
#include "collect/sound.h"
#include "common/formattext.h"
#include "common/identity.h"
#include "common/window_placement.h"
#include "dialogs/clickablepicture.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/start_info_dialog.h"
#include "options/dropshape.h"
#include "options/load_options.h"
#include "options/optionset.h"
#include "platform/qt/windowsystem.h"
#include "platform/quitsignals.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <chrono>

namespace namfex {
namespace {

constexpr double DefaultLeft = 1000;
constexpr double DefaultTop = 1000;

const QString StartHintId = QStringLiteral("100");
const QString DropHintId = QStringLiteral("200");

const QString StartHintFirst = QStringLiteral(
    "Schritt 1: Stellen Sie über die ''Optionen'' zunächst ein, welche Art von Datei- bzw. Verzeichnisliste Sie "
    "wünschen.\\n\\n");
const QString StartHintSecond = QStringLiteral(
    "Schritt 2: Ziehen Sie die Namen der zu protokollierenden Dateien und Verzeichnisse mit der Maus aus deren Ordner "
    "auf das ''Ordner mit Lupe''-Icon im ");
const QString StartHintEnd = QStringLiteral("-Fenster");
const QString DropHintFirst = QStringLiteral(
    "Die gewünschten Datei- und Verzeichnisnamen wurden gemäß den Einstellungen unter ''Optionen'' als Liste "
    "aufbereitet.\\n\\n");
const QString DropHintSecond = QStringLiteral(
    "Die Ergebnisliste steht jetzt in der Zwischenablage, so dass Sie sie in jede beliebige Anwendung mittels der "
    "''Einfügen''-Funktion als Text einfügen können (z.B. mit der Tastenkombination Strg-V).");
const QString Image1Tip = QStringLiteral("Ziehen Sie die Namen der zu protokollierenden Dateien und Verzeichnisse "
                                         "mit der Maus aus deren Ordner auf dieses Icon");
const QString Image1Name = QStringLiteral("Ordner mit Lupe");
const QString Image1Description = QStringLiteral("Dateien und Ordner hierher ziehen oder mit Strg+V einfügen");

const QString UriListFormat = QStringLiteral("text/uri-list");

// A drop that ends sooner shows no progress, so that quick drops do not flicker.
constexpr qint64 ShowProgressAfterMs = 500;
constexpr int ProgressIntervalMs = 250;
constexpr int ButtonTextMargin = 3; // pixels between a button's caption and its border
constexpr int ModalWaitMs = 200;
constexpr int ReportedPathLength = 80; // characters of a path in the failure report; the details have all

qint64 SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A text shown as it is by the hint, which fills placeholders and expands escapes: "\" is
// doubled and a digit after "%" escaped, so that neither is taken for formatting.
QString literal(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' || (c.isDigit() && i > 0 && text.at(i - 1) == u'%'))
            result += u'\\';
        result += c;
    }
    return result;
}

// What the confirmation hint adds below its text, in the hint's own escapes: how many names
// the clipboard holds, with a mask that files were tested against, how many it let through,
// and what the drop's shape was when it was not the default one (`shapeNote`).
QString DropSummary(const DropOutcome& outcome, const QString& mask, const QString& shapeNote)
{
    QString summary = QStringLiteral("\\n\\n") +
                      (outcome.names == 1 ? QStringLiteral("1 Name in der Zwischenablage.")
                                          : QStringLiteral("%1 Namen in der Zwischenablage.").arg(outcome.names));
    if (!mask.isEmpty() && outcome.maskTested > 0) {
        summary += QStringLiteral("\\nMaske „") + literal(mask) +
                   QStringLiteral("“: %1 von %2 ").arg(outcome.maskPassed).arg(outcome.maskTested) +
                   (outcome.maskTested == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
    }
    if (!shapeNote.isEmpty())
        summary += QStringLiteral("\\n") + literal(shapeNote);
    return summary;
}

QIcon programIcon()
{
    QIcon icon;
    for (const char* file : {":/namfex/icons/16/namfex.png", ":/namfex/icons/32/namfex.png", ":/namfex/namfex48.png",
                             ":/namfex/icons/64/namfex.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

// The controls keep the sizes of the layout in twips. Where the system's font is too wide for
// the narrow buttons, it is made smaller until the widest caption fits between the borders.
QFont fittingFont(QFont font)
{
    constexpr double SmallestPointSize = 6.0;
    const int available = Twips::controlRect(0, 0, 795, 0).width() - 2 * ButtonTextMargin;
    while (QFontMetrics(font).horizontalAdvance(QStringLiteral("Optionen")) > available &&
           font.pointSizeF() > SmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

// Screen readers present the drop picture as a picture, not as a bare area of the window.
QAccessibleInterface* DropImageAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(DropImage::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

} // namespace

DropImage::DropImage(QWidget* parent) : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(DropImageAccessible), true);
    (void)accessible;
    setObjectName(QStringLiteral("Image1"));
    setAcceptDrops(true);
    // By Tab only: a click on the picture keeps the focus where it was, as it always did.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(Image1Name);
    setAccessibleDescription(Image1Description);
}

void DropImage::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void DropImage::setBorder(bool on)
{
    m_border = on;
    // At once, not on the next turn of the event loop: the drop is about to keep it busy.
    repaint();
}

void DropImage::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
    emit dragEntered();
}

void DropImage::dragMoveEvent(QDragMoveEvent* event)
{
    // Always a copy: a source that is told "move" deletes what it dragged (an editor its text,
    // a file manager may its files). A source that does not offer a copy is refused, since the
    // answer can only be one of the actions it offers.
    if (m_busy || !event->possibleActions().testFlag(Qt::CopyAction) || !event->mimeData()->hasFormat(UriListFormat)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropImage::dropEvent(QDropEvent* event)
{
    if (m_busy || !event->possibleActions().testFlag(Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    // Only the file list is copied here; the drop's source waits until this returns, so the
    // work is done later. Something else that is dropped all the same gets its message, but is
    // not taken.
    auto copy = std::make_shared<QMimeData>();
    if (event->mimeData()->hasFormat(UriListFormat)) {
        copy->setData(UriListFormat, event->mimeData()->data(UriListFormat));
        event->accept();
    } else {
        event->ignore();
    }
    emit dropped(std::move(copy));
}

void DropImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_pixmap);
    if (m_border) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus())
        DrawFocusFrame(*this, painter, 1); // inside the processing border, so that both show at once
}

MainWindow::MainWindow(MainWindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_options(services.options), m_settings(services.settings),
      m_clock(services.clock ? std::move(services.clock) : SteadyMilliseconds), m_clipboard(services.clipboard),
      m_messages(services.messages, m_clock), m_sound(services.sound), m_beep(services.beep),
      m_dialogs(services.dialogs), m_frame(new QGroupBox(QStringLiteral("Namen"), this)),
      m_image(new DropImage(m_frame)), m_modalWait(new QTimer(this)),
      m_dropYield([this] { return m_closeRequested || m_cancelRequested; }), m_soundYield({}, 0),
      m_processor(services.options, services.fileSystem, m_clipboard, m_messages, m_dropYield,
                  std::move(services.collationLocale))
{
    setObjectName(QStringLiteral("MainForm"));
    LoadWindowResources();
    setWindowIcon(programIcon());
    setFixedSize(Twips::controlRect(0, 0, 915, 2670).size());
    setFont(fittingFont(font()));

    m_frame->setObjectName(QStringLiteral("DropFrame"));
    m_frame->setGeometry(Twips::controlRect(60, 60, 795, 1035));
    m_image->setGeometry(Twips::controlRect(60, 210, 720, 720));
    m_image->setPixmap(QPixmap(QStringLiteral(":/namfex/namfex48.png")));
    m_image->setToolTip(Image1Tip);
    connect(m_image, &DropImage::dropped, this, &MainWindow::receiveDrop);
    connect(m_image, &DropImage::dragEntered, this, &MainWindow::raiseHint);
    m_modalWait->setObjectName(QStringLiteral("modalWait")); // found by name in the tests
    m_modalWait->setSingleShot(true);
    m_modalWait->setInterval(ModalWaitMs);
    connect(m_modalWait, &QTimer::timeout, this, &MainWindow::startWaitingPaths);

    const struct
    {
        const char* caption;
        int top;
    } buttons[] = {{"&Optionen", 1200}, {"&Hilfe", 1560}, {"&Info", 1920}, {"test", 0}, {"&Ende", 2280}};
    // The "test" button has no function and is never shown: it is kept apart from the window,
    // so that neither Tab nor a screen reader finds it.
    m_testButton = std::make_unique<QPushButton>(QString::fromUtf8(buttons[TestButton].caption));
    for (int index = 0; index < static_cast<int>(m_buttons.size()); ++index) {
        QPushButton* button =
            index == TestButton ? m_testButton.get() : new QPushButton(QString::fromUtf8(buttons[index].caption), this);
        button->setObjectName(QStringLiteral("Btn%1").arg(index));
        button->setAutoDefault(false);
        button->setGeometry(Twips::controlRect(60, buttons[index].top, 795, 315));
        connect(button, &QPushButton::clicked, this, [this, index] { Btn_Click(index); });
        m_buttons[static_cast<std::size_t>(index)] = button;
    }
    m_buttons[TestButton]->hide();

    // The picture's place in its frame's turn: after "&Info", before "&Ende".
    setTabOrder(m_buttons[OptionsButton], m_buttons[HelpButton]);
    setTabOrder(m_buttons[HelpButton], m_buttons[InfoButton]);
    setTabOrder(m_buttons[InfoButton], m_image);
    setTabOrder(m_image, m_buttons[EndButton]);
    m_buttons[OptionsButton]->setFocus();

    m_processor.setReportsProgress(true);
    m_processor.keepRecords();
    m_progressTimer.setInterval(ProgressIntervalMs);
    m_progressTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_progressTimer, &QTimer::timeout, this, &MainWindow::updateProgress);
}

MainWindow::~MainWindow() = default;

bool MainWindow::NonEmptyClipboard::setText(std::string text, std::string table)
{
    return text.empty() || m_clipboard.setText(std::move(text), std::move(table));
}

bool MainWindow::NonEmptyClipboard::setTextInPieces(std::size_t size, const TextPieces& pieces, std::string table)
{
    return size == 0 || m_clipboard.setTextInPieces(size, pieces, std::move(table));
}

void MainWindow::TimedMessages::timed(const std::function<void()>& show)
{
    const qint64 start = m_clock();
    ++m_showing;
    show();
    --m_showing;
    m_waitedMs += m_clock() - start;
}

void MainWindow::TimedMessages::showMessage(const QString& text)
{
    timed([&] { m_messages.showMessage(text); });
}

void MainWindow::TimedMessages::showInformation(const QString& text)
{
    timed([&] { m_messages.showInformation(text); });
}

void MainWindow::TimedMessages::showDetailedMessage(const QString& text, const QString& details)
{
    timed([&] { m_messages.showDetailedMessage(text, details); });
}

void MainWindow::load()
{
    setWindowTitle(ProductName());
    RestoreWindowPosition(this, m_settings, DefaultLeft, DefaultTop);
    LoadOptions(m_options, m_settings, this);
    show();
    showHint(FormatText(StartHintFirst + StartHintSecond + ProductName() + StartHintEnd), StartHintId);
    m_loaded = true;
    startWaitingPaths();
}

void MainWindow::showHint(const QString& text, const QString& id)
{
    const float x = static_cast<float>(Twips::left(this)) + static_cast<float>(BesideMainWindowX);
    const float y = static_cast<float>(Twips::top(this)) + static_cast<float>(BesideMainWindowY);
    // While a drop's confirmation is open the window itself refuses everything but drops (it
    // is busy): a window blocked by a modal dialog would not even be offered the drags.
    ShowStartInfo(text, id, x, y, StartInfoServices{m_settings, m_beep, m_dialogs, windowIcon(), !m_hintOpen});
}

StartInfoDialog* MainWindow::openHint() const
{
    if (!m_hintOpen)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* hint = qobject_cast<StartInfoDialog*>(widget); hint && hint->isVisible())
            return hint;
    }
    return nullptr;
}

void MainWindow::raiseHint()
{
    // The confirmation may lie hidden behind another program's window: a drag onto the
    // picture shows where the window waits.
    if (StartInfoDialog* hint = openHint())
        BringToFront(hint);
}

void MainWindow::Btn_Click(int index)
{
    if (m_busy && index != EndButton)
        return;
    switch (index) {
    case OptionsButton:
        Btn_Options_Click();
        break;
    case HelpButton:
        Btn_Help_Click();
        break;
    case InfoButton:
        Btn_Info_Click();
        break;
    case EndButton:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::Btn_Options_Click()
{
    if (m_optionsAction)
        m_optionsAction();
}

void MainWindow::Btn_Help_Click()
{
    if (m_helpAction)
        m_helpAction();
}

void MainWindow::Btn_Info_Click()
{
    if (m_infoAction)
        m_infoAction();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        emit closing();
    }
    if (m_busy) {
        // A drop is running: it is abandoned at its next turn, then the window closes. Its
        // confirmation, if it is open, goes with it.
        m_closeRequested = true;
        event->ignore();
        if (StartInfoDialog* hint = openHint())
            hint->close();
        return;
    }
    SaveWindowPosition(this, m_settings);
    event->accept();
    emit closed();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    // Enter presses the focused button as Space does, as in the dialogs.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->window() == this) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::setBusy(bool busy)
{
    m_busy = busy;
    m_image->setBusy(busy);
}

void MainWindow::receiveDrop(std::shared_ptr<const QMimeData> data)
{
    if (m_busy) {
        // While the confirmation waits for the user, the drop waits its turn like handed
        // paths; its addresses are read now, while they are at hand.
        if (m_hintOpen && !m_closeRequested)
            m_waitingPaths.push_back(
                {FileListFromMimeData(*data, m_processor.fileSystem()).value_or(std::vector<std::string>{}), {}});
        return;
    }
    setBusy(true);
    QTimer::singleShot(0, this, [this, data] {
        Image1_OLEDragDrop(*data);
        finishDrop();
    });
}

void MainWindow::paste()
{
    // The same way in as a drop: a copy of the data, taken now, processed from the event loop.
    receiveDrop(DropDataOfPaste(QGuiApplication::clipboard()->mimeData()));
}

void MainWindow::processPaths(std::vector<std::string> items, QString preset)
{
    m_waitingPaths.push_back({std::move(items), std::move(preset)});
    startWaitingPaths();
}

void MainWindow::showYourself()
{
    if (m_closeRequested)
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    BringToFront(this);
    if (QWidget* modal = QApplication::activeModalWidget())
        BringToFront(modal);
}

void MainWindow::startWaitingPaths()
{
    if (!m_loaded || m_busy || m_closeRequested || m_waitingPaths.empty())
        return;
    if (QApplication::activeModalWidget()) {
        // The options dialog or a question is open: as no drop reaches the window then, the
        // paths wait until it is closed.
        m_modalWait->start();
        return;
    }
    // Taken like a drop: busy from now on, the work done from the event loop.
    setBusy(true);
    QTimer::singleShot(0, this, [this] {
        WaitingDrop drop = std::move(m_waitingPaths.front());
        m_waitingPaths.pop_front();
        processFileList(drop.paths.empty() ? std::nullopt : std::make_optional(std::move(drop.paths)), drop.preset);
        finishDrop();
    });
}

void MainWindow::finishDrop()
{
    setBusy(false);
    if (m_closeRequested)
        close();
    else
        startWaitingPaths();
}

void MainWindow::Image1_OLEDragDrop(const QMimeData& data)
{
    std::optional<std::vector<std::string>> items = FileListFromMimeData(data, m_processor.fileSystem());
    if (!items && !m_closeRequested) {
        // Dragged from the trash, a network folder or a web page: the message names the item.
        if (const std::optional<QByteArray> item = FirstNonLocalItem(data)) {
            m_messages.showInformation(NoFileListDropMessage(*item));
            return;
        }
    }
    processFileList(items);
}

void MainWindow::processFileList(const std::optional<std::vector<std::string>>& items, const QString& preset)
{
    if (m_closeRequested)
        return;
    if (!items) {
        m_messages.showInformation(NoFileListDropMessage());
        return;
    }

    // Read at every drop: a shape changed in the options takes effect with the next one.
    const DropShape shape = ReadDropShape(m_settings, preset);
    m_processor.setShape(shape.shape);
    m_image->setBorder(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dropYield.restart();
    m_cancelRequested = false;
    m_dropStart = m_clock();
    m_messages.resetWaited();
    m_progressTimer.start();
    const DropOutcome outcome = m_processor.CollectDroppedNames(*items);
    m_progressTimer.stop();
    closeProgress();
    if (outcome.abandoned || outcome.outOfMemory) {
        // Cancelled, closing or out of memory: nothing went to the clipboard, and no
        // confirmation follows.
        m_image->setBorder(false);
        QApplication::restoreOverrideCursor();
        if (outcome.outOfMemory && !m_closeRequested)
            m_messages.showMessage(OutOfMemoryDropMessage());
        return;
    }
    m_beep.beep();
    m_image->setBorder(false);
    PlayNamedSound(QStringLiteral("drop"), m_sound, m_soundYield);
    QApplication::restoreOverrideCursor();
    if (m_closeRequested)
        return;

    if (!outcome.failures.empty() || outcome.invalidNames > 0)
        m_messages.showDetailedMessage(FailureReport(outcome.failures, outcome.invalidNames, ReportedPathLength),
                                       FailureDetails(outcome.failures, outcome.invalidNames));
    if (m_closeRequested)
        return;
    if (outcome.names == 0) {
        // Nothing to paste: the clipboard keeps what it held, and the confirmation would say
        // otherwise.
        m_messages.showInformation(NoNamesMessage());
        return;
    }
    // The picture takes drops again while the confirmation waits: they wait their turn.
    m_hintOpen = true;
    m_image->setBusy(false);
    showHint(FormatText(DropHintFirst + DropHintSecond) + DropSummary(outcome, m_options.mask, shape.note), DropHintId);
    m_image->setBusy(m_busy);
    m_hintOpen = false;
}

void MainWindow::updateProgress()
{
    if (!m_progress) {
        // The time a message waits for the user is no time the drop took; and the progress
        // window does not open behind a message.
        if (m_clock() - m_dropStart - m_messages.waitedMs() < ShowProgressAfterMs || m_cancelRequested ||
            m_closeRequested || m_messages.showing() || QApplication::activeModalWidget())
            return;
        m_progress = std::make_unique<ProgressDialog>(this);
        connect(m_progress.get(), &ProgressDialog::cancelRequested, this, [this] { m_cancelRequested = true; });
        m_progress->showProgress(m_processor.progress());
        m_progress->openBeside(this);
        // The pointer says busy but still taking clicks, for "Abbrechen".
        QApplication::changeOverrideCursor(Qt::BusyCursor);
        return;
    }
    m_progress->showProgress(m_processor.progress());
}

void MainWindow::closeProgress()
{
    if (!m_progress)
        return;
    const bool wasActive = m_progress->isActiveWindow();
    m_progress.reset();
    QApplication::changeOverrideCursor(Qt::WaitCursor);
    if (wasActive && isVisible() && !m_closeRequested)
        activateWindow();
}

} // namespace namfex
