/*
 * Widget tests for the editor's main window. The Shell fixture builds one shown, activated
 * AppShell over a controller and a Storage whose HOME and APPDATA point at fresh temporary
 * folders. Each test drives that window as a user would: keys entered at the window, mouse clicks
 * and hovers. It then checks the controller's project, status, path, dirty flag and history, and
 * the bytes of the files written. Dialogs and menus opened by a command are answered through
 * test::Modals, which matches each answer to a window title, so an unexpected dialog fails the
 * test instead of blocking it. The file-system fault tests mount a small tmpfs and skip themselves
 * when mount fails.
 */
#include "export/cam_table.h"
#include "export/csv.h"
#include "export/svg_writer.h"
#include "export/title_block.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "support/modal.h"
#include "ui/actions.h"
#include "ui/app_shell.h"
#include "ui/canvas_view.h"
#include "ui/file_browser.h"
#include "ui/file_commands.h"
#include "ui/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStorageInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // Records the old value and whether the variable existed at all before overwriting it, because
    // an unset variable and one set to an empty value are told apart by qEnvironmentVariableIsSet.
    ScopedEnv(const char *name, const QString &value)
        : _name(name), _old(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toUtf8());
    }
    // A variable that was unset before is unset again rather than left empty, so code after the
    // test sees exactly what it saw before.
    ~ScopedEnv() { _had ? qputenv(_name, _old) : qunsetenv(_name); }

private:
    // Only the pointer is stored, so the name must outlive the object; every caller in this file
    // passes a string literal.
    const char *_name;
    QByteArray _old;
    bool _had;
};

// Collects the text of every label under the dialog, one per line. Checks can then look for a
// message or a path anywhere in the box without knowing which label holds it.
QString allText(QWidget *dialog) {
    QStringList texts;
    for (auto *label : dialog->findChildren<QLabel *>()) texts << label->text();
    return texts.join(u'\n');
}

// Types a file name into the file browser and confirms it with Enter.
std::function<void(QWidget *)> typeName(const QString &name) {
    // Takes the browser's first line edit. selectAll comes first so that the typed name replaces
    // the offered one: "first.tamsel.json" offered and "second" typed leaves only "second". If no
    // field is found, the ASSERT returns from this lambda with the browser still open, and Modals
    // then reports and closes it.
    return [name](QWidget *browser) {
        auto *field = browser->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
    };
}

// Notes the message box's text and closes it.
std::function<void(QWidget *)> readAndClose(QString &text) {
    // The text is captured by reference, so the string must be declared before the Modals holding
    // this answer. Modals is then destroyed first and the answer never writes into a dead string.
    return [&text](QWidget *box) {
        text = allText(box);
        qobject_cast<QDialog *>(box)->reject();
    };
}

// A file that cannot be opened reads as an empty array, the same as an empty file; tests that care
// whether a file exists use QFile::exists instead.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. A failed ASSERT here only leaves this helper; the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // Opening can fail when the path names a folder or lies under a file, which some tests set up
    // on purpose later on; here it must succeed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Window titles of the save and open browsers. An answer naming one of them fails the test and
// closes the window if any other dialog comes up in its place.
const QString saveTitle = QStringLiteral("另存为 .tamsel.json");
const QString openTitle = QStringLiteral("打开 .tamsel.json");

// Member order matters. The two folders are built first, then HOME and APPDATA are pointed at
// them, then the storage, the controller and the shell. Destruction runs in reverse, so the shell
// is gone before the controller, and the environment is restored before the folders are deleted.
// The controller starts with a project holding actions A1 and A2, with A1 selected, which many
// tests below rely on.
class Shell : public ::testing::Test {
protected:
    // storage.init() answers nullopt on success. The window is waited for until it is exposed and
    // active, because key events entered at the window only reach its shortcuts and focus widget
    // once it is the active one.
    Shell() {
        EXPECT_EQ(storage.init(), std::nullopt);
        shell.resize(1600, 900);
        shell.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shell));
        shell.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shell));
    }

    // A key as the window system delivers it to the shell's window.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        // The key is entered at the window rather than sent to a widget, so it goes through focus
        // routing and shortcut matching as a real press does. repeat marks an auto-repeated press
        // of a held key.
        qt_handleKeyEvent(shell.windowHandle(), QEvent::KeyPress, k, mods, {}, repeat);
        qt_handleKeyEvent(shell.windowHandle(), QEvent::KeyRelease, k, mods, {}, repeat);
        // Runs whatever the key queued before the caller checks the controller.
        qApp->processEvents();
    }

    // The first widget of type W under root whose tooltip matches exactly; nullptr when there is
    // none.
    template <class W = IconButton> W *withTip(QWidget *root, const QString &tip) {
        for (auto *w : root->findChildren<W *>())
            if (w->toolTip() == tip) return w;
        return nullptr;
    }
    // Pointer moves and clicks as the user makes them; the shell may answer on the next loop turn.
    void hover(QWidget *w) {
        QTest::mouseMove(w, w->rect().center());
        qApp->processEvents();
    }
    void click(QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton);
        qApp->processEvents();
    }
    // The toolbar's buttons are found by their full tooltip, shortcut text included.
    IconButton *toolbarButton(const QString &tip) { return withTip(shell.toolbar(), tip); }
    QWidget *panel(Side side) { return shell.sidePanels()->panel(side); }
    QWidget *rail(Side side) { return shell.sidePanels()->rail(side); }
    Presentation shown(Side side) { return shell.sidePanels()->presentation(side); }
    // A path inside the temporary HOME. The file browsers start there for a project that has no
    // path yet, as the Save As test shows by moving HOME.
    QString home(const QString &name) { return QDir(homeDir.path()).filePath(name); }

    QTemporaryDir homeDir;
    QTemporaryDir dataDir;
    // Declared after the two folders, so both variables point at folders that already exist when
    // Storage and the controller are built.
    ScopedEnv homeEnv{"HOME", homeDir.path()};
    ScopedEnv dataEnv{"APPDATA", dataDir.path()};
    // init() is called in the fixture's constructor body, after every member exists, so the
    // storage reads the APPDATA set just above.
    Storage storage;
    AppController c{storage};
    AppShell shell{c};
};

// ---- toolbar -----------------------------------------------------------------------

TEST_F(Shell, ToolbarTurnsCompactBelow1760BetweenItsMarginsAndScrollsWhenTooNarrow) {
    // One toolbar width with the layout it must produce: the compact flag and the view switch's
    // width.
    struct Case {
        int width;
        bool compact;
        int switchWidth;
    };
    // 1771 and 1772 lie on either side of the switch. Taking the toolbar's margins off as the
    // test's name puts it, 1772 leaves exactly 1760 and stays wide, while 1771 leaves 1759 and
    // turns compact. 1600 is the fixture's own width.
    for (auto [width, compact, switchWidth] : {Case{1771, true, 192}, Case{1772, false, 280}, Case{1600, true, 192}}) {
        shell.resize(width, 900);
        qApp->processEvents();
        EXPECT_EQ(shell.toolbar()->compact(), compact) << width;
        EXPECT_EQ(shell.toolbar()->viewSwitch()->width(), switchWidth) << width;
        // "导出 SVG" is the filled primary button only in the wide form.
        EXPECT_EQ(shell.toolbar()->exportSvgButton()->filled(), !compact) << width;
    }
    // At 700 px not even the compact items fit. The scroll area gets a positive horizontal range,
    // and the view switch stays at its compact 192 px.
    shell.resize(700, 900);
    qApp->processEvents();
    auto *scroll = shell.toolbar()->findChild<QScrollArea *>();
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(shell.toolbar()->viewSwitch()->width(), 192) << "items keep their size instead of being squeezed";
}

