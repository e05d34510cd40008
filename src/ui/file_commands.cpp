/*
 * Runs the user's file commands over an AppController: opening, saving and importing projects,
 * exporting the chart and tables, printing, and offering a recovered session. Each command asks
 * its question or shows its browser first. Because those steps run nested event loops, a QPointer
 * to this object is checked afterwards, and messages or status appear only while the window is
 * visible. The exports share _export, which picks a path, writes the bytes built by their callback
 * with writeFileAtomic, and remembers the folder for the next export. Failures arrive as
 * exceptions and become a message box titled after the command.
 */
#include "ui/file_commands.h"

#include "export/cam_table.h"
#include "export/csv.h"
#include "export/csv_in.h"
#include "export/export_path.h"
#include "export/pdf.h"
#include "export/svg_writer.h"
#include "persistence/error_text.h"
#include "persistence/read_project.h"
#include "persistence/safe_write.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "ui/dialogs/message.h"
#include "ui/file_browser.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace tamsel {

QString exportFileName(const QString &projectName, const QString &extension) {
    QString name = projectName;
    for (QChar &ch : name)
        if (ch.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(ch)) ch = u'_';
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("节拍方案") : name) + extension;
}

// The QObject parent is window, so these commands are deleted along with it; the QPointer checks
// detect exactly that.
FileCommands::FileCommands(AppController &controller, QWidget *window, QWidget *canvasRegion)
    : QObject(window), _controller(controller), _window(window), _canvasRegion(canvasRegion) {}

bool FileCommands::confirmDiscard() {
    if (!_controller.dirty()) return true;
    return confirmDiscardChanges(_window);
}

void FileCommands::newProject() {
    QPointer<FileCommands> alive(this);
    // The confirmation is modal; if this object went away in the meantime, nothing more runs.
    if (!confirmDiscard() || !alive) return;
    _controller.newProject();
}

void FileCommands::open() {
    QPointer<FileCommands> alive(this);
    if (!confirmDiscard() || !alive) return;
    // The browser starts from the current project's path, when it has one.
    const auto path = pickFile(_window, _controller.path(), false);
    if (!alive || !path) return;
    openFile(*path);
}

void FileCommands::openFile(const QString &path) {
    Project project;
    try {
        // A read failure leaves the open project untouched; only a project that reads successfully
        // is loaded, together with its path.
        project = readProject(path);
    } catch (const std::exception &e) {
        if (_window->isVisible()) showMessage(_window, QStringLiteral("打开失败"), errorMessage(e, false));
        return;
    }
    _controller.loadProject(project, false, path);
}

void FileCommands::save() {
    // A project that was never saved has no path, so it goes through Save As.
    if (!_controller.path()) return saveAs();
    // Saving to the current file reports a failure the way Save As does; the path
    // and the unsaved-changes flag stay as they were.
    try {
        _controller.save();
    } catch (const std::exception &e) {
        if (_window->isVisible()) showMessage(_window, QStringLiteral("保存失败"), errorMessage(e, true));
    }
}

void FileCommands::saveAs() {
    QPointer<FileCommands> alive(this);
    const auto path = pickFile(_window, _controller.path(), true);
    if (!alive || !path) return;
    // Only when saveAs reports a backup does this command set the status, naming the .bak copy.
    bool backedUp = false;
    try {
        backedUp = _controller.saveAs(*path);
    } catch (const std::exception &e) {
        if (_window->isVisible()) showMessage(_window, QStringLiteral("保存失败"), errorMessage(e, true));
        return;
    }
    if (_window->isVisible() && backedUp)
        _controller.setStatus(QStringLiteral("已保存 ") + AppController::_baseName(*path) +
                              QStringLiteral("（含 .bak 备份）"));
}

// ---- exports -----------------------------------------------------------------------

PaintInput FileCommands::_chart() const { return chartInput(_controller, Tokens::of(_controller.brightness())); }

// The title block takes the project, its saved path or an empty string, and the export date.
TitleBlock FileCommands::_titleBlock() const {
    return titleBlock(_controller.project(), _controller.path().value_or(QString()), exportDate());
}

void FileCommands::exportSvg() {
    _export(QStringLiteral("导出 SVG"), QStringLiteral(".svg"), {QStringLiteral(".json")}, [this] {
        const Project &p = _controller.project();
        // The SVG uses the theme for the current brightness and the chart mode stored in the view
        // state.
        SvgWriter writer(p, Tokens::of(_controller.brightness()), p.viewState.mode);
        writer.setTitleBlock(_titleBlock());
        return writer.build().toUtf8();
    });
}

void FileCommands::exportPng() {
    _export(QStringLiteral("导出 PNG"), QStringLiteral(".png"), {QStringLiteral(".json"), QStringLiteral(".svg")}, [this] {
        // The chart at the canvas's size and twice its resolution, as the command-line
        // export draws it: none of the cards and controls laid over the canvas.
        const QImage image = documentImage(_canvasRegion->size(), _chart(), _titleBlock(), 2);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // A failed encode throws, and _export reports it the same way as a failed write.
        if (!writer.write(image)) throw StorageError(writer.errorString());
        return png;
    });
}

void FileCommands::exportPdf() {
    _export(QStringLiteral("导出 PDF"), QStringLiteral(".pdf"), {QStringLiteral(".json")},
            [this] { return chartPdf(_chart(), _titleBlock()); });
}

