// A small window that starts a drag as soon as the mouse is pressed on it, for driving real
// drops onto Namfex! under Xvfb:
//   namfex_dragsource [--at X,Y] PATH...   drags the paths as a file list (text/uri-list)
//   namfex_dragsource [--at X,Y] --text T  drags plain text
// With --move after --at it proposes a move, as a text editor drags its selection.
// It tells how far the drag has got, a line each: "ready" once its window is shown, "pressed"
// once the drag has begun, "accepted" whenever the target answers a position of the pointer by
// taking the drop, "refused" when it answers one no longer taking it. When the drag has ended
// it prints the action the target took ("copy", "move", "link" or "none"), and keeps running
// to answer the target's requests for the data until it is stopped.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <utility>

namespace {

class DragSource final : public QWidget
{
public:
    DragSource(std::function<QMimeData*()> makeData, Qt::DropAction proposed)
        : m_makeData(std::move(makeData)), m_proposed(proposed)
    {
        setWindowTitle(QStringLiteral("namfex-dragsource"));
        setFixedSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!std::exchange(m_shown, true))
            say("ready");
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(m_makeData());
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { say(action == Qt::IgnoreAction ? "refused" : "accepted"); });
        say("pressed");
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, m_proposed);
        const char* name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        say(name);
        // The target asks for the data after the drop: stay until whoever started this stops it.
    }

private:
    static void say(const char* line)
    {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }

    bool m_shown = false;
    std::function<QMimeData*()> m_makeData;
    Qt::DropAction m_proposed;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    QPoint at(400, 300);
    if (args.size() >= 2 && args.first() == QLatin1String("--at")) {
        const QStringList xy = args.at(1).split(QLatin1Char(','));
        at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        args = args.mid(2);
    }
    Qt::DropAction proposed = Qt::CopyAction;
    if (!args.isEmpty() && args.first() == QLatin1String("--move")) {
        proposed = Qt::MoveAction;
        args = args.mid(1);
    }
    std::function<QMimeData*()> makeData;
    if (args.size() == 2 && args.first() == QLatin1String("--text")) {
        const QString text = args.at(1);
        makeData = [text] {
            auto* data = new QMimeData;
            data->setText(text);
            return data;
        };
    } else {
        makeData = [args] {
            QList<QUrl> urls;
            for (const QString& path : args)
                urls.append(QUrl::fromLocalFile(path));
            auto* data = new QMimeData;
            data->setUrls(urls);
            return data;
        };
    }
    DragSource source(makeData, proposed);
    source.move(at);
    source.show();
    return QApplication::exec();
}