TEST_F(Shell, UndoAndRedoButtonsFollowTheHistory) {
    IconButton *undo = toolbarButton(QStringLiteral("撤销 Ctrl+Z"));
    IconButton *redo = toolbarButton(QStringLiteral("重做 Ctrl+Y"));
    ASSERT_TRUE(undo && redo);
    // Both buttons start disabled because the freshly loaded project has no history.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // With nothing to undo, Ctrl+Z does nothing: the status keeps its start-up text.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.status(), QStringLiteral("就绪"));

    // One edit enables undo. Undoing it empties the undo side and disables that button, and redo
    // brings the start angle back to 30.
    c.setActionStart(QStringLiteral("A1"), 30);
    EXPECT_TRUE(undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(c.status(), QStringLiteral("撤销"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A1"))->startAngle, 30);
}

// Plus takes 100% to 110%; minus then takes 110% to 99%, a factor of 0.9, so the two buttons are
// not inverse steps.
TEST_F(Shell, ZoomBoxShowsWholePercentagesRoundedHalfAwayFromZero) {
    ZoomBox *zoom = shell.toolbar()->zoomBox();
    EXPECT_EQ(zoom->text(), QStringLiteral("100%"));
    QTest::mouseClick(zoom->plus(), Qt::LeftButton);
    EXPECT_EQ(zoom->text(), QStringLiteral("110%"));
    QTest::mouseClick(zoom->minus(), Qt::LeftButton);
    EXPECT_EQ(zoom->text(), QStringLiteral("99%"));
    // 112.5 is exact in binary: truncating, or rounding halves to even, would show 112%.
    c.loadProject(c.project().copyWith({.viewState = c.project().viewState.copyWith({.zoom = 1.125})}));
    EXPECT_EQ(zoom->text(), QStringLiteral("113%"));
}

TEST_F(Shell, ViewSwitchAndUnitBoxCallTheController) {
    SegmentSwitch *view = shell.toolbar()->viewSwitch();
    // Segment 1 is the second segment of the switch, the circular view.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->segmentRect(1).center());
    EXPECT_EQ(c.project().viewState.mode, ViewMode::circular);
    EXPECT_EQ(view->current(), 1);
    // The highlighted segment repeats the status message.
    c.setStatus(QStringLiteral("x"));
    // Clicking the segment that is already current leaves the mode alone but shows that mode's
    // status message again, replacing "x".
    QTest::mouseClick(view, Qt::LeftButton, {}, view->segmentRect(1).center());
    EXPECT_EQ(c.status(), QStringLiteral("圆周节拍视图"));

    UnitBox *unit = shell.toolbar()->unitBox();
    EXPECT_EQ(unit->currentText(), QStringLiteral("s"));
    // Reloading the same project clears the dirty flag, so the check below sees the unit change
    // alone set it.
    c.loadProject(c.project());
    // One Down on the combo moves from seconds to the next entry, minutes, and the change reaches
    // the controller at once.
    QTest::keyClick(unit, Qt::Key_Down);
    EXPECT_EQ(c.project().units.timeUnit, TimeUnit::min);
    EXPECT_EQ(c.status(), QStringLiteral("单位设置已更新"));
    EXPECT_TRUE(c.dirty());
    // Only the time unit changes; the precision keeps the demo's value.
    EXPECT_EQ(c.project().units.precision, Project::demo().units.precision);
}

// Each half sets its own brightness instead of toggling: a second tap on the moon leaves the theme
// dark, and the sun brings light back.
TEST_F(Shell, ThemeSwitchReactsOnlyToThePlainHalf) {
    ThemeSwitch *theme = shell.toolbar()->themeSwitch();
    const auto tap = [&](bool moon) { QTest::mouseClick(theme, Qt::LeftButton, {}, theme->halfRect(moon).center()); };
    tap(false);
    EXPECT_EQ(c.brightness(), Brightness::light);
    tap(true);
    EXPECT_EQ(c.brightness(), Brightness::dark);
    tap(true);
    EXPECT_EQ(c.brightness(), Brightness::dark);
    tap(false);
    EXPECT_EQ(c.brightness(), Brightness::light);
}

// ---- keyboard ----------------------------------------------------------------------

TEST_F(Shell, EachShortcutNeedsExactlyItsModifiers) {
    // Three edits and one undo leave history on both sides, so Ctrl+Z and Ctrl+Y each have
    // something to do when their exact keys come.
    for (int i = 0; i < 3; ++i) c.setActionStart(QStringLiteral("A2"), 100 + i);
    c.undo();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool acts;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {Qt::Key_Z, ctrl | Qt::ShiftModifier, false},
        {Qt::Key_Z, ctrl | Qt::AltModifier, false},
        {Qt::Key_Z, Qt::NoModifier, false},
        {Qt::Key_Z, ctrl, true},
        {Qt::Key_Y, ctrl | Qt::MetaModifier, false},
        {Qt::Key_Y, ctrl, true},
        {Qt::Key_F3, ctrl, false},
        {Qt::Key_F3, Qt::ShiftModifier, false},
        {Qt::Key_F3, Qt::AltModifier, false},
        {Qt::Key_F3, Qt::MetaModifier, false},
        {Qt::Key_F3, Qt::NoModifier, true},
        {Qt::Key_Delete, Qt::ShiftModifier, false},
        {Qt::Key_Delete, ctrl, false},
        {Qt::Key_Delete, Qt::NoModifier, true},
    };
    // A fresh spy for each press counts changed signals: one when the key acts, none when it does
    // not. Ctrl+Z and Ctrl+Y consume history and F3 toggles the theme. Delete comes last in the
    // table because it removes the selected A1.
    for (const auto &[k, mods, acts] : cases) {
        QSignalSpy changes(&c, &AppController::changed);
        key(k, mods);
        // The failure message prints the combination, such as "Ctrl+Shift+Z", so a failing row can
        // be told apart.
        EXPECT_EQ(changes.count(), acts ? 1 : 0) << QKeySequence(QKeyCombination(mods, k)).toString().toStdString();
    }
    EXPECT_EQ(c.project().actionById(QStringLiteral("A1")), nullptr) << "Delete removed the selected action";
}

TEST_F(Shell, KeysAndTheirToolbarButtonsTriggerOneSharedAction) {
    // The same history as above leaves two undo steps and one redo step. Each undo below uses one,
    // after which redo has three, so every press and click has an effect.
    for (int i = 0; i < 3; ++i) c.setActionStart(QStringLiteral("A2"), 100 + i);
    c.undo();
    const Actions &a = shell.actions();
    const struct {
        QAction *action;
        Qt::Key key;
        const char *tip;
    } cases[] = {{a.undo, Qt::Key_Z, "撤销 Ctrl+Z"}, {a.redo, Qt::Key_Y, "重做 Ctrl+Y"}};
    // A key and a click on the matching toolbar button must both fire the one QAction: a count of
    // two shows they share it rather than each having its own handler.
    for (const auto &[action, k, tip] : cases) {
        QSignalSpy triggered(action, &QAction::triggered);
        key(k, Qt::ControlModifier);
        click(toolbarButton(QString::fromUtf8(tip)));
        EXPECT_EQ(triggered.count(), 2) << tip;
    }
}

TEST_F(Shell, DeleteWithNothingSelectedDoesNothing) {
    // With no selection, Delete neither removes an action nor writes a status; "x" stays as set.
    c.select(std::nullopt);
    c.setStatus(QStringLiteral("x"));
    key(Qt::Key_Delete);
    EXPECT_EQ(c.project().actions.size(), 2);
    EXPECT_EQ(c.status(), QStringLiteral("x"));
}

TEST_F(Shell, HeldShortcutRepeatsButModalDialogsSilenceShortcuts) {
    // Five edits put A2 at 104. One press plus two auto-repeats of Ctrl+Z undo three steps, 104 to
    // 103 to 102 to 101, so a held shortcut is not swallowed as a repeat.
    for (int i = 0; i < 5; ++i) c.setActionStart(QStringLiteral("A2"), 100 + i);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier, true);
    key(Qt::Key_Z, Qt::ControlModifier, true);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A2"))->startAngle, 101);

    // A modal dialog over the shell, shown without exec, so no Modals driver is involved. While it
    // is up, neither Ctrl+Z nor F3 reaches the shell.
    QDialog blocker(&shell);
    blocker.setModal(true);
    blocker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blocker));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_F3);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A2"))->startAngle, 101);
    EXPECT_EQ(c.brightness(), Brightness::light);
    blocker.close();
    // Lets the window take the keyboard back once the dialog has closed; then F3 acts again.
    qApp->processEvents();
    key(Qt::Key_F3);
    EXPECT_EQ(c.brightness(), Brightness::dark);
}

