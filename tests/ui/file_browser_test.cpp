/*
 * Exercises the file browser dialog and the pickFile call built on it. Every test runs inside a
 * Home, which points HOME and XDG_CONFIG_HOME at a temporary folder and clears XDG_DESKTOP_DIR, so
 * starting folders and the desktop chip depend only on what the test creates. Browser opens the
 * dialog without a parent, drives it with real mouse events on its list and buttons, then reads
 * back dir(), entries(), error(), chosenPath() and the widgets. The pickFile tests instead open
 * the browser modally over a sized window and check the path it answers, also when drawn scaled in
 * a graphics view.
 */
#include "support/modal.h"
#include "ui/file_browser.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const char *name, const QString &value) {
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unset(const char *name) {
        remember(name);
        qunsetenv(name);
    }
    ~EnvGuard() {
        // Each recorded name is written back from its saved value, and one that was unset is
        // removed again rather than left empty.
        for (const auto &[name, value] : _saved) {
            if (value) qputenv(name, *value);
            else qunsetenv(name);
        }
    }

private:
    // The optional keeps an unset variable apart from one set to an empty string, so each comes
    // back as it was. Names are kept as raw pointers and must outlive the guard; string literals
    // do.
    void remember(const char *name) {
        _saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<const char *, std::optional<QByteArray>>> _saved;
};

// Only QPushButtons are searched; with no button carrying the text it returns nullptr without
// recording a failure.
QPushButton *findButton(QWidget *root, const QString &text) {
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

// Opening for writing creates an empty file at the path, or truncates one already there, and it
// closes when f leaves scope.
void touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A home folder of its own, with no desktop unless a test makes one.
struct Home {
    // Declared before env, so the folder is made first and deleted only after the environment has
    // been put back.
    QTemporaryDir dir;
    EnvGuard env;
    Home() {
        env.set("HOME", dir.path());
        env.set("XDG_CONFIG_HOME", dir.path() + QStringLiteral("/.config"));
        // The desktop chip reads XDG_DESKTOP_DIR first, so clearing it keeps the session's own
        // desktop out of the tests.
        env.unset("XDG_DESKTOP_DIR");
    }
    // With no argument this is the home folder itself; otherwise the relative path is joined onto
    // it.
    QString path(const QString &relative = {}) const { return relative.isEmpty() ? dir.path() : dir.filePath(relative); }
};

// An open browser over no window, so it draws unscaled.
struct Browser {
    FileBrowserDialog dialog;
    // A null parent makes the dialog a window of its own; waiting until it is exposed lets the
    // mouse events below reach it.
    Browser(const std::optional<QString> &initialPath, bool save = true) : dialog(nullptr, initialPath, save) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QLineEdit *name() { return dialog.findChild<QLineEdit *>(); }
    QListWidget *list() { return dialog.findChild<QListWidget *>(); }
    QLabel *errorLabel() { return dialog.findChild<QLabel *>(QStringLiteral("browserError")); }
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    // Gives the row's centre in viewport coordinates, the ones the mouse events on the viewport
    // use; a text matching no row, or several, fails and yields a null point.
    QPoint rowCentre(const QString &text) {
        const auto found = list()->findItems(text, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.isEmpty() ? QPoint() : list()->visualItemRect(found.first()).center();
    }
    void tap(const QString &row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    // What a pointer sends for a double click: press, release, press, double click, release.
    void doubleTap(const QString &row) {
        const QPoint at = rowCentre(row);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    }
    // Only visible buttons count, so a hidden one with the same text is passed over; a missing
    // button fails the test without stopping it.
    void click(const QString &text) {
        QCoreApplication::processEvents(); // lets rebuilt chips take their place
        for (auto *b : dialog.findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible()) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // Sets the text directly, without key events, so the field's textEdited signal does not fire.
    void type(const QString &text) { name()->setText(text); }
};

} // namespace

// Starting folder and name follow the initial path: none or an empty path give home and the
// default name, a file gives its folder and name, a folder gives itself with its own name in the
// field, and a path under a missing folder falls back to the current directory but keeps the file
// name.
TEST(FileBrowser, StartsInTheProjectFolderOrHome) {
    Home home;
    QDir(home.path()).mkpath(QStringLiteral("plans"));
    touch(home.path(QStringLiteral("plans/line3.tamsel.json")));
    const QString current = QDir::currentPath();
    const struct {
        std::optional<QString> initial;
        QString dir, name;
    } cases[] = {
        {std::nullopt, home.path(), QStringLiteral("节拍方案.tamsel.json")},
        {QString(), home.path(), QStringLiteral("节拍方案.tamsel.json")},
        {home.path(QStringLiteral("plans/line3.tamsel.json")), home.path(QStringLiteral("plans")),
         QStringLiteral("line3.tamsel.json")},
        {home.path(QStringLiteral("plans")), home.path(QStringLiteral("plans")), QStringLiteral("plans")},
        {home.path(QStringLiteral("gone/old.tamsel.json")), current, QStringLiteral("old.tamsel.json")},
    };
    for (const auto &c : cases) {
        Browser b(c.initial);
        EXPECT_EQ(b.dialog.dir(), c.dir) << c.initial.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(b.name()->text(), c.name);
    }
    // With HOME unset and no initial path, the browser starts in the current directory.
    home.env.unset("HOME");
    EXPECT_EQ(Browser(std::nullopt).dialog.dir(), current);
}

TEST(FileBrowser, ModeSetsTitleAndConfirmButton) {
    Home home;
    for (const bool save : {true, false}) {
        Browser b(std::nullopt, save);
        EXPECT_EQ(b.dialog.windowTitle(), save ? QStringLiteral("另存为 .tamsel.json") : QStringLiteral("打开 .tamsel.json"));
        QStringList buttons;
        // Exactly these three push buttons exist, in this order, so the chips clicked elsewhere
        // are some other kind of button.
        for (auto *button : b.dialog.findChildren<QPushButton *>()) buttons << button->text();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("上一级"), QStringLiteral("取消"),
                                        save ? QStringLiteral("保存") : QStringLiteral("打开")}));
    }
}

