#pragma once

#include <QObject>

class QAction;
class QKeyEvent;

namespace tamsel {

// Every command of the keyboard and the toolbar, each made here once. The shell
// connects them to what they do; keys and buttons only trigger them, so a key and
// the button that names it cannot drift apart.
class Actions : public QObject {
public:
    explicit Actions(QObject *parent = nullptr);

    // The action whose shortcut is exactly this key with exactly these modifiers:
    // Ctrl+Shift+Z is not Ctrl+Z, Ctrl+F3 is not F3.
    QAction *forKey(const QKeyEvent *event) const;

private:
    // A tooltip names the shortcut after the text.
    QAction *_make(const QString &text, QKeyCombination keys = {});

public:
    QAction *const newProject = _make(QStringLiteral("新建"), Qt::CTRL | Qt::Key_N);
    QAction *const open = _make(QStringLiteral("打开"), Qt::CTRL | Qt::Key_O);
    QAction *const save = _make(QStringLiteral("保存"), Qt::CTRL | Qt::Key_S);
    QAction *const saveAs = _make(QStringLiteral("另存为"), Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QAction *const undo = _make(QStringLiteral("撤销"), Qt::CTRL | Qt::Key_Z);
    QAction *const redo = _make(QStringLiteral("重做"), Qt::CTRL | Qt::Key_Y);
    QAction *const deleteSelected = _make({}, QKeyCombination(Qt::Key_Delete));
    QAction *const selectAll = _make({}, Qt::CTRL | Qt::Key_A);
    QAction *const copy = _make({}, Qt::CTRL | Qt::Key_C);
    QAction *const cut = _make({}, Qt::CTRL | Qt::Key_X);
    QAction *const paste = _make({}, Qt::CTRL | Qt::Key_V);
    QAction *const duplicate = _make({}, Qt::CTRL | Qt::Key_D);
    // The arrows move the selected actions: along the cycle by the snap step
    // (with Shift ten of them), and a row or ring as the screen shows up and down.
    QAction *const stepEarlier = _make({}, QKeyCombination(Qt::Key_Left));
    QAction *const stepLater = _make({}, QKeyCombination(Qt::Key_Right));
    QAction *const leapEarlier = _make({}, Qt::SHIFT | Qt::Key_Left);
    QAction *const leapLater = _make({}, Qt::SHIFT | Qt::Key_Right);
    QAction *const laneUp = _make({}, QKeyCombination(Qt::Key_Up));
    QAction *const laneDown = _make({}, QKeyCombination(Qt::Key_Down));
    QAction *const help = _make(QStringLiteral("帮助"), QKeyCombination(Qt::Key_F1));
    QAction *const settings = _make({}, QKeyCombination(Qt::Key_F2));
    QAction *const toggleTheme = _make({}, QKeyCombination(Qt::Key_F3));

    QAction *const aiGenerate = _make(QStringLiteral("AI 生成"));
    QAction *const exportSvg = _make(QStringLiteral("导出 SVG"));
    QAction *const exportPng = _make(QStringLiteral("导出 PNG"));
    QAction *const exportPdf = _make(QStringLiteral("导出 PDF"));
    QAction *const exportCamSt = _make(QStringLiteral("导出凸轮开关表（ST）"));
    QAction *const exportCamCsv = _make(QStringLiteral("导出凸轮开关表（CSV）"));
    QAction *const exportActionCsv = _make(QStringLiteral("导出动作表（CSV）"));
    QAction *const print = _make(QStringLiteral("打印…"), Qt::CTRL | Qt::Key_P);
    QAction *const importCsv = _make(QStringLiteral("导入 CSV…"));
    QAction *const zoomOut = _make({});
    QAction *const zoomIn = _make({});
    QAction *const fitView = _make(QStringLiteral("适应视图"));
    QAction *const toggleLeft = _make(QStringLiteral("显示 / 隐藏左侧栏"));
    QAction *const toggleRight = _make(QStringLiteral("显示 / 隐藏右侧栏"));
};

} // namespace tamsel