TEST_F(Shell, TakesTheKeyboardWhenTheWindowGaveItToItsContent) {
    // As the host does: the window's content gets the focus before the window is shown.
    QWidget window;
    auto *content = new QWidget(&window);
    // The shell is a grandchild of the window, and its parent takes the focus before anything is
    // shown. The shell must still end up holding the keyboard for F3 to switch the theme.
    auto *inner = new AppShell(c, content);
    content->setFocus();
    window.resize(1600, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Either the shell itself or a widget inside it holds the window's focus.
    EXPECT_TRUE(inner->hasFocus() || inner->isAncestorOf(window.focusWidget()));
    qt_handleKeyEvent(window.windowHandle(), QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    qt_handleKeyEvent(window.windowHandle(), QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(c.brightness(), Brightness::dark);
}

// ---- side panels -------------------------------------------------------------------

TEST_F(Shell, UnpinnedPanelCollapsesFloatsOnHoverAndDocksWhenPinned) {
    // The same sequence runs on each side: unpin, hover to float, leave to collapse, hover again,
    // then pin back.
    for (Side side : {Side::left, Side::right}) {
        const char *name = side == Side::left ? "left" : "right";
        // Unpinning from the panel's own button folds the panel into its rail.
        click(withTip(panel(side), QStringLiteral("取消钉住（改为悬浮）")));
        EXPECT_EQ(shown(side), Presentation::collapsed) << name;
        EXPECT_TRUE(rail(side)->isVisible());
        EXPECT_FALSE(panel(side)->isVisible());
        // The rail lies over the canvas region at its edge.
        const QRect region = shell.canvasRegion()->geometry();
        // The rail is 22 px wide and as tall as the canvas region. The right rail starts 22 px
        // before the region's right end; for a region whose right() is 999, the rail starts at x
        // 978.
        EXPECT_EQ(rail(side)->geometry(), QRect(side == Side::left ? region.left() : region.right() + 1 - 22,
                                                region.top(), 22, region.height()))
            << name;

        hover(rail(side));
        EXPECT_EQ(shown(side), Presentation::floating) << name;
        EXPECT_TRUE(panel(side)->isVisible());
        // Floating panels keep their docked widths: 300 px on the left, 340 px on the right.
        EXPECT_EQ(panel(side)->width(), side == Side::left ? 300 : 340);
        EXPECT_EQ(shell.canvasRegion()->geometry(), region) << "a floating panel does not push the canvas";

        hover(shell.canvasRegion());
        EXPECT_EQ(shown(side), Presentation::collapsed) << name;

        hover(rail(side));
        ASSERT_EQ(shown(side), Presentation::floating) << name;
        // Pinning a floating panel docks it and hides its rail.
        click(withTip(panel(side), QStringLiteral("钉住侧栏")));
        EXPECT_EQ(shown(side), Presentation::docked) << name;
        EXPECT_FALSE(rail(side)->isVisible());
        hover(shell.canvasRegion());
    }
    // With both panels docked again, the canvas gets what is left: 1600 − 300 − 340 = 960 px in
    // the fixture's window.
    EXPECT_EQ(shell.canvasRegion()->width(), shell.width() - 300 - 340);
}

TEST_F(Shell, HiddenPanelIgnoresHoverAndOpensByClickOrToggle) {
    const Side side = Side::left;
    // A hidden panel keeps its rail, but hovering over it does not open the panel; only a click or
    // the toggle does.
    click(withTip(panel(side), QStringLiteral("隐藏侧栏")));
    EXPECT_EQ(shown(side), Presentation::hidden);
    EXPECT_TRUE(rail(side)->isVisible());
    hover(rail(side));
    EXPECT_EQ(shown(side), Presentation::hidden);
    click(rail(side));
    // The panel is still pinned here, so opening it from the rail docks it.
    EXPECT_EQ(shown(side), Presentation::docked);

    IconButton *toggle = toolbarButton(QStringLiteral("显示 / 隐藏左侧栏"));
    click(toggle);
    EXPECT_EQ(shown(side), Presentation::hidden);
    click(toggle);
    EXPECT_EQ(shown(side), Presentation::docked);

    // Unpinned, both ways of opening float the panel instead, and it folds away once left.
    click(withTip(panel(side), QStringLiteral("取消钉住（改为悬浮）")));
    // From the collapsed state the toggle hides first; the second press opens the panel, floating
    // because it is unpinned.
    click(toggle);
    EXPECT_EQ(shown(side), Presentation::hidden);
    click(toggle);
    EXPECT_EQ(shown(side), Presentation::floating);
    // Hidden again, the panel ignores hovering over its rail, and the click on the rail floats it.
    click(withTip(panel(side), QStringLiteral("隐藏侧栏")));
    hover(rail(side));
    click(rail(side));
    EXPECT_EQ(shown(side), Presentation::floating);
    hover(shell.canvasRegion());
    EXPECT_EQ(shown(side), Presentation::collapsed);
    EXPECT_EQ(shown(Side::right), Presentation::docked) << "the sides are independent";
}

// ---- file commands -----------------------------------------------------------------

TEST_F(Shell, SaveAsReportsOnlyTheFileNameAndLaterSavesGoSilentlyToThatFile) {
    // HOME is moved three folders deep. The status must still name only the file, not its folder
    // path.
    QTemporaryDir deep;
    const QString folder = deep.path() + QStringLiteral("/a/b/c");
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedEnv nested("HOME", folder);
    const QString path = folder + QStringLiteral("/plan.tamsel.json");
    {
        // The scope ends the driver before the checks, so its destructor reports any answer that
        // was not used.
        test::Modals dialogs({{saveTitle, typeName(QStringLiteral("plan"))}});
        key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(dialogs.answered(), 1);
    }
    EXPECT_EQ(c.path(), path);
    EXPECT_FALSE(c.dirty());
    // A new file has no earlier version to keep, so no backup is claimed.
    EXPECT_EQ(c.status(), QStringLiteral("已保存 plan.tamsel.json"));
    // A first save of a new file has nothing to keep, so no .bak appears and the status says
    // nothing about one.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
    EXPECT_EQ(Project::decode(QByteArrayView(readFile(path))).encode(), c.project().encode());

    c.setActionStart(QStringLiteral("A1"), 12);
    {
        // A driver with no answers: any dialog the plain Ctrl+S brought up would fail the test.
        test::Modals none;
        key(Qt::Key_S, Qt::ControlModifier);
    }
    EXPECT_EQ(c.status(), QStringLiteral("已保存 plan.tamsel.json"));
    EXPECT_FALSE(c.dirty());
    // The second save over the same file keeps the first as the .bak, silently.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".bak")));

    // Save As over the existing file keeps it as the backup and says so.
    c.setActionStart(QStringLiteral("A1"), 24);
    // This driver lives to the end of the test, and saveAs returns only after the browser has been
    // answered.
    test::Modals dialogs({{saveTitle, typeName(QStringLiteral("plan"))}});
    shell.fileCommands().saveAs();
    EXPECT_EQ(c.status(), QStringLiteral("已保存 plan.tamsel.json（含 .bak 备份）"));
}

TEST_F(Shell, FailedSavesShowTheErrorAndKeepPathAndDirtyFlag) {
    const QString failed = QStringLiteral("保存失败");
    // Save As onto a name taken by a folder.
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("taken.tamsel.json"))));
    QString text;
    {
        // Answers are used in order: the browser first, then the error box the failed save opens.
        test::Modals dialogs({{saveTitle, typeName(QStringLiteral("taken"))}, {failed, readAndClose(text)}});
        shell.fileCommands().saveAs();
        ASSERT_EQ(dialogs.answered(), 2);
    }
    EXPECT_TRUE(text.contains(QStringLiteral("taken.tamsel.json"))) << text.toStdString();
    // A failed Save As leaves the project without a path, unsaved, and with its status unchanged.
    EXPECT_EQ(c.path(), std::nullopt);
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(c.status(), QStringLiteral("就绪"));

    // Ctrl+S to a path whose folder is really a file.
    writeFile(home(QStringLiteral("blocker")), "x");
    const QString path = home(QStringLiteral("blocker/plan.tamsel.json"));
    c.loadProject(c.project(), true, path);
    text.clear();
    test::Modals dialogs({{failed, readAndClose(text)}});
    key(Qt::Key_S, Qt::ControlModifier);
    // The box gives the reason on one line and then the system's error for the part of the path
    // that is a file.
    EXPECT_TRUE(text.contains(QStringLiteral("路径中有一段不是文件夹\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("blocker: Not a directory"))) << text.toStdString();
    EXPECT_EQ(c.path(), path);
    EXPECT_TRUE(c.dirty());
}

TEST_F(Shell, AZoomFromTheFileThatIsNotANumberNeverGivesAnUnreadableSave) {
    const QString path = home(QStringLiteral("plan.tamsel.json"));
    // A zoom of 0 is read as 1 by the zoom buttons, and the save reads back.
    Project p = Project::demo();
    // Zoom 0 is read as 1 by zoomBy, so one step gives 1.1, and the saved file reads back 1.1.
    p.viewState.zoom = 0;
    c.loadProject(p, true, path);
    c.zoomBy(1.1);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(c.dirty());
    EXPECT_DOUBLE_EQ(Project::decode(QByteArrayView(readFile(path))).viewState.zoom, 1.1);

    // A zoom that cannot be written fails the save and leaves the file as it was.
    const QByteArray before = readFile(path);
    // A NaN zoom cannot be written. The save is refused and names the field, and the file on disk
    // keeps its earlier bytes.
    p.viewState.zoom = qQNaN();
    c.loadProject(p, true, path);
    QString text;
    test::Modals dialogs({{QStringLiteral("保存失败"), readAndClose(text)}});
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(text.contains(QStringLiteral("项目中有无效的数值，无法保存\nproject.viewState.zoom: nan is not a finite number")))
        << text.toStdString();
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(readFile(path), before);
}

TEST_F(Shell, SavingIntoAReadOnlyFolderFailsAndKeepsTheFile) {
    // Root ignores permission bits; a read-only mount stops writes for everyone.
    const QString disk = home(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Mounting needs root; elsewhere the test skips instead of failing.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    const QString path = disk + QStringLiteral("/plan.tamsel.json");
    // Written while the mount is still writable, so the read-only save has a file it must not
    // touch.
    writeFile(path, "old");
    const int remounted = QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", disk});
    // Set before the ASSERT below, so the mount is removed on every way out of the test, a failed
    // remount included.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    ASSERT_EQ(remounted, 0);

    c.loadProject(c.project(), true, path);
    QString text;
    test::Modals dialogs({{QStringLiteral("保存失败"), readAndClose(text)}});
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_EQ(c.path(), path);
    EXPECT_TRUE(c.dirty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The read-only folder kept the old content: the failed save neither replaced nor truncated
    // it.
    EXPECT_EQ(f.readAll(), "old");
}

TEST_F(Shell, OpenLoadsTheChosenFileAndFailuresKeepTheProject) {
    const QString failed = QStringLiteral("打开失败");
    writeFile(home(QStringLiteral("good.tamsel.json")),
              Project::demo().copyWith({.name = QStringLiteral("另一个方案")}).encode());
    writeFile(home(QStringLiteral("bad.tamsel.json")), "{\"actions\": [");

    // Title of the question about unsaved changes.
    const QString ask = QStringLiteral("放弃未保存的修改？");
    c.setActionStart(QStringLiteral("A1"), 12);
    {
        // Unsaved changes are asked about before any file is chosen.
        test::Modals dialogs({{ask, test::clickButton(QStringLiteral("取消"))}});
        // Cancelling the question stops the open before any browser comes up; the edit and its
        // history stay.
        key(Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(c.canUndo());
    }
    // A file that is not valid JSON, and a name with no file behind it. The browser accepts the
    // name, and the open then reports that the file is missing.
    const std::pair<const char *, QString> failures[] = {
        {"bad", QStringLiteral("不是有效的 JSON\nparse error")},
        {"missing", QStringLiteral("文件或文件夹不存在\n") + home(QStringLiteral("missing.tamsel.json"))},
    };
    for (const auto &[name, want] : failures) {
        QString text;
        // Three answers in order: go on past the question, type the name, then read the error box.
        test::Modals dialogs({{ask, test::clickButton(QStringLiteral("继续"))}, {openTitle, typeName(QString::fromLatin1(name))}, {failed, readAndClose(text)}});
        key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(dialogs.answered(), 3) << name;
        EXPECT_TRUE(text.contains(want)) << text.toStdString();
        // A failed open keeps the project, its history and its unsaved flag.
        EXPECT_EQ(c.project().name, Project::demo().name) << name;
        EXPECT_TRUE(c.canUndo()) << name;
        EXPECT_TRUE(c.dirty()) << name;
    }

    // A readable file replaces the project. It takes the file's path, is clean, and starts with an
    // empty history.
    test::Modals dialogs({{ask, test::clickButton(QStringLiteral("继续"))}, {openTitle, typeName(QStringLiteral("good"))}});
    key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.answered(), 2);
    EXPECT_EQ(c.project().name, QStringLiteral("另一个方案"));
    EXPECT_EQ(c.path(), home(QStringLiteral("good.tamsel.json")));
    EXPECT_EQ(c.status(), QStringLiteral("已打开 good.tamsel.json"));
    EXPECT_FALSE(c.dirty());
    EXPECT_FALSE(c.canUndo());
}

TEST_F(Shell, NewProjectAsksOnlyWhenThereAreUnsavedChanges) {
    const QString ask = QStringLiteral("放弃未保存的修改？");
    c.setActionStart(QStringLiteral("A1"), 12);
    {
        test::Modals dialogs({{ask, test::clickButton(QStringLiteral("取消"))}});
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(c.canUndo()) << "cancelled: nothing replaced";
    }
    {
        // Going on replaces the project with a new one and clears its history.
        test::Modals dialogs({{ask, test::clickButton(QStringLiteral("继续"))}});
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_FALSE(c.canUndo());
        EXPECT_EQ(c.status(), QStringLiteral("新建项目"));
    }
    // Escape cancels, Enter continues.
    c.setActionStart(QStringLiteral("A1"), 12);
    {
        // pressKey sends to the dialog's focused widget: Escape cancels, Return chooses to go on.
        test::Modals dialogs({{ask, test::pressKey(Qt::Key_Escape)}});
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(c.canUndo());
    }
    {
        test::Modals dialogs({{ask, test::pressKey(Qt::Key_Return)}});
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_FALSE(c.canUndo());
    }

    // Reloading the same project clears the dirty flag, so Ctrl+N replaces it without a question,
    // and the answerless driver fails the test if one appears.
    c.loadProject(c.project());
    test::Modals none;
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(c.status(), QStringLiteral("新建项目"));
}

// The arrows move the selection by the snap step (Shift: ten), and up and down
// as the screen shows it; each press is one undo step.
TEST_F(Shell, ArrowKeysMoveTheSelectedActionsAlongAndAcross) {
    Project p = Project::demo();
    ActionList actions;
    actions.append(Action{.id = "A1", .startAngle = 100, .durationAngle = 30, .layer = 1});
    actions.append(Action{.id = "A2", .startAngle = 200, .durationAngle = 30, .layer = 0});
    actions.append(Action{.id = "A3", .startAngle = 300, .durationAngle = 30, .layer = 2});
    actions.append(Action{.id = "A4", .startAngle = 300, .durationAngle = 30, .layer = 1}); // keeps lane 1
    // Snap step 2.5°: a plain arrow moves A1 by 2.5°, Shift by ten steps, 25°.
    c.loadProject(p.copyWith({.actions = actions, .units = p.units.copyWith({.snapAngle = 2.5})}));
    // Only A1 is selected, so every key below moves it alone.
    c.select(QStringLiteral("A1"));
    // Cases run in order and each starts from the state the one before left. 100 + 2.5 = 102.5,
    // then 102.5 − 25 = 77.5. Up and Down then change only the layer, and Ctrl+Right does nothing.
    const struct {
        ViewMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double start;
        int layer;
    } cases[] = {
        {ViewMode::bar, Qt::Key_Right, {}, 102.5, 1},
        {ViewMode::bar, Qt::Key_Left, Qt::ShiftModifier, 77.5, 1},
        {ViewMode::bar, Qt::Key_Up, {}, 77.5, 0},        // the row above
        {ViewMode::bar, Qt::Key_Down, {}, 77.5, 1},
        {ViewMode::circular, Qt::Key_Up, {}, 77.5, 2},   // the ring outside
        {ViewMode::circular, Qt::Key_Down, {}, 77.5, 1},
        {ViewMode::bar, Qt::Key_Right, Qt::ControlModifier, 77.5, 1}, // no such key
    };
    int steps = 0;
    for (const auto &k : cases) {
        c.setViewMode(k.mode);
        const Project before = c.project();
        key(k.key, k.mods);
        EXPECT_DOUBLE_EQ(c.project().actionById(QStringLiteral("A1"))->startAngle, k.start) << k.key;
        EXPECT_EQ(c.project().actionById(QStringLiteral("A1"))->layer, k.layer) << k.key;
        // A key that changed nothing adds no history and is skipped.
        if (c.project().actions == before.actions) continue;
        ++steps;
        // One undo must restore the actions exactly, and redo puts the move back so the next case
        // starts from it.
        c.undo();
        EXPECT_EQ(c.project().actions, before.actions) << "one step for " << k.key;
        c.redo();
    }
    // Six of the seven keys acted: every case but Ctrl+Right.
    EXPECT_EQ(steps, 6);

    // A lane that is taken refuses, as a drag does.
    c.setViewMode(ViewMode::bar);
    // A1 moves to 200°, where A2 lies on lane 0 from 200° to 230°. Up would overlap it, so A1
    // stays on lane 1 and the status reports a refusal.
    c.moveSelected(200 - 77.5);
    key(Qt::Key_Up);
    EXPECT_EQ(c.project().actionById(QStringLiteral("A1"))->layer, 1);
    EXPECT_TRUE(c.statusIsRefusal());
}

// Ctrl+A, C, X, V and D on the selection, through the real clipboard, which holds
// a project's text: another window pastes it, and other text is refused.
TEST_F(Shell, ClipboardKeysCopyCutPasteAndDuplicateWithTheLinks) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Text that does not decode as a project is refused: no actions are added.
    clipboard->setText(QStringLiteral("不是项目"));
    key(Qt::Key_V, ctrl);
    EXPECT_EQ(c.status(), QStringLiteral("剪贴板中没有动作"));
    EXPECT_EQ(c.project().actions.size(), 2);

    // Ctrl+A selects every action.
    key(Qt::Key_A, ctrl);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A1", "A2"}));
    key(Qt::Key_C, ctrl);
    EXPECT_EQ(c.status(), QStringLiteral("已复制 2 个动作"));
    // The clipboard holds a project's encoded text, which decodes with both actions.
    const Project copied = Project::decode(clipboard->text());
    EXPECT_EQ(copied.actions.size(), 2);

    // Pasting adds copies under fresh ids and selects them. The copied link from A1 to A2 now runs
    // from A3 to A4, and A4 lies on a layer above A2's.
    key(Qt::Key_V, ctrl);
    EXPECT_EQ(c.status(), QStringLiteral("已粘贴 2 个动作"));
    ASSERT_EQ(c.project().actions.size(), 4);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A3", "A4"}));
    const Action &pasted = *c.project().actionById(QStringLiteral("A4"));
    ASSERT_EQ(pasted.deps.size(), 1) << "the demo's A1 → A2 link comes along";
    EXPECT_EQ(pasted.deps[0].fromId, "A3");
    EXPECT_GT(pasted.layer, c.project().actionById(QStringLiteral("A2"))->layer);

    // Ctrl+D duplicates the selection, A3 and A4, as A5 and A6, and selects the copies.
    key(Qt::Key_D, ctrl);
    EXPECT_EQ(c.project().actions.size(), 6);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A5", "A6"}));

    // Cutting removes the two selected actions and leaves them on the clipboard.
    key(Qt::Key_X, ctrl);
    EXPECT_EQ(c.status(), QStringLiteral("已剪切 2 个动作"));
    EXPECT_EQ(c.project().actions.size(), 4);
    EXPECT_EQ(Project::decode(clipboard->text()).actions.size(), 2);

    // Another window takes what this one copied.
    AppController other{storage};
    AppShell otherShell{other};
    otherShell.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&otherShell));
    other.loadProject(Project::demo());
    otherShell.activateWindow();
    // Keys entered at the other window, which has been activated, so its own shortcut answers.
    qt_handleKeyEvent(otherShell.windowHandle(), QEvent::KeyPress, Qt::Key_V, ctrl, {});
    qt_handleKeyEvent(otherShell.windowHandle(), QEvent::KeyRelease, Qt::Key_V, ctrl, {});
    qApp->processEvents();
    EXPECT_EQ(other.project().actions.size(), 4);
    EXPECT_EQ(other.status(), QStringLiteral("已粘贴 2 个动作"));

    // Cutting every action is refused and leaves the clipboard alone.
    const QString held = clipboard->text();
    shell.activateWindow();
    key(Qt::Key_A, ctrl);
    key(Qt::Key_X, ctrl);
    EXPECT_EQ(c.project().actions.size(), 4);
    EXPECT_EQ(clipboard->text(), held);
}

TEST_F(Shell, SaveAsOffersTheCurrentNameAndMovesTheProjectToTheNewPath) {
    const QString first = home(QStringLiteral("first.tamsel.json"));
    writeFile(first, Project::demo().encode());
    // The project already has a path, so Save As must offer that file's name.
    c.loadProject(Project::demo(), false, first);
    QString offered;
    // Notes the name the browser offers, then types a new one.
    const auto rename = [&](QWidget *browser) {
        offered = browser->findChild<QLineEdit *>()->text();
        typeName(QStringLiteral("second"))(browser);
    };
    {
        test::Modals dialogs({{saveTitle, rename}});
        key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_EQ(offered, QStringLiteral("first.tamsel.json"));
    const QString second = home(QStringLiteral("second.tamsel.json"));
    EXPECT_EQ(c.path(), second);
    EXPECT_FALSE(c.dirty());
    // The new file decodes to the project now open.
    EXPECT_EQ(Project::decode(QByteArrayView(readFile(second))), c.project());

    // The button beside Save does the same, now from the new name.
    IconButton *button = toolbarButton(QStringLiteral("另存为 Ctrl+Shift+S"));
    ASSERT_NE(button, nullptr);
    {
        // Only reads the offered name and cancels, so nothing is written.
        test::Modals dialogs({{saveTitle, [&](QWidget *b) { offered = b->findChild<QLineEdit *>()->text(); qobject_cast<QDialog *>(b)->reject(); }}});
        click(button);
    }
    EXPECT_EQ(offered, QStringLiteral("second.tamsel.json"));
}

// An export's browser names the export, offers the project's name with the
// export's extension, lists files of that kind and opens where the last export went.
TEST_F(Shell, ExportBrowsersSayWhatTheyExportAndStartWhereTheLastExportWent) {
    const QString project = home(QStringLiteral("plan.tamsel.json"));
    writeFile(project, Project::demo().encode());
    // The slash in the name cannot be part of a file name, so the offered names become "线体 A_B"
    // with the export's extension.
    c.loadProject(Project::demo().copyWith({.name = QStringLiteral("线体 A/B")}), false, project);
    ASSERT_TRUE(QDir(homeDir.path()).mkpath(QStringLiteral("out")));
    // An SVG file in out, which the CSV browser must not list.
    writeFile(home(QStringLiteral("out/old.svg")), "old");
    struct Seen {
        QString dir, name;
        QStringList rows;
    };
    // Each answer records the browser's folder, offered name and listed entries before typing.
    // seen is captured by reference and outlives the driver.
    const auto note = [](Seen &seen, const QString &typed) {
        return [&seen, typed](QWidget *w) {
            auto *browser = static_cast<FileBrowserDialog *>(w);
            seen = {browser->dir(), browser->findChild<QLineEdit *>()->text(), browser->entries()};
            typeName(typed)(w);
        };
    };
    Seen svg, csv;
    {
        // The typed "out/chart" is resolved in the browser's folder, so the SVG lands in
        // out/chart.svg. The CSV browser then opens in out.
        test::Modals dialogs({{QStringLiteral("导出 SVG"), note(svg, QStringLiteral("out/chart"))},
                              {QStringLiteral("导出动作表 CSV"), note(csv, QStringLiteral("list"))}});
        shell.fileCommands().exportSvg();
        shell.fileCommands().exportActionCsv();
    }
    EXPECT_EQ(svg.dir, QDir::toNativeSeparators(homeDir.path())) << "the first opens beside the project";
    EXPECT_EQ(svg.name, QStringLiteral("线体 A_B.svg"));
    // The export was written where the relative name pointed.
    EXPECT_FALSE(readFile(home(QStringLiteral("out/chart.svg"))).isEmpty());
    EXPECT_EQ(csv.dir, QDir::toNativeSeparators(home(QStringLiteral("out"))));
    EXPECT_EQ(csv.name, QStringLiteral("线体 A_B.csv"));
    // out holds only old.svg, and the CSV browser lists nothing.
    EXPECT_EQ(csv.rows, QStringList()) << "only CSV files are listed";
    EXPECT_EQ(c.status(), QStringLiteral("已导出 ") + home(QStringLiteral("out/list.csv")));
    // Exporting leaves the project file byte for byte as it was.
    EXPECT_EQ(readFile(project), Project::demo().encode());
}

TEST(ExportNames, AreTheProjectsNameWithoutWhatAFileNameCannotHold) {
    const struct {
        const char *name, *want;
    } cases[] = {{"装配线", "装配线.svg"}, {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.svg"}, {"  ", "节拍方案.svg"},
                 {"x\ty", "x_y.svg"}};
    for (const auto &k : cases)
        EXPECT_EQ(exportFileName(QString::fromUtf8(k.name), QStringLiteral(".svg")), QString::fromUtf8(k.want)) << k.name;
}

// ---- exports -----------------------------------------------------------------------

TEST_F(Shell, ExportsWriteBesideTheChosenNameAndNeverOverTheChosenFile) {
    c.setViewMode(ViewMode::circular);
    // A dark theme and the circular view, which the expected document below is built with.
    c.toggleTheme();
    // An existing file whose name is one of the typed ones; it must keep its content.
    writeFile(home(QStringLiteral("PLAN.JSON")), "keep");
    struct Case {
        const char *typed;
        const char *svg;
        const char *png;
    };
    // Each typed name with the file names the SVG and PNG exports must write for it.
    const Case cases[] = {
        {"plan", "plan.svg", "plan.png"},
        {"plan.json", "plan.svg", "plan.png"},
        {"PLAN.JSON", "PLAN.JSON.svg", "PLAN.JSON.png"},
    };
    for (const auto &[typed, svg, png] : cases) {
        // One driver per case, holding the two answers for the SVG export and the PNG export.
        test::Modals dialogs({{QStringLiteral("导出 SVG"), typeName(QString::fromUtf8(typed))},
                              {QStringLiteral("导出 PNG"), typeName(QString::fromUtf8(typed))}});
        QTest::mouseClick(shell.toolbar()->exportSvgButton(), Qt::LeftButton);
        const QString svgPath = home(QString::fromUtf8(svg));
        EXPECT_EQ(c.status(), QStringLiteral("已导出 ") + svgPath);
        // The document carries the title block, dated the day of the export.
        SvgWriter writer(c.project(), Tokens::dark(), ViewMode::circular);
        writer.setTitleBlock(titleBlock(c.project(), {}, exportDate()));
        // The written SVG must match, byte for byte, a writer given the same project, tokens, view
        // and title block.
        EXPECT_EQ(readFile(svgPath), writer.build().toUtf8()) << svg;

        shell.fileCommands().exportPng();
        EXPECT_EQ(c.status(), QStringLiteral("已导出 ") + home(QString::fromUtf8(png)));
        EXPECT_FALSE(QImage(home(QString::fromUtf8(png))).isNull()) << png;
        EXPECT_EQ(dialogs.answered(), 2) << typed;
    }
    EXPECT_EQ(readFile(home(QStringLiteral("PLAN.JSON"))), "keep");
}

TEST_F(Shell, MoreExportsFromTheMenuBesideThePngButton) {
    writeFile(home(QStringLiteral("PLAN.JSON")), "keep");
    const struct {
        const char *item;
        const char *title;
        const char *typed;
        const char *written;
        // When empty, the written file is only checked to start as a PDF does.
        std::function<QByteArray()> bytes; // empty: only the kind of file is checked
    } cases[] = {
        {"导出 PDF", "导出 PDF", "plan", "plan.pdf", {}},
        {"导出凸轮开关表（ST）", "导出凸轮表", "plan.tamsel.json", "plan.tamsel.st", [&] { return camTableSt(c.project()); }},
        {"导出凸轮开关表（CSV）", "导出凸轮表", "plan.json", "plan.cam.csv", [&] { return camTableCsv(c.project()); }},
        {"导出动作表（CSV）", "导出动作表 CSV", "PLAN.JSON", "PLAN.JSON.csv", [&] { return actionTableCsv(c.project()); }},
    };
    for (const auto &k : cases) {
        // The item is clicked in the menu, which closes before the browser opens.
        const auto choose = [&](QWidget *w) {
            auto *menu = qobject_cast<QMenu *>(w);
            ASSERT_EQ(menu, shell.toolbar()->moreExportsMenu());
            QAction *item = nullptr;
            // The item is found by its exact text; with several of that text, the last one wins.
            for (QAction *a : menu->actions())
                if (a->text() == QString::fromUtf8(k.item)) item = a;
            ASSERT_NE(item, nullptr) << k.item;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        };
        // The first answer names no title, so it takes whatever comes first, and choose asserts
        // that it is this menu.
        test::Modals dialogs({choose, {QString::fromUtf8(k.title), typeName(QString::fromUtf8(k.typed))}});
        // The export runs after the menu closes, on a later turn of the event loop, so the check
        // below waits up to five seconds for the status.
        click(shell.toolbar()->moreExportsButton());
        const QString path = home(QString::fromUtf8(k.written));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.status() == QStringLiteral("已导出 ") + path; }, 5000))
            << c.status().toStdString();
        EXPECT_EQ(dialogs.answered(), 2) << k.item;
        const QByteArray written = readFile(path);
        if (k.bytes) EXPECT_EQ(written, k.bytes()) << k.item;
        else EXPECT_TRUE(written.startsWith("%PDF-")) << k.item;
    }
    EXPECT_EQ(readFile(home(QStringLiteral("PLAN.JSON"))), "keep");
}

// From the menu beside the exports, after the question about unsaved changes; the
// browser lists the tables; a table that does not read leaves the project alone.
TEST_F(Shell, ImportCsvFromTheExportMenu) {
    const QString ask = QStringLiteral("放弃未保存的修改？"), importTitle = QStringLiteral("导入 CSV");
    // A table in milliseconds with one action on station ST7, a table whose duration is not a
    // number, and a project file the import browser must not list.
    writeFile(home(QStringLiteral("plan.csv")), "id,name,station,start_ms,duration_ms\r\nB1,推出,ST7,900,1800\r\n");
    writeFile(home(QStringLiteral("bad.csv")), "id,start_deg,duration_deg\r\nB1,0,x\r\n");
    writeFile(home(QStringLiteral("other.tamsel.json")), "{}");
    c.setActionStart(QStringLiteral("A1"), 12);
    // Clicks the import item and returns; without that item the menu is left open, and Modals
    // reports it still open and closes it.
    const auto choose = [&](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        ASSERT_EQ(menu, shell.toolbar()->moreExportsMenu());
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("导入 CSV…"))
                return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        ADD_FAILURE() << "no import item";
    };

    QString text;
    {
        // Four answers in order: the menu, the question about the unsaved edit, the browser, and
        // the error box of the failed import.
        test::Modals dialogs({choose, {ask, test::clickButton(QStringLiteral("继续"))}, {importTitle, typeName(QStringLiteral("bad.csv"))},
                              {QStringLiteral("导入失败"), readAndClose(text)}});
        click(shell.toolbar()->moreExportsButton());
        // The import runs after the menu closes, so the driver is waited for until all four have
        // been used.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.answered() == 4; }, 5000));
    }
    // The error names the line of the table and the column that failed.
    EXPECT_TRUE(text.contains(QStringLiteral("第 2 行「duration_deg」：不是数字"))) << text.toStdString();
    // The failed import kept the edited project and its history.
    EXPECT_TRUE(c.canUndo());

    QStringList listed;
    const auto pick = [&](QWidget *browser) {
        listed = static_cast<FileBrowserDialog *>(browser)->entries();
        typeName(QStringLiteral("plan.csv"))(browser);
    };
    {
        test::Modals dialogs({choose, {ask, test::clickButton(QStringLiteral("继续"))}, {importTitle, pick}});
        click(shell.toolbar()->moreExportsButton());
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.status() == QStringLiteral("已导入 ") + home(QStringLiteral("plan.csv")); }, 5000))
            << c.status().toStdString();
    }
    // The browser lists only the two tables, by full path, and not the project file.
    EXPECT_EQ(listed, (QStringList{home(QStringLiteral("bad.csv")), home(QStringLiteral("plan.csv"))}));
    const Project &p = c.project();
    ASSERT_EQ(p.actions.size(), 1);
    EXPECT_EQ(p.actions[0].id, QStringLiteral("B1"));
    // 900 ms on a cycle of 3600 ms is 900 / 3600 × 360 = 90°.
    EXPECT_EQ(p.actions[0].startAngle, 90); // on the editor's cycle of 3600 ms
    EXPECT_EQ(p.units.timeUnit, TimeUnit::ms);
    EXPECT_EQ(p.stations.last().id, QStringLiteral("ST7"));
    EXPECT_TRUE(c.dirty());
    // An import gives a new project without a path: unsaved, and with no history.
    EXPECT_EQ(c.path(), std::nullopt);
    EXPECT_FALSE(c.canUndo());
}