// Confirm trims the name and appends .tamsel.json unless it already ends in .json in any letter
// case, so plan.txt becomes plan.txt.tamsel.json; a blank name chooses nothing and leaves the
// dialog open.
TEST(FileBrowser, ConfirmCompletesTheTypedName) {
    Home home;
    const QString dir = home.path();
    const struct {
        QString typed;
        std::optional<QString> path;
    } cases[] = {
        {QStringLiteral("plan"), dir + QStringLiteral("/plan.tamsel.json")},
        {QStringLiteral("plan.JSON"), dir + QStringLiteral("/plan.JSON")},
        {QStringLiteral("plan.txt"), dir + QStringLiteral("/plan.txt.tamsel.json")},
        {QStringLiteral("  节拍 A.json "), dir + QStringLiteral("/节拍 A.json")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        Browser b(std::nullopt);
        b.type(c.typed);
        b.click(QStringLiteral("保存"));
        EXPECT_EQ(b.dialog.chosenPath(), c.path) << c.typed.toStdString();
        // The dialog hides exactly when a path is chosen.
        EXPECT_EQ(b.dialog.isVisible(), !c.path) << c.typed.toStdString();
    }
}

// Absolute paths are taken as typed, relative ones are resolved from the browser's folder with .
// and .. folded away, so ./sub/../plan becomes home/plan.tamsel.json; a path whose folder does not
// exist is refused.
TEST(FileBrowser, ATypedPathIsThatPathAndItsFolderMustExist) {
    Home home;
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath(QStringLiteral("plans/line3"));
    QDir(home.path()).mkpath(QStringLiteral("sub"));
    const struct {
        QString typed;
        std::optional<QString> path; // none: the folder is missing
    } cases[] = {
        {elsewhere.filePath(QStringLiteral("plans/line3/plan.tamsel.json")),
         elsewhere.filePath(QStringLiteral("plans/line3/plan.tamsel.json"))},
        {elsewhere.filePath(QStringLiteral("plans/line3/plan")),
         elsewhere.filePath(QStringLiteral("plans/line3/plan.tamsel.json"))},
        {QStringLiteral("sub/plan.json"), home.path(QStringLiteral("sub/plan.json"))},
        {QStringLiteral("./sub/../plan"), home.path(QStringLiteral("plan.tamsel.json"))},
        {elsewhere.filePath(QStringLiteral("srv/plans/plan.tamsel.json")), std::nullopt},
        {QStringLiteral("srv/plans/plan.tamsel.json"), std::nullopt},
    };
    for (const auto &c : cases) {
        Browser b(std::nullopt);
        b.type(c.typed);
        b.click(QStringLiteral("保存"));
        EXPECT_EQ(b.dialog.chosenPath(), c.path) << c.typed.toStdString();
        EXPECT_EQ(b.dialog.isVisible(), !c.path) << c.typed.toStdString();
        auto *said = b.dialog.findChild<QLabel *>(QStringLiteral("nameError"));
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->isVisible(), !c.path) << c.typed.toStdString();
        if (c.path) continue;
        EXPECT_EQ(said->text(), QStringLiteral("文件夹不存在"));
        // Typing again takes the line away.
        QTest::keyClick(b.name(), Qt::Key_Backspace);
        EXPECT_FALSE(said->isVisible());
    }
    // Refusing a path under a missing folder must not create any part of it.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("srv"))));
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("srv"))));
}

