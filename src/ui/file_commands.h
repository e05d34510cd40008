#pragma once

#include "export/title_block.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace tamsel {

class AppController;
class Storage;

// The name an export browser offers: the project's name, without the characters
// a file name cannot hold, and the export's extension.
QString exportFileName(const QString &projectName, const QString &extension);

// The commands that read and write files for the user: new, open, save, save as,
// the exports and the recovery offer. Their questions, file browsers and failures
// show over `window`'s window. Each modal step runs a nested event loop, during
// which the window may close or go away; afterwards nothing is shown or reported
// unless it is still on screen.
class FileCommands : public QObject {
public:
    // `canvasRegion` gives the PNG export its size.
    FileCommands(AppController &controller, QWidget *window, QWidget *canvasRegion);

    // Whether the open project may be dropped: true when it has no unsaved
    // changes, else what the user answers.
    bool confirmDiscard();

    void newProject();
    void open();
    // Opens the project at path; a file that does not read shows "打开失败".
    void openFile(const QString &path);
    void save();
    void saveAs();

    void exportSvg();
    void exportPng();
    void exportPdf();
    void exportCamSt();
    void exportCamCsv();
    void exportActionCsv();
    // Qt's print dialog, then the chart onto the printer's pages.
    void print();
    // The chart, landscape, fitted to the printer's page width, with its title block.
    void printTo(QPrinter &printer);
    // An action table from a spreadsheet becomes the open project, unsaved, on
    // the current cycle, units and stations; a table that does not read shows "导入失败".
    void importCsv();

    // Offers the session an abnormal exit left behind; whether one was restored.
    bool offerRecovery(Storage &storage);

private:
    // What the document exports picture: the chart as the canvas paints it, without the editing state.
    PaintInput _chart() const;
    TitleBlock _titleBlock() const;
    void _export(const QString &title, const QString &extension, const QStringList &replacedEndings,
                 const std::function<QByteArray()> &bytes);

    AppController &_controller;
    QString _exportFolder; // of the last export
    QWidget *_window;
    QWidget *_canvasRegion;
};

} // namespace tamsel