// The picture is the chart as the command line draws it for the same file, view,
// zoom and theme at the canvas's size: no rails, cards or floating controls.
TEST_F(Shell, PngIsTheChartAsTheCommandLineDrawsItWithoutEditingControls) {
    // QProcess passes the environment on, so the command-line run below sees the same value as
    // this process.
    const ScopedEnv day("SOURCE_DATE_EPOCH", QStringLiteral("1700000000"));
    // Hidden panels leave a 900 × 600 canvas region with rails over its edges.
    shell.resize(900, Toolbar::kHeight + 600 + 32);
    for (const char *tip : {"显示 / 隐藏左侧栏", "显示 / 隐藏右侧栏"})
        QTest::mouseClick(toolbarButton(QString::fromUtf8(tip)), Qt::LeftButton);
    qApp->processEvents();
    ASSERT_EQ(shell.canvasRegion()->size(), QSize(900, 600));
    ASSERT_TRUE(rail(Side::left)->isVisible());
    c.loadProject(Project::demo()); // the critical chain found, as after start-up
    c.toggleTheme();
    c.zoomBy(1.1);
    c.setViewMode(ViewMode::circular);
    const QString file = home(QStringLiteral("plan.tamsel.json"));
    // The project is saved so that the command line reads the same file.
    c.saveAs(file);

    test::Modals dialogs({{QStringLiteral("导出 PNG"), typeName(QStringLiteral("shot"))}});
    shell.fileCommands().exportPng();
    ASSERT_EQ(dialogs.answered(), 1);
    const QImage png(home(QStringLiteral("shot.png")));
    // The export is twice the canvas size: 900 × 600 gives 1800 × 1200.
    EXPECT_EQ(png.size(), QSize(1800, 1200));

    QProcess cli;
    // The command line draws the same file, dark, at 900 × 600. Both pictures are compared pixel
    // by pixel in one format.
    cli.start(QStringLiteral(TAMSEL_CLI), {QStringLiteral("export-png"), file, home(QStringLiteral("cli.png")),
                                           QStringLiteral("--theme"), QStringLiteral("dark"), QStringLiteral("--size"),
                                           QStringLiteral("900x600")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QImage drawn(home(QStringLiteral("cli.png")));
    ASSERT_EQ(drawn.size(), png.size());
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
}

// Ctrl+P and the menu entry open Qt's print dialog; the chart prints onto
// landscape pages with its title block.
TEST_F(Shell, PrintOpensThePrintDialogAndPrintsTheChartWithItsTitleBlock) {
    // The print dialog is only cancelled here; printing itself is checked without it.
    const auto cancel = [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); };
    {
        test::Modals dialogs({{QStringLiteral("打印"), cancel}});
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(dialogs.answered(), 1);
    }
    // The print action carries its shortcut in the tooltip and is also an entry of the export
    // menu.
    EXPECT_EQ(shell.actions().print->toolTip(), QStringLiteral("打印… Ctrl+P"));
    EXPECT_TRUE(shell.toolbar()->moreExportsMenu()->actions().contains(shell.actions().print));

    const QString pdf = home(QStringLiteral("printed.pdf"));
    // Prints to a PDF on A4, which the poppler tools below read.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    shell.fileCommands().printTo(printer);
    // Runs pdfinfo or pdftotext on the PDF; pdftotext gets "-" so its text comes on standard
    // output.
    const auto poppler = [&](const char *tool, QStringList args) {
        QProcess p;
        args << pdf;
        if (qstrcmp(tool, "pdftotext") == 0) args << QStringLiteral("-");
        p.start(QStandardPaths::findExecutable(QString::fromLatin1(tool)), args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString info = poppler("pdfinfo", {});
    // 842 × 595 points is A4 turned on its side, so the chart printed in landscape.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
    const QString text = poppler("pdftotext", {});
    // The text must hold the project's name, a fixed label of the title block, and the first
    // action's id and name.
    for (const QString &want : {c.project().name, QStringLiteral("跨循环延续"), c.project().actions[0].id + u' ' + c.project().actions[0].name})
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << " in\n" << text.toStdString();
}

TEST_F(Shell, ExportFailureShowsTheErrorAndLeavesTheStatus) {
    const QString failed = QStringLiteral("导出失败");
    // A folder named plan.svg makes the SVG export fail.
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("plan.svg"))));
    c.setStatus(QStringLiteral("x"));
    QString text;
    test::Modals dialogs({{QStringLiteral("导出 SVG"), typeName(QStringLiteral("plan"))}, {failed, readAndClose(text)}});
    shell.fileCommands().exportSvg();
    ASSERT_EQ(dialogs.answered(), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("plan.svg"))) << text.toStdString();
    // A failed export shows its error and leaves the earlier status in place.
    EXPECT_EQ(c.status(), QStringLiteral("x"));
}