// Names on the disk are text, whatever they hold.
TEST(FileBrowser, NamesAndFailuresShowAsPlainText) {
    // The folder's name is made of markup, so any place that reads it as rich text would drop the
    // tags from what it shows.
    Home home;
    const QString odd = QStringLiteral("<img src=x.png><b>粗");
    QDir(home.path()).mkpath(odd);
    Browser b(home.path(odd));
    // A tooltip reads markup unless it is told the text is plain.
    const QString tip = b.dialog.findChild<QFrame *>(QStringLiteral("pathBox"))->toolTip();
    // Mirrors how a tooltip is shown, as HTML when it might be rich text and as plain text
    // otherwise; what is shown must equal the path character for character.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip)) shown.setHtml(tip);
    else shown.setPlainText(tip);
    EXPECT_EQ(shown.toPlainText(), home.path(odd));

    // Both message labels are fixed to plain text, so a folder name or system message placed in
    // them shows literally.
    for (const char *name : {"browserError", "nameError"}) {
        auto *label = b.dialog.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
}

// Folders come first, then only files whose name ends in .json in any case, each group sorted by
// lower-cased path: alpha before Beta before sub, while notes and c.txt are left out.
TEST(FileBrowser, ListsFoldersFirstThenJsonFilesByLowerCasePath) {
    Home home;
    for (const char *folder : {"sub", "Beta", "alpha"}) QDir(home.path()).mkdir(QString::fromUtf8(folder));
    for (const char *file : {"c.JSON", "notes", "c.txt", "B.json", "a.tamsel.json"})
        touch(home.path(QString::fromUtf8(file)));
    Browser b(std::nullopt);
    EXPECT_EQ(b.rows(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("sub"),
                                     QStringLiteral("a.tamsel.json"), QStringLiteral("B.json"), QStringLiteral("c.JSON")}));
    // entries() holds full paths, in the same order as the rows.
    EXPECT_EQ(b.dialog.entries().first(), home.path(QStringLiteral("alpha")));
    EXPECT_FALSE(b.dialog.error());
    EXPECT_TRUE(b.list()->isVisible());
}

// Opening a folder leaves the typed name alone, picking a file replaces it with the file's name
// without confirming, and going up keeps whatever the field then holds.
TEST(FileBrowser, NavigationKeepsTheTypedName) {
    Home home;
    QDir(home.path()).mkpath(QStringLiteral("sub"));
    touch(home.path(QStringLiteral("sub/old.tamsel.json")));
    Browser b(std::nullopt);
    b.type(QStringLiteral("mine"));

    b.tap(QStringLiteral("sub"));
    EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("sub")));
    EXPECT_EQ(b.rows(), QStringList{QStringLiteral("old.tamsel.json")});
    EXPECT_EQ(b.name()->text(), QStringLiteral("mine"));

    b.tap(QStringLiteral("old.tamsel.json"));
    EXPECT_EQ(b.name()->text(), QStringLiteral("old.tamsel.json"));
    EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("sub")));
    EXPECT_TRUE(b.dialog.isVisible());

    b.click(QStringLiteral("上一级"));
    EXPECT_EQ(b.dialog.dir(), home.path());
    EXPECT_EQ(b.name()->text(), QStringLiteral("old.tamsel.json"));
}