void FileCommands::print() {
    QPointer<FileCommands> alive(this);
    // Landscape is set before the dialog so that it opens in that orientation. printTo sets it
    // again, so printers from any caller, or ones whose orientation the dialog changed, still
    // print landscape.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(_controller.project().name);
    QPrintDialog dialog(&printer, _window);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted || !alive) return;
    printTo(printer);
}

void FileCommands::printTo(QPrinter &printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    paintPages(printer, _chart(), _titleBlock());
    if (_window->isVisible()) _controller.setStatus(QStringLiteral("已打印 ") + _controller.project().name);
}

void FileCommands::exportCamSt() {
    _export(QStringLiteral("导出凸轮表"), QStringLiteral(".st"), {QStringLiteral(".json")},
            [this] { return camTableSt(_controller.project()); });
}

void FileCommands::exportCamCsv() {
    _export(QStringLiteral("导出凸轮表"), QStringLiteral(".cam.csv"), {QStringLiteral(".json")},
            [this] { return camTableCsv(_controller.project()); });
}

void FileCommands::exportActionCsv() {
    _export(QStringLiteral("导出动作表 CSV"), QStringLiteral(".csv"), {QStringLiteral(".json")},
            [this] { return actionTableCsv(_controller.project()); });
}

void FileCommands::importCsv() {
    QPointer<FileCommands> alive(this);
    if (!confirmDiscard() || !alive) return;
    // The browser offers the table the action export writes beside the project.
    std::optional<QString> suggested;
    // The suggestion comes from exportPath on the saved project path, the same call shape the
    // action export uses; an unsaved project gets no suggestion.
    if (const auto saved = _controller.path()) suggested = exportPath(*saved, {QStringLiteral(".json")}, QStringLiteral(".csv"));
    const auto path = pickFile(_window, {.title = QStringLiteral("导入 CSV"),
                                         .save = false,
                                         .folder = suggested.value_or(QString()),
                                         .name = suggested ? QFileInfo(*suggested).fileName() : QString(),
                                         .listed = QStringLiteral(".csv"),
                                         .project = false});
    if (!alive || !path) return;
    Project project;
    try {
        // The table is read against the open project. A CsvImportError supplies its own message,
        // and any other failure gets the general one.
        project = importActionTable(readWholeFile(*path), _controller.project());
    } catch (const std::exception &e) {
        const auto *table = dynamic_cast<const CsvImportError *>(&e);
        if (_window->isVisible())
            showMessage(_window, QStringLiteral("导入失败"), table ? table->message() : errorMessage(e, false));
        return;
    }
    _controller.loadProject(project, true);
    _controller.setStatus(QStringLiteral("已导入 ") + *path);
}

void FileCommands::_export(const QString &title, const QString &extension, const QStringList &replacedEndings,
                           const std::function<QByteArray()> &bytes) {
    // The browser opens in the last export's folder, or beside the project when nothing has been
    // exported yet.
    QPointer<FileCommands> alive(this);
    // The name offered is the export's own, so the project file is never offered for overwriting.
    const auto chosen = pickFile(_window, {.title = title,
                                           .folder = _exportFolder.isEmpty() ? _controller.path().value_or(QString())
                                                                             : _exportFolder,
                                           .name = exportFileName(_controller.project().name, extension),
                                           .listed = extension,
                                           .project = false});
    if (!alive || !chosen) return;
    // The offered name already ends in the extension; it does not get it twice.
    const QString path = exportPath(*chosen, QStringList{extension} + replacedEndings, extension);
    try {
        // bytes() runs inside the try, so a failure while building the content is reported like a
        // write failure, and no file is written.
        writeFileAtomic(path, bytes());
    } catch (const std::exception &e) {
        if (_window->isVisible()) showMessage(_window, QStringLiteral("导出失败"), errorMessage(e, true));
        return;
    }
    // Only a successful export moves the remembered folder.
    _exportFolder = QFileInfo(path).absolutePath();
    if (_window->isVisible()) _controller.setStatus(QStringLiteral("已导出 ") + path);
}

// ---- recovery ----------------------------------------------------------------------

bool FileCommands::offerRecovery(Storage &storage) {
    // A recovery check that fails is treated as nothing to recover.
    std::optional<RecoveryInfo> info;
    try {
        info = storage.checkRecovery();
    } catch (const StorageError &) {
        return false;
    }
    if (!info) return false;
    // The snapshot on offer must not be overwritten while the user decides.
    _controller.setAutosavePaused(true);
    const int answer = askRecovery(_window, *info);
    _controller.setAutosavePaused(false);
    // Answers 0 and 1 restore a session. Any other answer drops the recovery data and ignores any
    // failure to clear it.
    if (answer != 0 && answer != 1) {
        try {
            storage.clearRecovery();
        } catch (const StorageError &) {
        }
        return false;
    }
    // Answer 1 takes the backup JSON when there is one; otherwise it takes the snapshot, just as
    // answer 0 does.
    const QString &text = answer == 1 && info->bakJson ? *info->bakJson : info->snapshotJson;
    try {
        // The restored project is loaded with the project path recorded in the recovery info. A
        // snapshot that does not decode leaves the recovery data in place.
        _controller.loadProject(Project::decode(text), true, info->projectPath);
        _controller.setStatus(QStringLiteral("已恢复未保存的会话"));
        return true;
    } catch (const DecodeError &) {
        // Nothing restored; the start-up project stays.
        return false;
    }
}

} // namespace tamsel