TEST_F(Shell, CancelledBrowserEndsCommandsSilently) {
    c.loadProject(c.project()); // nothing unsaved to ask about before opening
    c.setStatus(QStringLiteral("x"));
    const auto cancel = [](QWidget *browser) { qobject_cast<QDialog *>(browser)->reject(); };
    // One cancel per command, in the order the loop below runs them.
    test::Modals dialogs({{openTitle, cancel}, {saveTitle, cancel}, {QStringLiteral("导出 SVG"), cancel},
                          {QStringLiteral("导出 PNG"), cancel}});
    for (auto command : {&FileCommands::open, &FileCommands::saveAs, &FileCommands::exportSvg, &FileCommands::exportPng})
        (shell.fileCommands().*command)();
    EXPECT_EQ(c.status(), QStringLiteral("x"));
    // No command wrote anything into HOME.
    EXPECT_EQ(QDir(homeDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// ---- the editor under file-system faults ---------------------------------------------

// Each kind of input the decoder refuses: the box names the reason, and the open
// project, its path, its history and its unsaved flag stay as they were.
TEST_F(Shell, OpenRefusesEveryKindOfBadFileAndKeepsTheOpenProject) {
    const QString failed = QStringLiteral("打开失败");
    const QString current = home(QStringLiteral("current.tamsel.json"));
    writeFile(current, Project::demo().encode());
    // A saved project with an edit on top, which every failed open must keep.
    c.loadProject(Project::demo(), false, current);
    c.setActionStart(QStringLiteral("A1"), 12);
    const QByteArray before = c.project().encode();
    // Each bad file and the words its error must contain, compared without regard to case. latin1
    // holds a byte the decoder rejects as invalid text. toolarge uses 4294967296, which is 2^32,
    // one past the largest 32-bit unsigned value.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "unexpected end of input"},
        {"prose", "a project, honestly", "syntax error"},
        {"truncated", "{\"project\": {\"actions\": [", "unexpected end of input"},
        {"latin1", "{\"name\": \"Stra\xdf" "e\"}", "invalid"},
        {"array", "[{\"id\": \"A1\"}]", "top-level value"},
        {"wrongtype", "{\"project\": {\"actions\": {\"id\": \"A1\"}}}", "actions"},
        {"toolarge", "{\"actions\": [{\"id\": \"A1\", \"layer\": 4294967296}]}", "32-bit"},
    };
    for (const auto &[name, bytes, reason] : cases) {
        writeFile(home(QString::fromLatin1(name) + QStringLiteral(".tamsel.json")), bytes);
        QString text;
        // The unsaved edit is asked about first; going on still keeps it when the file fails.
        test::Modals dialogs({{QStringLiteral("放弃未保存的修改？"),
                          test::clickButton(QStringLiteral("继续"))},
                         {openTitle, typeName(QString::fromLatin1(name))},
                         {failed, readAndClose(text)}});
        key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(dialogs.answered(), 3) << name;
        EXPECT_TRUE(text.contains(QString::fromLatin1(reason), Qt::CaseInsensitive)) << name << ": " << text.toStdString();
        // The project is compared encoded, byte for byte, with its state before the open.
        EXPECT_EQ(c.project().encode(), before) << name;
        EXPECT_EQ(c.path(), current) << name;
        EXPECT_TRUE(c.canUndo()) << name;
        EXPECT_TRUE(c.dirty()) << name;
    }
    // Undoing the edit leads back to the demo, so the failed opens left the history usable.
    c.undo();
    EXPECT_EQ(c.project().encode(), Project::demo().encode()) << "the history still leads back";
}

// A small tmpfs mounted over a folder of the test; root only, skipped elsewhere.
class Tmpfs {
public:
    // mounted is true only when mount exited with 0; otherwise nothing was mounted over the
    // folder.
    explicit Tmpfs(const QString &at) : _at(at) {
        QDir().mkpath(at);
        _mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", at}) == 0;
    }
    // Only a mount this object made is removed.
    ~Tmpfs() {
        if (_mounted) QProcess::execute(QStringLiteral("umount"), {_at});
    }
    bool mounted() const { return _mounted; }
    // mode is appended to "remount,", as in "ro" or "rw".
    bool remount(const char *mode) const {
        return QProcess::execute(QStringLiteral("mount"), {"-o", QStringLiteral("remount,") + mode, _at}) == 0;
    }

private:
    QString _at;
    bool _mounted;
};

TEST_F(Shell, SavingOntoAFullDiskKeepsTheFileItsBackupAndTheEdits) {
    // A 64 KB tmpfs under HOME, which the filler below nearly fills.
    const Tmpfs disk(home(QStringLiteral("disk")));
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    // Files longer than what is left, so that neither the backup nor the new file fits.
    const QString path = home(QStringLiteral("disk/plan.tamsel.json"));
    // Sixty more actions make the file longer than three 4096-byte blocks, as the ASSERT below
    // checks.
    for (int i = 0; i < 60; ++i) c.addAction(i * 6);
    c.saveAs(path);
    c.setActionStart(QStringLiteral("A1"), 12);
    // The second save turns the first file into the .bak, so file and backup differ.
    c.save();
    const QByteArray file = readFile(path), backup = readFile(path + QStringLiteral(".bak"));
    ASSERT_NE(file, backup);
    ASSERT_GT(file.size(), 3 * 4096);
    // Leaves 4096 bytes free, less than the file needs, so neither a new copy of the backup nor
    // the new file fits.
    writeFile(home(QStringLiteral("disk/filler")), QByteArray(QStorageInfo(path).bytesAvailable() - 4096, 'f'));

    c.setActionStart(QStringLiteral("A1"), 24);
    const QByteArray edited = c.project().encode();
    QString text;
    test::Modals dialogs({{QStringLiteral("保存失败"), readAndClose(text)}});
    key(Qt::Key_S, Qt::ControlModifier);
    // The box carries the system's out-of-space error, and the file, its backup and the edits all
    // stay.
    EXPECT_TRUE(text.contains(QStringLiteral("No space left on device"))) << text.toStdString();
    EXPECT_EQ(readFile(path), file);
    EXPECT_EQ(readFile(path + QStringLiteral(".bak")), backup);
    EXPECT_EQ(c.project().encode(), edited);
    EXPECT_EQ(c.path(), path);
    EXPECT_TRUE(c.dirty());
}

// The folder is made again, as for any save into a folder that does not exist yet.
TEST_F(Shell, SavingAfterTheFolderWasDeletedMakesItAgain) {
    const QString path = home(QStringLiteral("jobs/plan.tamsel.json"));
    // Save As creates the jobs folder, which is then deleted.
    c.saveAs(path);
    ASSERT_TRUE(QDir(home(QStringLiteral("jobs"))).removeRecursively());
    c.setActionStart(QStringLiteral("A1"), 12);
    test::Modals none;
    // Ctrl+S makes the folder again and saves with no box, so the answerless driver sees nothing.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(path), c.project().encode());
    EXPECT_FALSE(c.dirty());
}

// Autosave never shows a box: while the data folder is read-only the ticks pass
// quietly and editing goes on; the next tick after it is writable again catches up.
TEST_F(Shell, AutosaveWaitsQuietlyWhileTheDataFolderIsReadOnly) {
    // A tmpfs over the autosave folder, which the first tick writes into while it is still
    // writable.
    const Tmpfs data(storage.autosaveDir());
    if (!data.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    c._autosave();
    const QByteArray saved = readFile(storage.currentFile());
    ASSERT_EQ(saved, c.project().encode());
    // From here on, autosave writes fail.
    ASSERT_TRUE(data.remount("ro"));

    // Any box the failing ticks showed would fail the test.
    test::Modals none;
    for (int i = 0; i < 3; ++i) {
        c.setActionStart(QStringLiteral("A1"), 10 + i);
        c._autosave();
        qApp->processEvents();
    }
    // Editing went on: the last of the three edits, 12, is in place.
    EXPECT_EQ(c.project().actionById(QStringLiteral("A1"))->startAngle, 12);
    EXPECT_EQ(readFile(storage.currentFile()), saved);

    ASSERT_TRUE(data.remount("rw"));
    // The first tick after the folder is writable again writes the current project.
    c._autosave();
    EXPECT_EQ(readFile(storage.currentFile()), c.project().encode());
    // The recovery offer carries the snapshot of that project.
    const auto offer = storage.checkRecovery();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->snapshotJson.toUtf8(), c.project().encode());
}

} // namespace