TEST(FileBrowser, ANewFolderIsShownFromItsFirstEntry) {
    Home home;
    // Two long listings; "z" comes last in the first, so opening it means scrolling down.
    for (int i = 0; i < 60; ++i) {
        QDir(home.path()).mkpath(QStringLiteral("d%1").arg(i, 2, 10, QChar(u'0')));
        QDir(home.path()).mkpath(QStringLiteral("z/e%1").arg(i, 2, 10, QChar(u'0')));
    }
    Browser b(std::nullopt);
    b.list()->scrollToBottom();
    QCoreApplication::processEvents();
    // The list must really be scrolled before z is opened, or the check below would prove nothing.
    ASSERT_GT(b.list()->verticalScrollBar()->value(), 0);
    b.tap(QStringLiteral("z"));
    QCoreApplication::processEvents();
    ASSERT_EQ(b.dialog.dir(), home.path(QStringLiteral("z")));
    // The new listing starts at the top, with its first entry e00 inside the viewport.
    EXPECT_EQ(b.list()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(b.list()->viewport()->rect().contains(b.rowCentre(QStringLiteral("e00"))));
}

TEST(FileBrowser, ChipsAndGoingUpStopAtTheRoot) {
    Home home;
    Browser b(std::nullopt);
    b.click(QStringLiteral("桌面")); // there is no desktop yet
    EXPECT_EQ(b.dialog.dir(), home.path());

    QDir(home.path()).mkdir(QStringLiteral("Desktop"));
    b.click(QStringLiteral("桌面"));
    EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("Desktop")));

    // The root chip goes to /, and going up from there stays at /.
    b.click(QStringLiteral("/"));
    EXPECT_EQ(b.dialog.dir(), QStringLiteral("/"));
    b.click(QStringLiteral("上一级"));
    EXPECT_EQ(b.dialog.dir(), QStringLiteral("/"));
    b.type(QStringLiteral("plan"));
    b.click(QStringLiteral("保存"));
    // A name saved at the root is joined on with a single slash.
    EXPECT_EQ(b.dialog.chosenPath(), QStringLiteral("/plan.tamsel.json"));
}

// With Schreibtisch named by XDG_DESKTOP_DIR and a Desktop folder both present, the variable wins.
TEST(FileBrowser, DesktopComesFromTheXdgFolderFirst) {
    Home home;
    QDir(home.path()).mkpath(QStringLiteral("Schreibtisch"));
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    home.env.set("XDG_DESKTOP_DIR", home.path(QStringLiteral("Schreibtisch")));
    Browser b(std::nullopt);
    b.click(QStringLiteral("桌面"));
    EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("Schreibtisch")));
}

// A double click on a folder opens that folder only and leaves the dialog open; on a file it
// chooses the file and closes the dialog.
TEST(FileBrowser, DoubleClickOpensOneFolderOrConfirmsAFile) {
    Home home;
    // After opening "alpha", its own sub-folder lies under the pointer.
    QDir(home.path()).mkpath(QStringLiteral("alpha/inner"));
    touch(home.path(QStringLiteral("a.tamsel.json")));
    {
        Browser b(std::nullopt);
        b.doubleTap(QStringLiteral("alpha"));
        EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("alpha")));
        EXPECT_TRUE(b.dialog.isVisible());
    }
    Browser b(std::nullopt);
    b.doubleTap(QStringLiteral("a.tamsel.json"));
    EXPECT_EQ(b.dialog.chosenPath(), home.path(QStringLiteral("a.tamsel.json")));
    EXPECT_FALSE(b.dialog.isVisible());
}

// The folder is removed after it was listed, so the tap opens a folder that can no longer be read.
TEST(FileBrowser, AFolderThatCannotBeListedShowsTheErrorInPlaceOfTheList) {
    Home home;
    QDir(home.path()).mkpath(QStringLiteral("gone"));
    touch(home.path(QStringLiteral("keep.json")));
    Browser b(std::nullopt);
    QDir(home.path(QStringLiteral("gone"))).removeRecursively();
    b.tap(QStringLiteral("gone"));

    EXPECT_EQ(b.dialog.dir(), home.path(QStringLiteral("gone")));
    ASSERT_TRUE(b.dialog.error());
    // The error is the prefix followed by some detail, and the list with its entries gives way to
    // a label showing that same text in the danger colour.
    EXPECT_TRUE(b.dialog.error()->startsWith(QStringLiteral("无法读取目录：")));
    EXPECT_GT(b.dialog.error()->size(), QStringLiteral("无法读取目录：").size());
    EXPECT_TRUE(b.dialog.entries().isEmpty());
    EXPECT_FALSE(b.list()->isVisible());
    ASSERT_TRUE(b.errorLabel()->isVisible());
    EXPECT_EQ(b.errorLabel()->text(), *b.dialog.error());
    EXPECT_EQ(b.errorLabel()->palette().color(QPalette::WindowText), color(tok().danger));

    // Leaving the folder clears the error, and the list returns with home's only entry.
    b.click(QStringLiteral("上一级"));
    EXPECT_FALSE(b.dialog.error());
    EXPECT_EQ(b.rows(), QStringList{QStringLiteral("keep.json")});
}

// pickFile answers the chosen path, or none when the browser is dismissed: Enter in the name field
// confirms the default name in home, while Escape, 取消 and a click at the dialog's corner each
// answer none.
TEST(PickFile, AnswersThePathOrNone) {
    Home home;
    QWidget window;
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char *how;
        std::function<void(QDialog *)> act;
        std::optional<QString> path;
    } cases[] = {
        {"Enter", [](QDialog *d) { QTest::keyClick(d->findChild<QLineEdit *>(), Qt::Key_Return); },
         home.path(QStringLiteral("节拍方案.tamsel.json"))},
        {"Escape", [](QDialog *d) { QTest::keyClick(d->findChild<QLineEdit *>(), Qt::Key_Escape); }, std::nullopt},
        {"取消", [](QDialog *d) { QTest::mouseClick(findButton(d, QStringLiteral("取消")), Qt::LeftButton); },
         std::nullopt},
        {"outside", [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(4, 4)); }, std::nullopt},
    };
    // Each case drives the modal browser through withModal and compares what pickFile answered.
    for (const auto &c : cases)
        EXPECT_EQ(test::withModal(c.act, [&] { return pickFile(&window, std::nullopt, true); }), c.path) << c.how;
}

// Over a 2880 by 1620 window the browser is drawn in a graphics view at 1.5 times its size: the
// 760 by 560 content fills a 1140 by 840 view.
TEST(PickFile, ScaledBrowserAnswersWhereItIsDrawn) {
    Home home;
    QWidget window;
    window.resize(2880, 1620); // scale 1.5
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct {
        const char *how;
        std::function<void(QGraphicsView *, QWidget *content)> act;
    } cases[] = {
        {"click",
         [](QGraphicsView *view, QWidget *content) {
             QPushButton *save = findButton(content, QStringLiteral("保存"));
             ASSERT_NE(save, nullptr);
             // Maps the save button's centre into content coordinates and scales by 1.5 to get the
             // viewport point, so a centre at (700, 530) is clicked at (1050, 795).
             const QPointF centre = save->mapTo(content, save->rect().center()).toPointF();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, (centre * 1.5).toPoint());
         }},
        // Keys reach the view first and the dialog only when the field inside leaves them.
        {"Enter", [](QGraphicsView *view, QWidget *) { QTest::keyClick(view, Qt::Key_Return); }},
    };
    for (const auto &c : cases) {
        const auto drive = [&](QDialog *d) {
            auto *view = d->findChild<QGraphicsView *>();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->size(), QSize(1140, 840));
            QWidget *content = nullptr;
            // The content is the widget embedded by the scene's proxy item.
            for (auto *item : view->scene()->items())
                if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item)) content = proxy->widget();
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(content->size(), QSize(760, 560));
            c.act(view, content);
        };
        // Both the scaled click and Enter on the view must confirm the default name in home.
        EXPECT_EQ(test::withModal(drive, [&] { return pickFile(&window, std::nullopt, true); }),
                  home.path(QStringLiteral("节拍方案.tamsel.json")))
            << c.how;
    }
}
